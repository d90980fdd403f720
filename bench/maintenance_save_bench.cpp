// Times saving one fully filled demo maintenance through the maintenance
// window, as the main window's save command runs it: the shares recomputed,
// then the customer lock confirmed and all eight maintenance tables written in
// one transaction. Then times the window's report command up to the preview
// for that maintenance as saved: the logo rule, loading the protocol template
// and preparing it.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=...
//   KLARION4_PROGRAM_DIR=/tmp/work k4_maintenance_save_bench [rounds]
//
// bench/run creates the demo database, the program folder and sets the variables.

#include "BenchSupport.h"

#include "maintenance/uFormWartungen.h"
#include "maintenance/uReportR10.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

using namespace k4;
using namespace k4::maintenance;
using k4::core::dbMain;
using k4::core::SaveResult;

namespace {

// Every check box ticked and every entry cell given a number.
void fillEveryGrid(const TfrmWartungen& window) {
    for (const ChecklistGrid& grid : window.checklistGrids())
        for (const TChecklistItemRecord& item : grid.family->Items)
            for (const TChecklistOptionRecord& option : item.Options) {
                if (option.isEntry())
                    grid.grid->setCellText(item.Row, option.Col, QStringLiteral("12"));
                else
                    grid.grid->setChecked(item.Row, option.Col, true);
            }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = bench::startBench(argc, argv, 50);
    const std::optional<db::ConnectParams> database = bench::benchDatabase();
    if (!database)
        return 2;
    try {
        dbMain().connect(*database);
        int wrtId = 0;
        {
            db::Transaction transaction(dbMain());
            wrtId = db::select(transaction, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\""))
                        .field(0, 0)
                        .asInt();
        }
        k4::core::TfrmMain main;
        main.SelectedWrtID = QString::number(wrtId);
        auto* window = new TfrmWartungen(main);
        window->show();
        if (ReadOnlyMode) {
            std::fprintf(stderr, "the maintenance opened read-only: no save to time\n");
            return 1;
        }
        fillEveryGrid(*window);
        window->setRatingIndex(1);
        bool allWritten = true;
        const bench::Figures save = bench::timed(rounds, [&] {
            allWritten = window->WriteForm().outcome == SaveResult::Outcome::Written && allWritten;
        });
        int pages = 0;
        const bench::Figures report = bench::timed(std::max(1, rounds / 2), [&] {
            const std::unique_ptr<k4::core::TReports> reports = window->prepareProtocol();
            pages = reports ? static_cast<int>(reports->Report->pages().size()) : -1;
        });
        ReadOnlyMode = true; // the window goes without saving again
        delete window;
        dbMain().disconnect();

        std::printf("maintenance %d, %d rounds%s\n", wrtId, rounds, allWritten ? "" : " (a save failed)");
        bench::print("save (eight tables)", save);
        std::printf("protocol: %d pages\n", pages);
        bench::print("protocol (report command)", report);
        return allWritten && pages > 0 ? 0 : 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
