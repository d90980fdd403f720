/*
 * Loads and saves chamber rows and their removals with SQL whose values are bound as parameters.
 * The methods work in a transaction the caller passes in and neither commit nor roll back, so the
 * caller decides whether several calls take effect together. The updates of chambers and removals
 * share assignments, which builds the SET list from fixed column lists and the columns a RowValues
 * holds. Placeholders are filled by position, so parameters must be added in the order they appear
 * in the SQL: first the SET values, then the keys.
 */
#include "ChamberStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <array>

namespace k4::store {

namespace {

// The UPDATEs of a chamber row by its key, one per group, in order.
const std::vector<QStringList>& chamberGroups() {
    // A column of values that stands neither here nor in removalSettings is ignored by
    // saveChamber, so a new column must be added to a list before it can be saved. Each inner list
    // becomes a statement of its own.
    static const std::vector<QStringList> groups = {
        columnNames({"IstAktiv",
                     "AbflusslSammelgr",
                     "EW",
                     "Haeuslich",
                     "HaeuslichTyp",
                     "Gewerblich",
                     "GewerblichTyp",
                     "Plaetze",
                     "Mitarbeiter",
                     "Wasserversorgung",
                     "AbstandKKA",
                     "AbstandEinleitung",
                     "DefGemeindenID",
                     "KennNrGemeinde",
                     "DefVerbaendeID",
                     "Bezeichnung",
                     "Hersteller",
                     "Art",
                     "DefAnlVKAusfuehrungenID",
                     "DefAnlVKUeberlaeufeID",
                     "Anordnung_unter_Wasserspiegel",
                     "Abscheider",
                     "Nenngroesse",
                     "Groesse_VK",
                     "Groesse_VK1",
                     "Groesse_VK2",
                     "Groesse_VK3",
                     "Groesse_VK4"}),
        columnNames({"Strasse", "HausNr", "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Ansprechpartner",
                     "TelefonNr"}),
        columnNames(
            {"Rechtswert", "Hochwert", "Gemarkung", "Flur", "Flurstueck", "Breitengrad", "Laengengrad"}),
        columnNames({"Anmerkungen"})};
    return groups;
}

const QStringList& removalSettings() {
    // Kept apart from chamberGroups because saveChamber writes these columns with a different
    // condition, by VKNummer and AnlID instead of AnlVKID.
    static const QStringList settings = columnNames({"Eigenentsorger", "Schlauchlaenge", "Abfuhrzyklus"});
    return settings;
}

// "A" = ?, "B" = ? of the columns present in values; the values go into params.
QString assignments(const QStringList& group, const RowValues& values, db::Params& params) {
    // Column and value are added in the same pass, which keeps the question marks and params in
    // step. If values holds Strasse and PLZ but not HausNr, the address group gives "Strasse" = ?,
    // "PLZ" = ? and two parameters. With no match the result is empty and params is unchanged.
    QStringList parts;
    for (const QString& column : group) {
        if (!values.contains(column))
            continue;
        parts << db::quoteIdentifier(column) + QStringLiteral(" = ?");
        params.add(values.value(column));
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::vector<RowValues> ChamberStore::loadChambers(db::Transaction& transaction, int anlId) {
    // The query sets no order, so callers must not rely on the sequence of the rows.
    const db::Dataset data =
        db::select(transaction, QStringLiteral("SELECT * FROM \"tblanl_vk\" WHERE \"AnlID\" = ?"), {anlId});
    return rowValuesOf(data);
}

void ChamberStore::saveChamber(db::Transaction& transaction, int anlId, int number, const RowValues& values) {
    const QVariant key = values.value(QStringLiteral("AnlVKID"));
    for (const QStringList& group : chamberGroups()) {
        db::Params params;
        const QString set = assignments(group, values, params);
        // A group without any column in values is skipped, since an UPDATE with an empty SET list
        // is not valid SQL. Columns that are missing from values keep what the database holds.
        if (set.isEmpty())
            continue;
        // The key belongs to the last question mark, in the WHERE clause, so it is added after the
        // SET values.
        params.add(key);
        db::exec(transaction, QStringLiteral("UPDATE \"tblanl_vk\" SET %1 WHERE \"AnlVKID\" = ?").arg(set),
                 params);
    }
    // The flag is also stored in tblwrt_vk, where the row is found by VKNummer and AnlID. Both
    // tables have to be written in the same transaction to stay in agreement.
    db::exec(
        transaction,
        QStringLiteral("UPDATE \"tblwrt_vk\" SET \"IstAktiv\" = ? WHERE \"VKNummer\" = ? AND \"AnlID\" = ?"),
        {values.value(QStringLiteral("IstAktiv")), number, anlId});
    db::Params params;
    const QString set = assignments(removalSettings(), values, params);
    if (set.isEmpty())
        return;
    // The number comes before anlId because the WHERE clause names VKNummer first. Both are
    // integers, so a swap would compile and address the wrong rows.
    params.add(number);
    params.add(anlId);
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblanl_vk\" SET %1 WHERE \"VKNummer\" = ? AND \"AnlID\" = ?").arg(set),
             params);
}

// The total is stored as given and not computed from the chamber rows, so the caller has to pass a
// new one when the sizes change.
void ChamberStore::saveTotalVolume(db::Transaction& transaction, int anlId, double total) {
    db::exec(transaction, QStringLiteral("UPDATE \"tblanl\" SET \"GesamtgroesseVK\" = ? WHERE \"AnlID\" = ?"),
             {total, anlId});
}

std::vector<RowValues> ChamberStore::loadRemovals(db::Transaction& transaction, int anlVkId) {
    const db::Dataset data =
        db::select(transaction,
                   QStringLiteral("SELECT * FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ? ORDER BY ") +
                       db::unindexed(QStringLiteral("\"AnlVKFaekalID\"")),
                   {anlVkId});
    // The SQL order by key is only the starting point; the order the caller sees comes from
    // sorting by SollTermin afterwards.
    std::vector<RowValues> rows = rowValuesOf(data);
    sortNewestFirst(rows, QStringLiteral("SollTermin"));
    return rows;
}

// These are the columns saveRemoval can change. Kammer1 to Kammer4 and Gesamtmenge are not among
// them, so the amounts written by insertRemoval stay as they are when a removal is saved.
const QStringList& ChamberStore::removalWriteColumns() {
    static const QStringList written =
        columnNames({"SollTermin", "Abgefahren", "Status", "AbfuhrBestellt", "AbfuhrErfolgt",
                     "GebuehrenbVersendet", "GebuehrenbEingegangen"});
    return written;
}

void ChamberStore::saveRemoval(db::Transaction& transaction, const RowValues& values) {
    db::Params params;
    const QString set = assignments(removalWriteColumns(), values, params);
    params.add(values.value(QStringLiteral("AnlVKFaekalID")));
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblanl_vk_faekal\" SET %1 WHERE \"AnlVKFaekalID\" = ?").arg(set),
             params);
}

