// Times saving one fully filled demo maintenance through the maintenance
// window, as the main window's save command runs it: the shares recomputed,
// then the customer lock confirmed and all eight maintenance tables written in
// one transaction. Then times the window's report command up to the preview
// for that maintenance as saved: the logo rule, loading the protocol template
// and preparing it.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=... k4_maintenance_bench
//   [rounds]
//
// bench/run creates the demo database and sets both variables.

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

namespace {

struct Figures {
    double median, minimum, maximum;
};

template <typename Body> Figures timed(int rounds, Body body) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Every check box ticked and every entry cell given a number.
void fillEveryGrid(const TfrmWartungen& window) {
    for (const ChecklistGrid& grid : window.checklistGrids())
        for (const TChecklistItemRecord& item : grid.family->Items)
            for (const TChecklistOptionRecord& option : item.Options) {
                if (option.isEntry())
                    grid.grid->setCellText(item.Row, option.Col, QStringLiteral("1234,5"));
                else
                    grid.grid->setChecked(item.Row, option.Col, true);
            }
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // No dialog is expected; one that comes is answered at once.
    sys::installServices(std::make_unique<ui::DesktopServices>([](const sys::DialogRequest&) { return 1; }));
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    db::ConnectParams params;
    params.database = qEnvironmentVariable("KLARION4_BENCH_DATABASE");
    params.user = QStringLiteral("SYSDBA");
    params.password = qEnvironmentVariable("KLARION4_ADMIN_PASSWORD");
    params.charset = QStringLiteral("WIN1252");
    if (params.database.isEmpty()) {
        std::fprintf(stderr, "KLARION4_BENCH_DATABASE is not set; see bench/run\n");
        return 2;
    }
    try {
        dbMain().connect(params);
        int wrtId = 0;
        {
            db::Transaction transaction(dbMain());
            wrtId = db::select(transaction, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\""))
                        .field(0, 0)
                        .asInt();
        }
        TfrmMain main;
        main.SelectedWrtID = QString::number(wrtId);
        auto* window = new TfrmWartungen(main);
        window->show();
        if (ReadOnlyMode) {
            std::fprintf(stderr, "the maintenance opened read-only (no workstation address for the lock)\n");
            return 1;
        }
        fillEveryGrid(*window);
        window->setRatingIndex(1);
        bool allWritten = true;
        const Figures save = timed(rounds, [&] {
            allWritten = window->WriteForm().outcome == SaveResult::Outcome::Written && allWritten;
        });
        int pages = 0;
        InstallReportLayouts();
        const Figures report = timed(std::max(1, rounds / 2), [&] {
            const std::unique_ptr<TReports> reports = window->prepareProtocol();
            pages = reports ? static_cast<int>(reports->Report->pages().size()) : -1;
        });
        ReadOnlyMode = true; // the window goes without saving again
        delete window;
        dbMain().disconnect();

        std::printf("maintenance %d, %d rounds%s\n", wrtId, rounds, allWritten ? "" : " (a save failed)");
        std::printf("%-12s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", "window save", save.median,
                    save.minimum, save.maximum);
        std::printf("%-12s median %7.2f ms   min %7.2f ms   max %7.2f ms   (%d pages)\n", "protocol",
                    report.median, report.minimum, report.maximum, pages);
        return allWritten && pages > 0 ? 0 : 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
}
