// Times loading and saving one demo plant: through the plant store alone, and
// through the plant window (reading again, saving), each save in one
// transaction as the window runs it.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=... k4_plant_bench [rounds]
//
// bench/run creates the demo database and sets both variables.

#include "plants/uFormAnlagen.h"

#include "store/PlantStore.h"

#include "core/uMisc.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4::core;

using namespace k4;
using k4::bench::Figures;
using k4::bench::print;
using k4::bench::timed;
using k4::plants::TfrmAnlagen;
using k4::store::PlantRecord;
using k4::store::PlantStore;

namespace {

// The window stands alone: no stored position, no printing.
class BenchHost : public ui::MdiChildHost {
public:
    std::optional<QPoint> storedChildPosition(const QString&) override { return std::nullopt; }
    void storeChildPosition(const QString&, const QPoint&) override {}
    void printScreenShot(QWidget*) override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = bench::startBench(argc, argv, 50);
    const std::optional<db::ConnectParams> database = bench::benchDatabase();
    if (!database)
        return 2;
    const db::ConnectParams& params = *database;
    try {
        db::Connection connection;
        connection.connect(params);
        int anlId = 0;
        {
            db::Transaction transaction(connection);
            anlId =
                db::select(transaction, QStringLiteral("SELECT FIRST 1 \"AnlID\" FROM \"tblanl_erlaubnis\" "
                                                       "ORDER BY \"ErlaubnisNr\""))
                    .field(0, 0)
                    .asInt();
        }
        db::TransactionOptions readOnly;
        readOnly.readOnly = true;
        PlantRecord record;
        const Figures load = timed(rounds, [&] {
            db::Transaction transaction(connection, readOnly);
            record = PlantStore::load(transaction, anlId);
            transaction.commit();
        });
        const Figures save = timed(rounds, [&] {
            db::Transaction transaction(connection);
            PlantStore::save(transaction, record);
            transaction.commit();
        });
        // The window on the program's shared connection.
        dbMain().connect(params);
        BenchHost host;
        auto* window = new TfrmAnlagen(host);
        window->show();
        const Figures windowLoad = timed(rounds, [&] { window->agbEinlesen->click(); });
        const Figures windowSave = timed(rounds, [&] { window->SavePlant(); });
        delete window;
        dbMain().disconnect();

        std::printf("plant %d, %d rounds\n", anlId, rounds);
        print("store load", load);
        print("store save", save);
        print("window load", windowLoad);
        print("window save", windowSave);
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
