/*
 * Builds and shows a report with one row per plant type: COD percentiles and the counts of plants
 * and "tblwrt" records. A grouped query on the shared connection supplies the counts; each
 * percentile is then turned into a rank, and QueryValue fetches the value at that rank on a
 * connection of its own. The runner's tables have to be defined and filled before PrepareReport,
 * which takes its row counts from them. The preview opens only when preparing returns 1.
 */
#include "uPlantTypeEvaluation.h"

#include "uConfig.h"
#include "uMisc.h"
#include "uReports.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <cmath>

namespace k4::core {

namespace {

// COUNT of "P_CSB" skips NULL, so it equals the number of rows kCodAtPosition ranks. Both queries
// need the same joins and NULL rule, or a rank could point past the last value.
const QString kTypeQuery = QStringLiteral(
    "SELECT def_anl_typen.\"DefAnlTypenID\", def_anl_typen.\"Bezeichnung\", "
    "COUNT(DISTINCT wrt.\"AnlID\") AS \"AnlCount\", COUNT(wrt.\"WrtID\") AS \"WrtCount\", "
    "COUNT(probe.\"P_CSB\") AS \"CSBCount\" "
    "FROM \"tblwrt\" wrt "
    "JOIN \"tblanl_bio\" anl_bio ON anl_bio.\"AnlID\" = wrt.\"AnlID\" AND anl_bio.\"BioNummer\" = 1 "
    "JOIN \"tbldef_anl_typen\" def_anl_typen ON def_anl_typen.\"DefAnlTypenID\" = anl_bio.\"DefAnlTypenID\" "
    "LEFT JOIN \"tblwrt_probe\" probe ON probe.\"WrtID\" = wrt.\"WrtID\" "
    "GROUP BY def_anl_typen.\"DefAnlTypenID\", def_anl_typen.\"Bezeichnung\", def_anl_typen.\"SortierNr\" "
    "ORDER BY def_anl_typen.\"SortierNr\" ASC");

// Only samples with a COD value are ranked.
const QString kCodAtPosition = QStringLiteral(
    "SELECT FIRST 1 SKIP (?) probe.\"P_CSB\" FROM \"tblwrt_probe\" probe "
    "JOIN \"tblwrt\" wrt ON wrt.\"WrtID\" = probe.\"WrtID\" "
    "JOIN \"tblanl_bio\" anl_bio ON anl_bio.\"AnlID\" = wrt.\"AnlID\" AND anl_bio.\"BioNummer\" = 1 "
    "WHERE anl_bio.\"DefAnlTypenID\" = ? AND probe.\"P_CSB\" IS NOT NULL "
    "ORDER BY probe.\"P_CSB\" ASC");

// n × f rounded half to even, as the exact product of the two numbers: a
// product that is rounded to an exact half in double arithmetic is decided by
// the rounding error that fma recovers.
long long roundedExactProduct(int n, double factor) {
    const double product = n * factor;
    const double error = std::fma(static_cast<double>(n), factor, -product);
    const double floor = std::floor(product);
    // 5 × 0.9 gives 4.5 in double, but the stored 0.9 is slightly above nine tenths, so error is
    // positive and the result is 5. 10 × 0.25 is exactly 2.5, has no error and goes on to
    // nearbyint, which gives 2.
    if (product - floor == 0.5 && error != 0.0)
        return static_cast<long long>(error > 0.0 ? floor + 1.0 : floor);
    return static_cast<long long>(std::nearbyint(product));
}

void defineTables(TReports& runner) {
    runner.AuxDataSet->addField(QStringLiteral("Importdatei"));
    runner.AuxDataSet->createDataSet();
    // One record gives the auxiliary dataset a range of one row in PrepareReport.
    runner.AuxDataSet->appendRecord({QStringLiteral("dsjfjdfkf")});
    // PreparePlantTypeEvaluation appends its values by position, so this order must match: name,
    // percentiles in the order of kPercentiles, then the two counts.
    for (const char* field : {"Bezeichnung", "P25", "P50", "P75", "P80", "P90", "AnlCount", "WrtCount"})
        runner.MainDataSet->addField(QString::fromLatin1(field));
    runner.MainDataSet->createDataSet();
}

} // namespace

int PercentilePosition(int n, double factor) {
    // Turns a rank counted from 1 into the row count for SKIP. With n = 10 and factor 0.25, rank 2
    // becomes position 1; with n = 1 the rank is 0 and the position is held at 0 instead of -1.
    return static_cast<int>(std::max(roundedExactProduct(n, factor) - 1, 0LL));
}

std::vector<PlantTypeFigures> ReadPlantTypeFigures(k4::db::Connection& connection) {
    k4::db::Transaction transaction(connection, {.readOnly = true});
    const k4::db::Dataset rows = k4::db::select(transaction, kTypeQuery);
    // The loop reads rows after this commit, so it relies on select having fetched them
    // completely.
    transaction.commit();
    std::vector<PlantTypeFigures> figures;
    for (int row = 0; row < rows.rowCount(); ++row) {
        figures.push_back({rows.field(row, 0).asInt(), rows.field(row, 1).asString(),
                           rows.field(row, 2).asString(), rows.field(row, 3).asString(),
                           rows.field(row, 4).asInt()});
    }
    return figures;
}

QString CodValueAt(int typeId, int position) {
    // Parameters bind in the order of the question marks, and the one in SKIP comes first.
    return QueryValue(kCodAtPosition, {position, typeId});
}

int PreparePlantTypeEvaluation(TReports& runner) {
    defineTables(runner);
    for (const PlantTypeFigures& type : ReadPlantTypeFigures(dbMain())) {
        QVariantList record{type.name};
        for (const Percentile& percentile : kPercentiles) {
            record.append(
                type.measuredCount == 0
                    ? QStringLiteral(" ")
                    : CodValueAt(type.typeId, PercentilePosition(type.measuredCount, percentile.factor)));
        }
        record << type.plantCount << type.maintenanceCount;
        runner.MainDataSet->appendRecord(record);
    }
    TConfiguration configuration;
    configuration.Load();
    if (!runner.LoadReport(QStringLiteral("R23_QX4.fr3")))
        return 0;
    return runner.PrepareReport(true, 1, true, true, false, QString(),
                                QStringLiteral("Erstellt mit Ravek Version ") + configuration.ProgramVersion,
                                QStringLiteral("normal.fs3"));
}

void ShowPlantTypeEvaluation() {
    TReports runner;
    if (PreparePlantTypeEvaluation(runner) == 1)
        runner.ShowReport();
}

} // namespace k4::core
