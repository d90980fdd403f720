// Times the maintenance window's report command up to the preview: the logo
// rule, loading the protocol template and preparing it for one fully filled
// and saved demo maintenance.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=...
//   KLARION4_PROGRAM_DIR=/folder/with/daten k4_maintenance_report_bench [rounds]
//
// bench/run creates the demo database and the program folder and sets the variables.

#include "maintenance/uFormWartungen.h"
#include "maintenance/uReportR10.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Every dialog gets the answer 1 at once, so the run never stops to wait for a user.
    sys::installServices(std::make_unique<ui::DesktopServices>([](const sys::DialogRequest&) { return 1; }));
    // Text that is no number converts to 0 and is raised to 1, as is "-5"; at least one round
    // keeps the median's index valid.
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
    db::ConnectParams params;
    params.database = qEnvironmentVariable("KLARION4_BENCH_DATABASE");
    params.user = QStringLiteral("SYSDBA");
    params.password = qEnvironmentVariable("KLARION4_ADMIN_PASSWORD");
    params.charset = QStringLiteral("WIN1252");
    // Status 2 tells a missing setting from a failed run, which ends with 1.
    if (params.database.isEmpty()) {
        std::fprintf(stderr, "KLARION4_BENCH_DATABASE is not set; see bench/run\n");
        return 2;
    }
    try {
        InstallReportLayouts();
        dbMain().connect(params);
        int wrtId = 0;
        {
            // The inner scope ends this transaction before the window is built. MIN without GROUP
            // BY yields one row even for an empty table, so field(0, 0) exists.
            db::Transaction transaction(dbMain());
            wrtId = db::select(transaction, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\""))
                        .field(0, 0)
                        .asInt();
        }
        TfrmMain main;
        // Set before the window is constructed, because the window takes its maintenance from the
        // main form's selection.
        main.SelectedWrtID = QString::number(wrtId);
        auto* window = new TfrmWartungen(main);
        window->show();
        if (ReadOnlyMode) {
            std::fprintf(stderr, "the maintenance opened read-only (no workstation address for the lock)\n");
            return 1;
        }
        // Every box ticked, every entry cell given a number, and saved so.
        for (const ChecklistGrid& grid : window->checklistGrids())
            for (const TChecklistItemRecord& item : grid.family->Items)
                for (const TChecklistOptionRecord& option : item.Options) {
                    if (option.isEntry())
                        grid.grid->setCellText(item.Row, option.Col, QStringLiteral("1234,5"));
                    else
                        grid.grid->setChecked(item.Row, option.Col, true);
                }
        window->setRatingIndex(1);
        if (!window->SaveShown())
            return 1;
        std::vector<double> times;
        int pages = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            // Declared inside the loop, so each round prepares a new report, and the old one is
            // destroyed after its time was taken, outside the figure.
            const std::unique_ptr<TReports> reports = window->prepareProtocol();
            // Nanoseconds to milliseconds: 42,500,000 becomes 42.5. A failed round is stored too,
            // but the check below leaves before anything is printed.
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (!reports) {
                std::fprintf(stderr, "the protocol was not prepared\n");
                return 1;
            }
            pages = static_cast<int>(reports->Report->pages().size());
        }
        ReadOnlyMode = true; // the window goes without saving again
        // Deleted while the main form it was built with still exists and before the connection
        // closes.
        delete window;
        dbMain().disconnect();

        std::sort(times.begin(), times.end());
        std::printf("maintenance %d, %d rounds, %d pages\n", wrtId, rounds, pages);
        // After sorting, the middle element is the median; with an even count it is the upper of
        // the two middle ones: 20 rounds give index 10, the eleventh fastest.
        std::printf("%-12s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", "protocol",
                    times[times.size() / 2], times.front(), times.back());
        return 0;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
