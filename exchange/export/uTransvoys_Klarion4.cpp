#include "uTransvoys_Klarion4.h"

#include "ExportProgress.h"
#include "TransferRecordCheck.h"
#include "exchange/transfer/TransferSchema.h"
#include "exchange/transfer/uDatabase.h"
#include "uExport.h"
#include "uExportSet_Klarion4.h"

#include "core/uMisc.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>

namespace k4::exchange {

namespace {

void showExportMessage(const QString& text, sys::MessageIcon icon = sys::MessageIcon::Warning) {
    sys::services().messageBox({QStringLiteral("Export"), text, icon});
}

QString shownName(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The plain list is written beside the archive under a name of our own, so
// no file of the user's is touched before the archive replaces its target;
// it is removed whatever becomes of the export.
std::unique_ptr<QTemporaryFile> plainListBeside(const QString& archive) {
    auto file = std::make_unique<QTemporaryFile>(
        QFileInfo(archive).dir().filePath(QStringLiteral(".Klarion4-Export-XXXXXX.xml")));
    if (!file->open())
        return nullptr;
    file->close(); // the writer opens it by name; the file stays until the object goes
    return file;
}

// The records the import would refuse are named; the user decides whether
// the file is kept all the same.
bool keepDespiteRefusals(const TransferRecordCheck& check) {
    if (check.refusals().empty())
        return true;
    return sys::services().messageBox({QStringLiteral("Export"), check.warningText(),
                                       sys::MessageIcon::Warning, QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No}) == QMessageBox::Yes;
}

QString endMessage(const TExport& exporter, const TransferRecordCheck& check, const QString& schemaFile) {
    const int plants = exporter.WrittenCount();
    QString text = plants == 1 ? QStringLiteral("Die Datei \"%1\" wurde geschrieben; sie enthält 1 Anlage.")
                                     .arg(shownName(exporter.ArchiveFileName()))
                               : QStringLiteral("Die Datei \"%1\" wurde geschrieben; sie enthält %2 Anlagen.")
                                     .arg(shownName(exporter.ArchiveFileName()))
                                     .arg(plants);
    const int replaced = exporter.ReplacedControlCharacters();
    if (replaced == 1)
        text += QStringLiteral("\n\nEin Steuerzeichen in den Texten wurde durch ein Leerzeichen ersetzt.");
    else if (replaced > 1)
        text += QStringLiteral("\n\n%1 Steuerzeichen in den Texten wurden durch Leerzeichen ersetzt.")
                    .arg(replaced);
    if (!check.isUsable())
        text += QStringLiteral("\n\nDie Sätze wurden nicht geprüft: das Schema der Transferdateien \"%1\" "
                               "kann nicht gelesen werden.")
                    .arg(shownName(schemaFile));
    return text;
}

} // namespace

void QuickExport(unsigned char kind, const TQuickExpID& plants) {
    TExport exporter;
    if (exporter.ChooseFile() != 0)
        return;

    const std::unique_ptr<QTemporaryFile> plain = plainListBeside(exporter.ArchiveName);
    if (!plain) {
        showExportMessage(QStringLiteral("Im Ordner \"%1\" kann keine Datei angelegt werden. Es wurde nichts "
                                         "exportiert.")
                              .arg(shownName(QFileInfo(exporter.ArchiveName).absolutePath())));
        return;
    }
    exporter.FileName = plain->fileName();

    TDatabase database;
    if (!database.Connect(4, core::DatabaseConnectString())) {
        showExportMessage(QStringLiteral("Keine Verbindung zur Datenbank. Es wurde nichts exportiert."));
        return;
    }
    exporter.Database = &database;
    for (const auto& ids : plants)
        exporter.AddSet(std::make_unique<TExportSet_Klarion4>(kind, ids));
    const QString schemaFile = sys::programPath(TransferSchemaRelativePath());
    TransferRecordCheck check(schemaFile);
    exporter.RecordWritten = [&check](int index, const QByteArray& record) { check.check(index, record); };

    const ExportRun run =
        RunWithProgress(exporter,
                        plants.size() == 1 ? QStringLiteral("Die Anlage wird exportiert …")
                                           : QStringLiteral("Die Anlagen werden exportiert …"),
                        QApplication::activeWindow());
    database.Disconnect();
    switch (run.outcome) {
    case ExportRun::Outcome::Written: {
        if (!keepDespiteRefusals(check))
            return;
        QString reason;
        if (!exporter.ZipTransferFile(&reason)) {
            showExportMessage(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden; es wurde "
                                             "nichts gespeichert.\n%2")
                                  .arg(shownName(exporter.ArchiveFileName()), reason));
            return;
        }
        showExportMessage(endMessage(exporter, check, schemaFile),
                          check.isUsable() ? sys::MessageIcon::Information : sys::MessageIcon::Warning);
        return;
    }
    case ExportRun::Outcome::Cancelled:
        return;
    case ExportRun::Outcome::Failed:
        showExportMessage(QStringLiteral("Der Export ist fehlgeschlagen; es wurde nichts gespeichert.\n") +
                          run.error);
        return;
    }
}

} // namespace k4::exchange
