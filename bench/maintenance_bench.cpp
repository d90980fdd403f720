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
#include "platform/ui/DesktopServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using k4::core::dbMain;
using k4::maintenance::TfrmWartungen;
using k4::store::ChecklistCatalogue;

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

void print(const char* what, const Figures& figures) {
    std::printf("%-28s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", what, figures.median,
                figures.minimum, figures.maximum);
}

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
    // No dialog is expected; one that comes is answered at once.
    sys::installServices(std::make_unique<ui::DesktopServices>([](const sys::DialogRequest&) { return 1; }));
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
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
