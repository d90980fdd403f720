/*
 * Runs one select per call in the caller's transaction and copies the rows into plain structs, so
 * nothing is cached between calls. The figures by plant type work as a pair: plantTypeCounts()
 * gives the number of measured values of a type, and codValueAt() reads one of them by rank. Both
 * tie a plant to its type through biological stage 1 and skip NULL values, so valid positions run
 * from 0 to measuredCount - 1 as long as the data stays the same between the calls.
 */
#include "EvaluationStore.h"

#include "platform/db/Query.h"

namespace k4::store {

namespace {

// The outer join keeps maintenances without a sample, and COUNT of a column skips NULL. A plant
// with three maintenances, two of them sampled and one of those without a COD value, adds 1, 3 and
// 1 to the three counts.
const QString kPlantTypeCounts = QStringLiteral(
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

} // namespace

std::vector<ChartPlant> EvaluationStore::plants(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral(
            "SELECT e.\"ErlaubnisNr\", v.\"KennNrGemeinde\", a.\"Ort\", a.\"Strasse\", a.\"HausNr\", "
            "a.\"AnlID\" FROM \"tblanl\" a "
            "JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\" "
            "JOIN \"tblanl_vk\" v ON v.\"AnlID\" = a.\"AnlID\" AND v.\"VKNummer\" = 1 "
            "ORDER BY e.\"ErlaubnisNr\""));
    // The structs are filled by position, so the select list, the column indexes and the member
    // order of ChartPlant must change together.
    const auto text = [&rows](int row, int column) { return rows.field(row, column).asText(); };
    std::vector<ChartPlant> list;
    list.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        list.push_back({text(row, 0), text(row, 1), text(row, 2), text(row, 3), text(row, 4),
                        rows.field(row, 5).asInt()});
    return list;
}

// The order comes from the separate date table, not from the date text that is returned. The outer
// join keeps a maintenance without a date row, and WrtID settles equal dates.
std::vector<CodSample> EvaluationStore::codSamples(db::Transaction& transaction, int anlId) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT p.\"P_CSB\", w.\"Wartungstermin\" FROM \"tblwrt\" w "
                                  "JOIN \"tblwrt_probe\" p ON p.\"WrtID\" = w.\"WrtID\" "
                                  "LEFT JOIN \"tblwrt_datum\" d ON d.\"WrtID\" = w.\"WrtID\" "
                                  "WHERE w.\"AnlID\" = ? ORDER BY d.\"Datum\" NULLS LAST, w.\"WrtID\""),
                   {anlId});
    std::vector<CodSample> samples;
    samples.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A NULL value stays in the list as a sample with an empty cod.
        const db::Field cod = rows.field(row, 0);
        samples.push_back({rows.field(row, 1).asText(), cod.number()});
    }
    return samples;
}

std::vector<PlantTypeCount> EvaluationStore::plantTypeCounts(db::Transaction& transaction) {
    const db::Dataset rows = db::select(transaction, kPlantTypeCounts);
    std::vector<PlantTypeCount> counts;
    counts.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        counts.push_back({rows.field(row, 0).asInt(), rows.field(row, 1).asText(),
                          rows.field(row, 2).asInteger(), rows.field(row, 3).asInteger(),
                          rows.field(row, 4).asInteger()});
    return counts;
}

// The position is bound first because SKIP stands before the type in the statement. For the values
// 10, 20 and 30, position 0 gives 10, position 2 gives 30, and position 3 finds no row.
std::optional<double> EvaluationStore::codValueAt(db::Transaction& transaction, int typeId, int position) {
    const db::Dataset rows = db::select(transaction, kCodAtPosition, {position, typeId});
    return rows.isEmpty() ? std::nullopt : rows.field(0, 0).number();
}

} // namespace k4::store
