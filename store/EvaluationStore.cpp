#include "EvaluationStore.h"

#include "platform/db/Query.h"

namespace k4::store {

std::vector<QStringList> readEvaluationPlants(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral(
            "SELECT e.\"ErlaubnisNr\", v.\"KennNrGemeinde\", a.\"Ort\", a.\"Strasse\", a.\"HausNr\", "
            "a.\"AnlID\" FROM \"tblanl\" a "
            "JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\" "
            "JOIN \"tblanl_vk\" v ON v.\"AnlID\" = a.\"AnlID\" AND v.\"VKNummer\" = 1 "
            "ORDER BY e.\"ErlaubnisNr\""));
    std::vector<QStringList> plants;
    plants.reserve(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < rows.columnCount(); ++column)
            texts.append(rows.field(row, column).asString());
        plants.push_back(texts);
    }
    return plants;
}

std::vector<CodSample> readCodSamples(db::Transaction& transaction, int anlId) {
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
        const db::Field cod = rows.field(row, 0);
        samples.push_back({rows.field(row, 1).asString(), cod.number(), cod.asString()});
    }
    return samples;
}

} // namespace k4::store
