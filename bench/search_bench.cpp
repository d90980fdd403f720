// Times the six kinds of search on a large data set: 20,000 plants with ten
// maintenances each (200,000), two active chambers per maintenance and one
// removal per plant, added to the demo data. For each kind: the statement
// alone (median of the rounds) and the whole search with the results and
// details grids shown and painted, that median's ratio to the kind's goal,
// and the exit status 0 only when every kind meets its goal (1 otherwise).
// Beside them the program's own processor time for the whole search (all its
// threads): on a shared machine the waiting for the server drifts with the
// load, that share much less.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=... k4_search_bench
//   [rounds [kind...]]
//
// Named kinds ("Anlagen", "Entsorgung" ...) alone are timed, for profiling one.
//
// bench/run creates the demo database and sets both variables.

#include "exchange/search/SearchStatements.h"
#include "exchange/search/uSearch_Klarion4.h"
#include "exchange/transfer/uDatabase.h"

#include "LargeDataSet.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using namespace k4::exchange;

namespace {

// The processor time of every thread of this program so far, in ms.
double processorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    sys::installServices(std::make_unique<ui::DesktopServices>([](const sys::DialogRequest&) { return 1; }));
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const QString database = qEnvironmentVariable("KLARION4_BENCH_DATABASE");
    if (database.isEmpty()) {
        std::fprintf(stderr, "KLARION4_BENCH_DATABASE is not set; see bench/run\n");
        return 2;
    }
    try {
        TDatabase connection;
        if (!connection.Connect(4, database)) {
            std::fprintf(stderr, "no connection to %s\n", qPrintable(database));
            return 2;
        }
        // A database that holds the large data set already is timed as it is.
        bench::ensureLargeDataSet(connection.Database);
        // The machine may be shared: the load the figures were taken under.
        QFile load(QStringLiteral("/proc/loadavg"));
        if (load.open(QIODevice::ReadOnly))
            std::printf("load average %s", load.readLine().constData());
        // The server's page cache of the database (store/PageCache).
        const db::PageCache cache = connection.Database.pageCache();
        std::printf("page cache %d pages (the header asks for %d)%s\n", cache.buffers, cache.headerBuffers,
                    cache.shared ? "" : ", one per attachment");
        QElapsedTimer timer;

        TGetResultsSet_Anlagen plants;
        plants.UseWartungVon = plants.UseWartungBis = true;
        plants.WartungVon = QDate(2003, 1, 1);
        plants.WartungBis = QDate(2008, 12, 31);
        plants.UseCSB = true;
        plants.CSBWert = 150;
        TGetResultsSet_Schlammabfuhr removals;
        removals.UseQuartal = removals.UseJahr = true;
        removals.Quartal = 2;
        removals.Jahr = 2010;
        TGetResultsSet_Schlammentsorgung disposal;
        disposal.UseStatusA = true;
        disposal.StatusA = kStatusFuenfJahre;
        // The goal of each kind: the whole search with the results grid, in ms.
        struct Kind {
            const char* name;
            SearchCriteria criteria;
            double goal;
        };
        const std::vector<Kind> kinds = {
            {"Anlagen", TGetResultsSet_Anlagen{}, 300},
            {"Anlagen+", plants, 300},
            {"Protokolle", TGetResultsSet_Protokolle{QDate(2010, 6, 1)}, 300},
            {"Abfuhr", removals, 100},
            {"Anteile", TGetResultsSet_Schlammanteile{0, 0, 0, 0, 25}, 300},
            {"Entsorgung", disposal, 100},
            {"Firmen", TGetResultsSet_Wartungsfirmen{QStringLiteral("Firma 7 GmbH")}, 150},
        };
        // The grids as the window shows them: painted once a search filled them.
        ui::ResultsGrid results;
        ui::StringGrid details;
        results.resize(900, 400);
        details.resize(300, 400);
        results.show();
        details.show();
        QApplication::processEvents();
        TSearch engine;
        engine.Connection = &connection;
        engine.ResultsGrid = &results;
        engine.DetailsGrid = &details;
        QStringList chosen;
        for (int argument = 2; argument < argc; ++argument)
            chosen.append(QString::fromLocal8Bit(argv[argument]));
        bool everyGoalMet = true;
        for (const auto& [name, criteria, goal] : kinds) {
            if (!chosen.isEmpty() && !chosen.contains(QLatin1String(name)))
                continue;
            std::vector<double> statement;
            std::vector<double> whole;
            std::vector<double> own;
            for (int round = 0; round < rounds; ++round) {
                timer.restart();
                const SearchStatement built = StatementOf(criteria, QDate(2026, 12, 17));
                connection.OpenQuery(built.sql, built.params);
                statement.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                const double before = processorTime();
                engine.Search(criteria);
                QApplication::processEvents();
                whole.push_back(timer.nsecsElapsed() / 1e6);
                own.push_back(processorTime() - before);
            }
            const double withGrid = median(whole);
            const double ratio = withGrid / goal;
            everyGoalMet = everyGoalMet && ratio <= 1.0;
            std::printf("%-11s %6d rows   statement median %7.1f ms   with the grid median %7.1f ms "
                        "(own processor time %6.1f ms)   goal %4.0f ms   ratio %5.2f%s\n",
                        name, engine.HasResults ? results.rowCount() - 1 : 0, median(statement), withGrid,
                        median(own), goal, ratio, ratio <= 1.0 ? "" : "   (goal missed)");
            std::fflush(stdout);
        }
        return everyGoalMet ? 0 : 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
