/*
 * Builds a report table with one row per process type: its name, five percentile values and two
 * counts. ReadPlantTypeFigures gives the types with their counts, PercentilePosition turns a count
 * into a position among the measured values, and CodValueAt reads the value there. The tables are
 * filled before the template is loaded, and the report is shown only when preparing it returned 1.
 */
#include "PlantTypeEvaluation.h"

#include "uConfig.h"
#include "uMisc.h"
#include "uReports.h"

#include "platform/db/Transaction.h"
#include "platform/text/NumberText.h"
#include "store/EvaluationStore.h"

#include <cmath>

namespace k4::core {

namespace {

// n × f rounded half to even, as the exact product of the two numbers: a
// product that is rounded to an exact half in double arithmetic is decided by
// the rounding error that fma recovers.
long long roundedExactProduct(int n, double factor) {
    const double product = n * factor;
    // fma yields what rounding cut from the product. For n = 5 and 0.9 the double product is 4.5,
    // but the double for 0.9 lies slightly above 0.9, so error is positive and the result is 5,
    // where nearbyint alone would give 4. For n = 10 and 0.25 the 2.5 is exact, error is 0 and the
    // half goes to the even 2.
    const double error = std::fma(static_cast<double>(n), factor, -product);
    const double floor = std::floor(product);
    if (product - floor == 0.5 && error != 0.0)
        return static_cast<long long>(error > 0.0 ? floor + 1.0 : floor);
    return static_cast<long long>(std::nearbyint(product));
}

void defineTables(TReports& runner) {
    runner.AuxDataSet->addField(QStringLiteral("Importdatei"));
    runner.AuxDataSet->createDataSet();
    runner.AuxDataSet->appendRecord({QStringLiteral("dsjfjdfkf")});
    // Records are appended by position, so this order must match the list built in
    // PreparePlantTypeEvaluation and the order of kPercentiles.
    for (const char* field : {"Bezeichnung", "P25", "P50", "P75", "P80", "P90", "AnlCount", "WrtCount"})
        runner.MainDataSet->addField(QString::fromLatin1(field));
    runner.MainDataSet->createDataSet();
}

} // namespace

int PercentilePosition(int n, double factor) {
    // Small counts can round to 0, as 1 × 0.25 does; the bound then keeps the position from
    // becoming -1.
    return static_cast<int>(std::max(roundedExactProduct(n, factor) - 1, 0LL));
}

std::vector<PlantTypeFigures> ReadPlantTypeFigures(k4::db::Connection& connection) {
    k4::db::Transaction transaction(connection, {.readOnly = true});
    const std::vector<k4::store::PlantTypeCount> counts =
        k4::store::EvaluationStore::plantTypeCounts(transaction);
    transaction.commit();
    std::vector<PlantTypeFigures> figures;
    figures.reserve(counts.size());
    for (const k4::store::PlantTypeCount& type : counts)
        figures.push_back({type.typeId, type.name, QString::number(type.plantCount),
                           QString::number(type.maintenanceCount), static_cast<int>(type.measuredCount)});
    return figures;
}

QString CodValueAt(int typeId, int position) {
    std::optional<double> value;
    OnOwnConnection([&](k4::db::Transaction& transaction) {
        value = k4::store::EvaluationStore::codValueAt(transaction, typeId, position);
    });
    return value ? k4::text::formatDecimalComma(*value) : QStringLiteral(" ");
}

int PreparePlantTypeEvaluation(TReports& runner) {
    defineTables(runner);
    for (const PlantTypeFigures& type : ReadPlantTypeFigures(dbMain())) {
        QVariantList record{type.name};
        for (const Percentile& percentile : kPercentiles) {
            // With no measured values the position would still come out as 0, so the blank is set
            // here without a query.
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
