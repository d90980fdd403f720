#pragma once

// The large data set of the benchmarks: 20,000 plants with ten maintenances
// each (200,000), two active chambers per maintenance and one removal per
// plant, added to the demo data once.

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QElapsedTimer>

#include <cstdio>

namespace k4::bench {

inline constexpr int kPlants = 20000;
inline constexpr int kMaintenancesPerPlant = 10;

// Plants with permit, stage 1, chambers 1 and 2, ten maintenances with sample,
// rating, operator, firm and two active chambers, and one removal to order,
// its last one done within the last three years; of every 10,000 plants one
// has had none since 2000, so a search for removals older than five years
// finds a handful, as in a municipality that keeps its plants emptied.
// The variables are quoted: the database layer reads ":Name" as a parameter.
inline const char* const kGenerate = R"(
EXECUTE BLOCK AS
    DECLARE P INTEGER = 0;
    DECLARE M INTEGER;
    DECLARE ANL INTEGER;
    DECLARE WRT INTEGER;
    DECLARE VK INTEGER;
    DECLARE DONE DATE;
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
        DONE = DATEADD(-MOD(:"P", 1000) DAY TO CURRENT_DATE);
        INSERT INTO "tblanl_vk_faekal" ("AnlVKID", "SollTermin", "Kammer1", "Gesamtmenge", "Status", "AbfuhrErfolgt")
        VALUES (:"VK", LPAD(MOD(:"P", 28) + 1, 2, '0') || '.' || LPAD(MOD(:"P", 12) + 1, 2, '0') || '.' || (2005 + MOD(:"P", 10)),
                1.5, 3, MOD(:"P", 5),
                IIF(MOD(:"P", 10000) = 0, '01.01.2000',
                    LPAD(EXTRACT(DAY FROM :"DONE"), 2, '0') || '.' || LPAD(EXTRACT(MONTH FROM :"DONE"), 2, '0') || '.' ||
                    EXTRACT(YEAR FROM :"DONE")));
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

// Adds the data set unless the database holds it already.
inline void ensureLargeDataSet(db::Connection& connection) {
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(connection);
    const QString count = QStringLiteral("SELECT COUNT(*) FROM \"tblanl\"");
    if (db::select(transaction, count).field(0, 0).asInt() >= kPlants)
        return;
    db::exec(transaction, QString::fromUtf8(kGenerate));
    transaction.commit();
    std::printf("%d plants with %d maintenances written in %.1f s\n", kPlants,
                kPlants * kMaintenancesPerPlant, static_cast<double>(timer.elapsed()) / 1000.0);
}

} // namespace k4::bench
