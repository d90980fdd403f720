// Times the maintenance window: building it and loading a maintenance whose
// every checklist option and entry cell is filled, and loading
// another maintenance of the same plant into the open window (as the
// navigation does) or a maintenance of another plant (as the plant window's
// opener does through ReBuildForm).
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=...
//   KLARION4_PROGRAM_DIR=/tmp/work k4_maintenance_bench [rounds]
//
// bench/run creates the demo database, the program folder and sets the variables.

#include "maintenance/uFormWartungen.h"

#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/ChecklistCatalogue.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using k4::bench::Figures;
using k4::bench::print;
using k4::bench::timed;
using k4::core::dbMain;
using k4::maintenance::TfrmWartungen;
using k4::store::ChecklistCatalogue;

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
    for (const QString& table : ChecklistCatalogue::tableNames()) {
        QStringList assignments;
        db::Params values;
        for (const QString& column : ChecklistCatalogue::columnNames(table)) {
            assignments << db::quoteIdentifier(column) + QStringLiteral(" = ?");
            values.add(ChecklistCatalogue::findTableColumn(table, column).Option->isEntry() ? QVariant(12.35)
                                                                                            : QVariant(1));
        }
        values.add(wrtId);
        db::exec(transaction,
                 QStringLiteral("UPDATE %1 SET %2 WHERE \"WrtID\" = ?")
                     .arg(db::quoteIdentifier(table), assignments.join(QStringLiteral(", "))),
                 values);
    }
    for (const char* table : {"tblwrt_bio", "tblwrt_weitgb"})
        db::exec(transaction,
                 QStringLiteral("UPDATE \"%1\" SET \"Vorhanden\" = 1 WHERE \"WrtID\" = ?")
                     .arg(QLatin1String(table)),
                 {wrtId});
    transaction.commit();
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
        delete window;
        dbMain().disconnect();

        std::printf("maintenance %d (filled), %d and %d, %d rounds\n", filled, sibling, otherPlant, rounds);
        print("build window and load", create);
        print("load another (same plant)", navigate);
        print("rebuild for another plant", rebuild);
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
