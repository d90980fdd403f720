// Times the maintenance window: building it and loading a maintenance whose
// every checklist option and entry cell is filled, loading another
// maintenance of the same plant into the open window (as the navigation does)
// or a maintenance of another plant (as the plant window's opener does through
// ReBuildForm), saving that filled maintenance with every grid ticked (the
// shares recomputed, the lock confirmed and the eight tables written in one
// transaction, as the main window's save command runs it), and the report
// command up to the preview. Every row prints its median and its ratio to the
// goal (the first two) or to the time it is to hold (the others), all from one
// run, since the machines are shared and absolute times drift.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=...
//   KLARION4_PROGRAM_DIR=/tmp/work k4_maintenance_bench [rounds]
//
// bench/run creates the demo database, the program folder and sets the variables.

#include "maintenance/ProtocolLayouts.h"
#include "maintenance/uFormWartungen.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/StringGrid.h"

#include "BenchSupport.h"
#include "support/FilledMaintenance.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using k4::bench::Figures;
using k4::bench::timed;
using k4::core::dbMain;
using k4::core::SaveResult;
using k4::maintenance::ChecklistGrid;
using k4::maintenance::TfrmWartungen;

namespace {

int firstOf(db::Connection& connection, const char* sql, const db::Params& params = {}) {
    db::Transaction transaction(connection);
    const db::Dataset rows = db::select(transaction, QString::fromLatin1(sql), params);
    transaction.commit();
    return rows.isEmpty() ? 0 : rows.field(0, 0).asInt();
}

// Every checklist column of the maintenance: boxes 1, entry cells 12.35; every
// stage and treatment present.
void fillCompletely(db::Connection& connection, int wrtId) {
    db::Transaction transaction(connection);
    test::fillEveryChecklistColumn(transaction, wrtId);
    for (const char* table : {"tblwrt_bio", "tblwrt_weitgb"})
        db::exec(transaction,
                 QStringLiteral("UPDATE \"%1\" SET \"Vorhanden\" = 1 WHERE \"WrtID\" = ?")
                     .arg(QLatin1String(table)),
                 {wrtId});
    transaction.commit();
}

// Every check box ticked and every entry cell given a number.
void fillEveryGrid(const TfrmWartungen& window) {
    for (const ChecklistGrid& grid : window.checklistGrids())
        for (const auto& item : grid.family->Items)
            for (const auto& option : item.Options) {
                if (option.isEntry())
                    grid.grid->setCellText(item.Row, option.Col, QStringLiteral("12"));
                else
                    grid.grid->setChecked(item.Row, option.Col, true);
            }
}

// The median against the goal or the time to hold: a ratio above 1 misses it.
bool printAgainst(const char* what, const Figures& figures, double goal) {
    const double ratio = figures.median / goal;
    std::printf("%-28s median %7.2f ms   min %7.2f ms   max %7.2f ms   goal %5.0f ms   ratio %5.2f%s\n", what,
                figures.median, figures.minimum, figures.maximum, goal, ratio, ratio > 1 ? "  (missed)" : "");
    return ratio <= 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = bench::startBench(argc, argv, 20);
    const std::optional<db::ConnectParams> database = bench::benchDatabase();
    if (!database)
        return 2;
    const db::ConnectParams& params = *database;
    try {
        db::Connection connection;
        connection.connect(params);
        // The plant with the most maintenances; its first one filled completely.
        const int anlId = firstOf(connection, "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" "
                                              "ORDER BY COUNT(*) DESC, \"AnlID\"");
        const int filled =
            firstOf(connection, "SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId});
        const int sibling =
            firstOf(connection, "SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId});
        const int otherPlant =
            firstOf(connection, "SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" <> ?", {anlId});
        fillCompletely(connection, filled);

        dbMain().connect(params);
        k4::core::TfrmMain main;
        main.SelectedWrtID = QString::number(filled);
        const Figures create = timed(rounds, [&] {
            auto* window = new TfrmWartungen(main);
            window->show();
            QApplication::processEvents();
            delete window;
        });

        main.SelectedWrtID = QString::number(filled);
        auto* window = new TfrmWartungen(main);
        window->show();
        bool atFilled = true;
        const Figures navigate = timed(rounds, [&] {
            atFilled = !atFilled;
            window->aedWartungenID->setText(QString::number(atFilled ? filled : sibling));
            window->FillForm();
        });
        bool atOther = false;
        const Figures rebuild = timed(rounds, [&] {
            atOther = !atOther;
            main.SelectedWrtID = QString::number(atOther ? otherPlant : filled);
            window->ReBuildForm();
        });

        main.SelectedWrtID = QString::number(filled);
        window->ReBuildForm();
        if (k4::maintenance::ReadOnlyMode) {
            std::fprintf(stderr, "the maintenance opened read-only: no save to time\n");
            return 1;
        }
        // Saved as by a user who has been through every page.
        window->buildAllPages();
        fillEveryGrid(*window);
        window->setRatingIndex(1);
        bool allWritten = true;
        const Figures save = timed(rounds, [&] {
            allWritten = window->WriteForm().outcome == SaveResult::Outcome::Written && allWritten;
        });
        int pages = 0;
        const Figures protocol = timed(std::max(1, rounds / 2), [&] {
            const std::unique_ptr<k4::core::TReports> reports = window->prepareProtocol();
            pages = reports ? static_cast<int>(reports->Report->pages().size()) : -1;
        });
        k4::maintenance::ReadOnlyMode = true; // the window goes without saving again
        delete window;
        dbMain().disconnect();

        std::printf("maintenance %d (filled), %d and %d, %d rounds; protocol of %d pages%s\n", filled,
                    sibling, otherPlant, rounds, pages, allWritten ? "" : "; a save failed");
        bool met = printAgainst("build window and load", create, 100);
        met = printAgainst("load another (same plant)", navigate, 20) && met;
        met = printAgainst("rebuild for another plant", rebuild, 60) && met;
        met = printAgainst("save (eight tables)", save, 24) && met;
        met = printAgainst("protocol (report command)", protocol, 42) && met;
        std::printf("maintenance window: %s\n",
                    met ? "every row meets its goal" : "not every row meets its goal");
        if (!allWritten || pages <= 0)
            return 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
