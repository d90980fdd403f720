// Times the six kinds of search on a large data set: 20,000 plants with ten
// maintenances each (200,000), two active chambers per maintenance and one
// removal per plant, added to the demo data. For each kind: the statement
// alone (median of the rounds) and the whole search with the results grid,
// that median's ratio to the kind's goal, and the exit status 0 only when
// every kind meets its goal (1 otherwise).
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/demo.fdb KLARION4_ADMIN_PASSWORD=... k4_search_bench
//   [rounds]
//
// bench/run creates the demo database and sets both variables.

#include "exchange/search/SearchStatements.h"
#include "exchange/search/uSearch_Klarion4.h"
#include "exchange/transfer/uDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/DesktopServices.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace k4;
using namespace k4::exchange;

namespace {

constexpr int kPlants = 20000;
constexpr int kMaintenancesPerPlant = 10;

// Plants with permit, stage 1, chambers 1 and 2, ten maintenances with sample,
// rating, operator, firm and two active chambers, and one removal to order.
// The variables are quoted: the database layer reads ":Name" as a parameter.
const char* const kGenerate = R"(
EXECUTE BLOCK AS
    DECLARE P INTEGER = 0;
    DECLARE M INTEGER;
    DECLARE ANL INTEGER;
    DECLARE WRT INTEGER;
    DECLARE VK INTEGER;
BEGIN
    WHILE (P < 20000) DO BEGIN
        INSERT INTO "tblanl" ("KundenID", "Ort", "Ortsteil", "PLZ", "Strasse", "HausNr")
        VALUES (-1, 'Ort ' || MOD(:"P", 50), IIF(MOD(:"P", 3) = 0, NULL, 'Teil ' || MOD(:"P", 7)),
                LPAD(MOD(:"P", 99999), 5, '0'), 'Straße ' || MOD(:"P", 200), MOD(:"P", 90))
        RETURNING "AnlID" INTO ANL;
        INSERT INTO "tblanl_erlaubnis" ("AnlID", "ErlaubnisNr", "DefBundeslaenderID", "Eigenwartung")
        VALUES (:"ANL", 'BENCH-' || :"P", MOD(:"P", 16) + 1, MOD(:"P", 2));
        INSERT INTO "tblanl_bio" ("AnlID", "BioNummer", "DefAnlTypenID") VALUES (:"ANL", 1, MOD(:"P", 12) + 1);
        INSERT INTO "tblanl_vk" ("AnlID", "VKNummer", "Bezeichnung", "IstAktiv", "AbflusslSammelgr")
        VALUES (:"ANL", 1, 'VK 1', 1, IIF(MOD(:"P", 40) = 0, 1, 0)) RETURNING "AnlVKID" INTO VK;
        INSERT INTO "tblanl_vk" ("AnlID", "VKNummer", "Bezeichnung", "IstAktiv") VALUES (:"ANL", 2, 'VK 2', 1);
        INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Gesamtmenge", "Status")
        VALUES (:"VK", LPAD(MOD(:"P", 28) + 1, 2, '0') || '.' || LPAD(MOD(:"P", 12) + 1, 2, '0') || '.' || (2005 + MOD(:"P", 10)),
                1.5, 3, MOD(:"P", 5));
        M = 0;
        WHILE (M < 10) DO BEGIN
            INSERT INTO "tblwrt" ("AnlID", "KundenID", "Wartungstermin")
            VALUES (:"ANL", -1, LPAD(MOD(:"P" + :"M", 28) + 1, 2, '0') || '.' || LPAD(MOD(:"M" * 7, 12) + 1, 2, '0') || '.' ||
                    (2001 + :"M"))
            RETURNING "WrtID" INTO WRT;
            INSERT INTO "tblwrt_sonst" ("WrtID", "Bewertung") VALUES (:"WRT", MOD(:"WRT", 3));
            INSERT INTO "tblwrt_probe" ("WrtID", "P_CSB", "P_BSB5") VALUES (:"WRT", MOD(:"WRT", 300), MOD(:"WRT", 80));
            INSERT INTO "tblwrt_anl_betreiber" ("WrtID", "Nachname") VALUES (:"WRT", 'Betreiber ' || MOD(:"P", 500));
            INSERT INTO "tblwrt_firmen" ("WrtID", "Firma1", "Firma2") VALUES (:"WRT", 'Firma ' || MOD(:"P", 20), 'GmbH');
            INSERT INTO "tblwrt_vk" ("WrtID", "AnlID", "VKNummer", "IstAktiv", "Schlammanteil1", "SchlammWasser")
            VALUES (:"WRT", :"ANL", 1, 1, MOD(:"WRT", 60), MOD(:"WRT", 50));
            INSERT INTO "tblwrt_vk" ("WrtID", "AnlID", "VKNummer", "IstAktiv", "Schlammanteil1", "SchlammWasser")
            VALUES (:"WRT", :"ANL", 2, 1, MOD(:"WRT", 40), MOD(:"WRT", 30));
            M = M + 1;
        END
        P = P + 1;
    END
END
)";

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
        QElapsedTimer timer;
        timer.start();
        {
            // A database that holds the large data set already is timed as it is.
            db::Transaction transaction(connection.Database);
            const QString count = QStringLiteral("SELECT COUNT(*) FROM \"tblanl\"");
            if (db::select(transaction, count).field(0, 0).asInt() < kPlants) {
                db::exec(transaction, QString::fromUtf8(kGenerate));
                transaction.commit();
                std::printf("%d plants with %d maintenances written in %.1f s\n", kPlants,
                            kPlants * kMaintenancesPerPlant, timer.elapsed() / 1000.0);
            }
        }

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
        ui::StringGrid results;
        ui::StringGrid details;
        TSearch engine;
        engine.Connection = &connection;
        engine.ResultsGrid = &results;
        engine.DetailsGrid = &details;
        bool everyGoalMet = true;
        for (const auto& [name, criteria, goal] : kinds) {
            std::vector<double> statement;
            std::vector<double> whole;
            for (int round = 0; round < rounds; ++round) {
                timer.restart();
                const SearchStatement built = [&] {
                    return std::visit(
                        [](const auto& c) -> SearchStatement {
                            using C = std::decay_t<decltype(c)>;
                            const QDate today(2026, 12, 17);
                            if constexpr (std::is_same_v<C, TGetResultsSet_Anlagen>)
                                return anlagenStatement(c);
                            else if constexpr (std::is_same_v<C, TGetResultsSet_Protokolle>)
                                return protokolleStatement(c);
                            else if constexpr (std::is_same_v<C, TGetResultsSet_Schlammabfuhr>)
                                return schlammabfuhrStatement(c, today);
                            else if constexpr (std::is_same_v<C, TGetResultsSet_Schlammanteile>)
                                return schlammanteileStatement(c);
                            else if constexpr (std::is_same_v<C, TGetResultsSet_Schlammentsorgung>)
                                return schlammentsorgungStatement(c, today);
                            else
                                return wartungsfirmenStatement(c);
                        },
                        criteria);
                }();
                connection.OpenQuery(built.sql, built.params);
                statement.push_back(timer.nsecsElapsed() / 1e6);
                timer.restart();
                engine.Search(criteria);
                whole.push_back(timer.nsecsElapsed() / 1e6);
            }
            const double withGrid = median(whole);
            const double ratio = withGrid / goal;
            everyGoalMet = everyGoalMet && ratio <= 1.0;
            std::printf("%-11s %6d rows   statement median %7.1f ms   with the grid median %7.1f ms   "
                        "goal %4.0f ms   ratio %5.2f%s\n",
                        name, engine.HasResults ? results.rowCount() - 1 : 0, median(statement), withGrid,
                        goal, ratio, ratio <= 1.0 ? "" : "   (goal missed)");
            std::fflush(stdout);
        }
        return everyGoalMet ? 0 : 1;
    } catch (const db::DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
