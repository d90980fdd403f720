/*
 * Finds the program's folder from the override variable, else from the Qt application object, else
 * from the process itself, and builds paths below it.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace k4::sys {

QString programFolder() {
    const QString overridden = qEnvironmentVariable("KLARION4_PROGRAM_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Serves calls made before the application object exists. The link leads to the running file,
    // and section() drops the last part: "/opt/k4/app" becomes "/opt/k4".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString programPath(const QString& relative) {
    return QDir(programFolder()).filePath(relative);
}

} // namespace k4::sys
