/*
 * Exports prepared pages to a PDF file, either with dialogs or straight to a given name. The
 * interactive way asks for the settings, then for the file name, and ends in the same exportToFile
 * that writePdf uses. Page numbers stay 1-based in the settings and become 0-based where they are
 * passed to paintPages. The folder of the chosen file is shared by all exports of the session.
 */
#include "PdfExport.h"

#include "PagePainter.h"

#include "platform/sys/SystemServices.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSpinBox>
#include <QStandardPaths>

namespace k4::report {

namespace {

// The export settings dialog: page range and opening the file afterwards.
bool askSettings(PdfExport::Settings& settings, int pageCount, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Export nach PDF"));
    auto* layout = new QFormLayout(&dialog);
    auto* from = new QSpinBox(&dialog);
    // The boxes start at the full range, whatever range the settings hold; the upper limit is the
    // page count, so it must be at least 1.
    from->setRange(1, pageCount);
    from->setValue(1);
    auto* to = new QSpinBox(&dialog);
    to->setRange(1, pageCount);
    to->setValue(pageCount);
    auto* open = new QCheckBox(QStringLiteral("Nach dem Export öffnen"), &dialog);
    open->setChecked(settings.openAfterExport);
    layout->addRow(QStringLiteral("Von Seite:"), from);
    layout->addRow(QStringLiteral("Bis Seite:"), to);
    layout->addRow(open);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    // Cancelling leaves the settings untouched, since they are written after this point.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings.fromPage = from->value();
    // An end before the start means the start page alone: from 5 to 3 exports page 5.
    settings.toPage = std::max(from->value(), to->value());
    settings.openAfterExport = open->isChecked();
    return true;
}

// The folder of the last export in this session.
QString g_lastFolder;

// Where the file dialog starts: the last folder used, else the user's documents.
QString exportFolder() {
    if (!g_lastFolder.isEmpty())
        return g_lastFolder;
    // Falls back to the home folder when the documents folder does not exist.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

bool PdfExport::exportInteractive(const std::vector<PreparedPage>& pages, QWidget* parent) {
    // Checked first, because the settings dialog needs a page count of at least 1.
    if (pages.empty())
        return false;
    // The answers stay in the settings member, so the open-afterwards choice is offered again by
    // the next export through this object.
    if (showDialog && !askSettings(settings, static_cast<int>(pages.size()), parent))
        return false;
    sys::FileDialogRequest request;
    request.caption = QStringLiteral("Export nach PDF");
    request.filter = QStringLiteral("Adobe Acrobat (*.pdf)");
    request.defaultSuffix = QStringLiteral("pdf");
    request.folder = exportFolder();
    const QString fileName = sys::services().saveFileName(request);
    if (fileName.isEmpty())
        return false;
    // Remembered before writing, so the next dialog starts in this folder even if the export
    // fails.
    g_lastFolder = QFileInfo(fileName).absolutePath();
    if (!exportToFile(pages, fileName)) {
        sys::MessageBoxRequest box;
        box.title = QStringLiteral("Export nach PDF");
        box.text = QStringLiteral("Die Datei \"") + QDir::toNativeSeparators(fileName) +
                   QStringLiteral("\" kann nicht geschrieben werden. Die PDF-Datei wurde nicht erstellt.");
        box.icon = sys::MessageIcon::Critical;
        sys::services().messageBox(box);
        return false;
    }
    // Reached after the file is in place, so the opened file is the finished one.
    if (settings.openAfterExport)
        sys::services().shellOpen(fileName);
    return true;
}

bool PdfExport::exportToFile(const std::vector<PreparedPage>& pages, const QString& fileName) const {
    // Written beside the target and put in its place only when every byte was
    // written: a full disk leaves no half file and keeps an older one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Stays false when the writer cannot start or the range holds no page. Commit is then not
    // reached, and QSaveFile discards its temporary file when it is destroyed.
    bool painted = false;
    {
        // The inner scope ends the writer before the file is flushed and committed, so it cannot
        // write to the file afterwards.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(settings.title);
        writer.setCreator(settings.creator);
        // A toPage of 0 stands for the page count. Pages 2 to 4 are passed on as 1 to 3.
        const int last = settings.toPage > 0 ? settings.toPage : static_cast<int>(pages.size());
        painted = paintPages(writer, pages, settings.fromPage - 1, last - 1);
    }
    // The buffer's last write fails in flush, which commit alone would not notice.
    return painted && file.flush() && file.commit();
}

bool writePdf(const std::vector<PreparedPage>& pages, const QString& fileName, const QString& title) {
    // Fresh settings keep the range at all pages, and no dialog or message appears.
    PdfExport exporter;
    exporter.settings.title = title;
    return exporter.exportToFile(pages, fileName);
}

} // namespace k4::report
