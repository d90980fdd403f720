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
#include "platform/ui/DesktopServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4::core;

using namespace k4;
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
    std::printf("%-12s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", what, figures.median,
                figures.minimum, figures.maximum);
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
