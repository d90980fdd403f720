/*
 * Decides whether a linked file may be handed to the desktop, by a chain of refusals in which a
 * single hit is enough. The path must name an existing file, then pass the list of refused endings
 * and a look at its first two bytes. Only after that is the MIME database asked, once by name and
 * content together and once by content alone. Whatever no test refuses is allowed, so a new kind
 * of program has to be added to one of the two lists.
 */
#include "FileKinds.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace k4::sys {

namespace {

// Content types that run code, with every type derived from them.
const QStringList& refusedTypes() {
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-core"),
        QStringLiteral("application/x-object"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/java-archive"),
        QStringLiteral("application/javascript"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("text/html"),
        QStringLiteral("application/xhtml+xml"),
        QStringLiteral("image/svg+xml"),
        QStringLiteral("image/svg+xml-compressed"),
    };
    return types;
}

// Endings of programs whose content alone does not always show it.
const QStringList& refusedEndings() {
    static const QStringList endings = {
        QStringLiteral("exe"), QStringLiteral("bat"),  QStringLiteral("cmd"),     QStringLiteral("com"),
        QStringLiteral("msi"), QStringLiteral("jar"),  QStringLiteral("desktop"), QStringLiteral("sh"),
        QStringLiteral("scr"), QStringLiteral("vbs"),  QStringLiteral("ps1"),     QStringLiteral("lnk"),
        QStringLiteral("js"),  QStringLiteral("html"), QStringLiteral("htm"),     QStringLiteral("xhtml"),
        QStringLiteral("svg"), QStringLiteral("svgz"), QStringLiteral("appimage")};
    return endings;
}

bool runsCode(const QMimeType& type) {
    for (const QString& refused : refusedTypes()) {
        // inherits() is true for the type itself as well as for its ancestors, so one entry also
        // covers the types derived from it.
        if (type.inherits(refused))
            return true;
    }
    return false;
}

bool startsWithInterpreterLine(const QString& path) {
    QFile file(path);
    // A file shorter than two bytes yields fewer bytes and compares unequal, so an empty file is
    // no script here.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

} // namespace

bool mayOpenLinkedFile(const QString& path) {
    const QFileInfo info(path);
    // isFile() follows symbolic links and is false for folders and missing paths, which end here
    // before anything is opened.
    if (!info.isFile())
        return false;
    // suffix() is the part after the last dot, without the dot: "report.pdf.EXE" gives "EXE",
    // which is lowered to "exe" and refused. Entries in the list must therefore be lower case and
    // carry no dot.
    if (refusedEndings().contains(info.suffix().toLower()) || startsWithInterpreterLine(path))
        return false;
    const QMimeDatabase types;
    // The name can hide what the content is, so both must be harmless.
    return !runsCode(types.mimeTypeForFile(info, QMimeDatabase::MatchDefault)) &&
           !runsCode(types.mimeTypeForFile(info, QMimeDatabase::MatchContent));
}

} // namespace k4::sys
