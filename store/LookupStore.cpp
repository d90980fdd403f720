/*
 * Fills the lookup lists and single values from one select per call. Each list method pairs its
 * statement with a lambda that builds one struct from a row index, and rowsOf() calls that lambda
 * for each row in the order the database returned them. The lambdas read columns by number, so a
 * change to a select list must be matched in its lambda. The three lists that depend on a state
 * share stateParameter(), and a select without rows gives an empty vector.
 */
#include "LookupStore.h"

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

// An empty QVariant is bound as NULL. In SQL a comparison with NULL is never true, so a missing
// state gives an empty list, not the rows of all states or those without one.
QVariant stateParameter(std::optional<int> stateId) {
    return stateId ? QVariant(*stateId) : QVariant();
}

// The rows of a dataset, each made by `make(row)`.
template <typename Row, typename Make> std::vector<Row> rowsOf(const db::Dataset& data, Make make) {
    // Row appears only in the return type and cannot be deduced, so callers name it, as in
    // rowsOf<State>. The lambdas capture the dataset by reference, which works because they are
    // called only inside this loop.
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(data.rowCount()));
    for (int row = 0; row < data.rowCount(); ++row)
        rows.push_back(make(row));
    return rows;
}

} // namespace

// The select has no ORDER BY, so a caller that needs a fixed order must sort the result.
std::vector<State> LookupStore::states(db::Transaction& transaction) {
    const db::Dataset data = db::select(
        transaction,
        QStringLiteral(
            "SELECT \"DefBundeslaenderID\", \"Bezeichnung\", \"Kuerzel\" FROM \"tbldef_bundeslaender\""));
    return rowsOf<State>(data, [&](int row) {
        return State{data.field(row, 0).asInt(), data.field(row, 1).asText(), data.field(row, 2).asText()};
    });
}

// SortierNr decides the order but is not returned. Types with the same number can come in either
// order.
std::vector<ProcessType> LookupStore::processTypes(db::Transaction& transaction) {
    const db::Dataset data = db::select(
        transaction,
        QStringLiteral(
            "SELECT \"DefAnlTypenID\", \"Bezeichnung\" FROM \"tbldef_anl_typen\" ORDER BY \"SortierNr\""));
    return rowsOf<ProcessType>(data, [&](int row) {
        return ProcessType{data.field(row, 0).asInt(), data.field(row, 1).asText()};
    });
}

// The state filter is an equality test, so authorities stored without a state appear in no list.
std::vector<WaterAuthority> LookupStore::waterAuthorities(db::Transaction& transaction,
                                                          std::optional<int> stateId) {
    const db::Dataset data =
        db::select(transaction,
                   QStringLiteral("SELECT \"DefUWBID\", \"Bezeichnung\", \"Typ\" FROM \"tbldef_uwb\" "
                                  "WHERE \"DefBundeslaenderID\" = ? ORDER BY \"Bezeichnung\""),
                   {stateParameter(stateId)});
    return rowsOf<WaterAuthority>(data, [&](int row) {
        return WaterAuthority{data.field(row, 0).asInt(), data.field(row, 1).asText(),
                              data.field(row, 2).asText()};
    });
}

// Municipalities of the same name are ordered arbitrarily among themselves; the type and the key
// are there to tell them apart.
std::vector<Municipality> LookupStore::municipalities(db::Transaction& transaction,
                                                      std::optional<int> stateId) {
    const db::Dataset data =
        db::select(transaction,
                   QStringLiteral("SELECT \"DefGemeindenID\", \"Bezeichnung\", \"Typ\", \"Schluessel\" "
                                  "FROM \"tbldef_gemeinden\" WHERE \"DefBundeslaenderID\" = ? "
                                  "ORDER BY \"Bezeichnung\""),
                   {stateParameter(stateId)});
    return rowsOf<Municipality>(data, [&](int row) {
        return Municipality{data.field(row, 0).asInt(), data.field(row, 1).asText(),
                            data.field(row, 2).asText(), data.field(row, 3).asText()};
    });
}

