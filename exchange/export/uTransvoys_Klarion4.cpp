/*
 * Runs a plant export from the file dialog to the zipped file. QuickExport fills a TExport with
 * one tree per plant, lets RunWithProgress write them over one connection, and then zips the file
 * or removes it, depending on the outcome.
 */
#include "uTransvoys_Klarion4.h"

#include "ExportProgress.h"
#include "exchange/transfer/uDatabase.h"
#include "uExport.h"
#include "uExportSet_Klarion4.h"

#include "core/uMisc.h"
#include "platform/sys/SystemServices.h"

#include <QApplication>
#include <QFile>

namespace k4::exchange {

namespace {

void showExportMessage(const QString& text) {
    sys::services().messageBox({QStringLiteral("Export"), text, sys::MessageIcon::Warning});
}

} // namespace

void QuickExport(unsigned char kind, const TQuickExpID& plants) {
    TExport exporter;
    if (exporter.ChooseFile() != 0)
        return;

    TDatabase database;
    if (!database.Connect(4, core::DatabaseConnectString())) {
        showExportMessage(QStringLiteral("Keine Verbindung zur Datenbank. Es wurde nichts exportiert."));
        return;
    }
    exporter.Database = &database;
    // Each entry needs at least one id and kind must be 0, or the tree's constructor throws out of
    // this function.
    for (const auto& ids : plants)
        exporter.AddSet(std::make_unique<TExportSet_Klarion4>(kind, ids));

    const ExportRun run =
        RunWithProgress(exporter,
                        plants.size() == 1 ? QStringLiteral("Die Anlage wird exportiert …")
                                           : QStringLiteral("Die Anlagen werden exportiert …"),
                        QApplication::activeWindow());
    // The connection serves only the writing, so it is closed before the zipping and before a
    // message box waits for the user.
    database.Disconnect();
    switch (run.outcome) {
    case ExportRun::Outcome::Written:
        exporter.ZipTransferFile();
        return;
    case ExportRun::Outcome::Cancelled:
        QFile::remove(exporter.FileName);
        return;
    case ExportRun::Outcome::Failed:
        QFile::remove(exporter.FileName);
        showExportMessage(QStringLiteral("Der Export ist fehlgeschlagen; es wurde nichts gespeichert.\n") +
                          run.error);
        return;
    }
}

} // namespace k4::exchange