void ChamberStore::insertRemoval(db::Transaction& transaction, int anlVkId, const QString& plannedDate,
                                 const std::array<double, 4>& compartments, double total) {
    // The four compartments go to Kammer1 to Kammer4 in index order, so compartments[0] ends up in
    // Kammer1. The total is stored as passed and is not checked against their sum.
    db::exec(
        transaction,
        QStringLiteral(
            "INSERT INTO \"tblanl_vk_faekal\" (\"AnlVKID\", \"SollTermin\", \"Kammer1\", "
            "\"Kammer2\", \"Kammer3\", \"Kammer4\", \"Gesamtmenge\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {anlVkId, plannedDate, compartments[0], compartments[1], compartments[2], compartments[3], total});
}

void ChamberStore::deleteRemoval(db::Transaction& transaction, int anlVkFaekalId) {
    // The condition uses the key of the single removal. AnlVKID would match all removals of the
    // chamber.
    db::exec(transaction, QStringLiteral("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKFaekalID\" = ?"),
             {anlVkFaekalId});
}

int ChamberStore::countRemovals(db::Transaction& transaction, int anlVkId) {
    const db::Dataset data = db::select(
        transaction, QStringLiteral("SELECT COUNT(*) FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ?"),
        {anlVkId});
    // COUNT(*) without grouping yields exactly one row even when nothing matches, so the field at
    // 0, 0 exists and holds 0 in that case.
    return data.field(0, 0).asInt();
}

} // namespace k4::store