// The association number is returned as text, so the database value is not reduced to an integer.
std::vector<Association> LookupStore::associations(db::Transaction& transaction, std::optional<int> stateId) {
    const db::Dataset data = db::select(
        transaction,
        QStringLiteral("SELECT \"DefVerbaendeID\", \"Bezeichnung\", \"VerbandNr\" FROM "
                       "\"tbldef_verbaende\" WHERE \"DefBundeslaenderID\" = ? ORDER BY \"Bezeichnung\""),
        {stateParameter(stateId)});
    return rowsOf<Association>(data, [&](int row) {
        return Association{data.field(row, 0).asInt(), data.field(row, 1).asText(),
                           data.field(row, 2).asText()};
    });
}

// The rows belong to maintenances, not to persons, so an operator recorded at three maintenances
// appears three times. WrtID and WrtVKID identify the record behind each entry.
std::vector<ChamberOperator> LookupStore::chamberOperators(db::Transaction& transaction) {
    const db::Dataset data = db::select(
        transaction,
        QStringLiteral("SELECT \"Nachname\", \"Ort\", \"Strasse\", \"WrtID\", \"WrtVKID\" FROM "
                       "\"tblwrt_anl_vk_betreiber\" WHERE \"VKNummer\" = 1 ORDER BY \"Nachname\""));
    return rowsOf<ChamberOperator>(data, [&](int row) {
        return ChamberOperator{data.field(row, 0).asText(), data.field(row, 1).asText(),
                               data.field(row, 2).asText(), data.field(row, 3).asInt(),
                               data.field(row, 4).asInt()};
    });
}

// The inner joins drop a plant that lacks a permit row or a chamber row 1, so this list can be
// shorter than plantCount() suggests.
std::vector<PlantChoice> LookupStore::plantChoices(db::Transaction& transaction) {
    const db::Dataset data =
        db::select(transaction,
                   QStringLiteral("SELECT e.\"ErlaubnisNr\", v.\"KennNrGemeinde\", a.\"Ort\", a.\"Strasse\", "
                                  "a.\"HausNr\", a.\"AnlID\" "
                                  "FROM \"tblanl\" a "
                                  "JOIN \"tblanl_erlaubnis\" e ON e.\"AnlID\" = a.\"AnlID\" "
                                  "JOIN \"tblanl_vk\" v ON v.\"AnlID\" = a.\"AnlID\" AND v.\"VKNummer\" = 1 "
                                  "ORDER BY e.\"ErlaubnisNr\""));
    return rowsOf<PlantChoice>(data, [&](int row) {
        return PlantChoice{data.field(row, 0).asText(), data.field(row, 1).asText(),
                           data.field(row, 2).asText(), data.field(row, 3).asText(),
                           data.field(row, 4).asText(), data.field(row, 5).asInt()};
    });
}

// COUNT(*) without grouping gives one row even for an empty table, so the first field can be read
// without an isEmpty() test.
int LookupStore::plantCount(db::Transaction& transaction) {
    return db::select(transaction, QStringLiteral("SELECT COUNT(*) FROM \"tblanl\"")).field(0, 0).asInt();
}

// A missing permit row and a permit row with a NULL number both give an empty text, so callers
// cannot tell the two apart.
QString LookupStore::permitNumber(db::Transaction& transaction, int anlId) {
    const db::Dataset data = db::select(
        transaction, QStringLiteral("SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?"),
        {anlId});
    return data.isEmpty() ? QString() : data.field(0, 0).asText();
}

// One hit is enough, so FIRST 1 ends the search there. The plant being edited is not excluded: its
// own stored number also counts as taken, so a caller should ask only when the number has changed.
// A false result reserves nothing for the caller.
bool LookupStore::permitNumberTaken(db::Transaction& transaction, const QString& number) {
    return !db::select(transaction,
                       QStringLiteral("SELECT FIRST 1 \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" "
                                      "WHERE \"ErlaubnisNr\" = ?"),
                       {number})
                .isEmpty();
}

} // namespace k4::store
