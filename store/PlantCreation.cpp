/*
 * Creates a plant by inserting its tblanl row, taking the AnlID from RETURNING and adding 28 part
 * rows under that key; removal deletes by the same key. The two DefaultRows lists are plain data
 * that insertDefaults turns into one INSERT per row number through insertRow. The tblanl_erlaubnis
 * row is built separately between the two lists, since its ErlaubnisNr is derived from the new
 * AnlID. Table and column names come from the literals here, while values travel as parameters.
 */
#include "PlantCreation.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace k4::store {

namespace {

using Value = std::pair<const char*, QVariant>;

// The default rows of one part table of a new plant, in insert order.
struct DefaultRows {
    // Table and column names are read with fromLatin1 and quoted, so they must match the
    // database's spelling including case.
    const char* table;
    const char* numberColumn; // nullptr: one row
    int rows;
    std::vector<Value> values;
    // A flag that is 1 in the first row and 0 in the others (chamber 1 active, stage 1 present).
    const char* firstRowFlag = nullptr;
};

// Gives 12 + 3 + 4 + 1 = 20 rows. The shafts have "Vorhanden" as a fixed 0, whereas for the stages
// it is the first-row flag, so stage 1 alone starts as present.
const std::vector<DefaultRows>& rowsBeforePermit() {
    static const std::vector<DefaultRows> rows = {
        {"tblanl_vk",
         "VKNummer",
         12,
         {{"KundenID", -1},
          {"HaeuslichTyp", 0},
          {"GewerblichTyp", 0},
          {"DefGemeindenID", 0},
          {"DefVerbaendeID", 254},
          {"Art", 0},
          {"DefAnlVKAusfuehrungenID", 0},
          {"DefAnlVKUeberlaeufeID", 0},
          {"Abscheider", 0},
          {"KundenIDVK", -1},
          {"WrtAnlVkBetreiberWrtVKID", -1}},
         "IstAktiv"},
        {"tblanl_ps", "PSNummer", 3, {{"KundenID", -1}, {"Vorhanden", 0}}},
        {"tblanl_bio",
         "BioNummer",
         4,
         {{"KundenID", -1},
          {"DefAnlTypenID", 1},
          {"BauaufsZul", 0},
          {"BioReinigungsklassen", 0},
          {"BioZusReinigungsklasse", 0}},
         "Vorhanden"},
        {"tblanl_intern", nullptr, 1, {}},
    };
    return rows;
}

// Gives 3 + 4 = 7 rows. No table here has a first-row flag, so all three further treatments start
// with "Vorhanden" 0.
const std::vector<DefaultRows>& rowsAfterPermit() {
    static const std::vector<DefaultRows> rows = {
        {"tblanl_weitgb", "WeitgbNummer", 3, {{"Verfahren", 1}, {"Reinigungsklassen", 0}, {"Vorhanden", 0}}},
        {"tblanl_pufbehaelter", nullptr, 1, {}},
        {"tblanl_prbschacht", nullptr, 1, {{"ProbeMaterial", 0}}},
        {"tblanl_einleitung", nullptr, 1, {{"EinlEinleitungIn", 0}, {"K4Grundwasser", 0}}},
        {"tblanl_eigentuemer", nullptr, 1, {}},
    };
    return rows;
}

// INSERT INTO "table" ("c1", ...) VALUES (?, ...) with the values as parameters.
void insertRow(db::Transaction& transaction, const QString& table, const std::vector<Value>& values) {
    // Columns, marks and parameters grow in the same loop, which keeps the nth mark bound to the
    // nth column.
    QStringList columns;
    QStringList marks;
    db::Params params;
    for (const auto& [column, value] : values) {
        columns << db::quoteIdentifier(QString::fromLatin1(column));
        marks << QStringLiteral("?");
        params.add(value);
    }
    db::exec(transaction,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(db::quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                      marks.join(QStringLiteral(", "))),
             params);
}

// The second tblanl_vk row of a plant, for example, gets AnlID, VKNummer 2, the eleven fixed
// values and IstAktiv 0, which makes 14 columns.
void insertDefaults(db::Transaction& transaction, const std::vector<DefaultRows>& tables, int anlId) {
    for (const DefaultRows& table : tables) {
        for (int number = 1; number <= table.rows; ++number) {
            std::vector<Value> values{{"AnlID", anlId}};
            if (table.numberColumn)
                values.emplace_back(table.numberColumn, number);
            values.insert(values.end(), table.values.begin(), table.values.end());
            // The flag column must not also stand in `values`, or the INSERT would name it twice.
            if (table.firstRowFlag)
                values.emplace_back(table.firstRowFlag, number == 1 ? 1 : 0);
            insertRow(transaction, QString::fromLatin1(table.table), values);
        }
    }
}

// "NEU" + id, or "NEU" + id + "_" when that number is taken already.
QString provisionalPermitNumber(db::Transaction& transaction, int anlId) {
    const QString number = QStringLiteral("NEU") + QString::number(anlId);
    const db::Dataset taken = db::select(
        transaction, QStringLiteral("SELECT COUNT(*) FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?"),
        {number});
    // COUNT(*) without grouping yields exactly one row, so field(0, 0) exists even when no permit
    // matches. For AnlID 57 the result is "NEU57", or "NEU57_" when that is taken.
    return taken.field(0, 0).asInteger() == 0 ? number : number + QLatin1Char('_');
}

// The plant's tables in the order of deletion; the removals of its chambers
// come before the chambers.
const char* const kDeletedBeforeRemovals[] = {
    "tblanl",     "tblanl_eigentuemer", "tblanl_einleitung", "tblanl_erlaubnis",    "tblanl_intern",
    "tblanl_kfm", "tblanl_prbschacht",  "tblanl_ps",         "tblanl_pufbehaelter",
};
const char* const kDeletedAfterRemovals[] = {"tblanl_vk", "tblanl_weitgb", "tblanl_bio"};

} // namespace

int PlantCreation::create(db::Transaction& transaction) {
    // Run as a select because RETURNING hands the new key back as a one-row result.
    const db::Dataset inserted = db::select(
        transaction,
        QStringLiteral("INSERT INTO \"tblanl\" (\"KundenID\", \"AnlagenNr\", \"VerfahrenBRAnzBehaelter\", "
                       "\"AnlageAusgelegtEW\") VALUES (?, ?, ?, ?) RETURNING \"AnlID\""),
        {-1, QStringLiteral("- manuell angelegte Anlage -"), 1, 0});
    const int anlId = inserted.field(0, 0).asInt();
    insertDefaults(transaction, rowsBeforePermit(), anlId);
    // The argument list is evaluated before the INSERT runs, so the lookup in
    // provisionalPermitNumber cannot count the row being created.
    insertRow(transaction, QStringLiteral("tblanl_erlaubnis"),
              {{"AnlID", anlId},
               {"ErlaubnisNr", provisionalPermitNumber(transaction, anlId)},
               {"DefBundeslaenderID", 9},
               {"DefUWBID", -1},
               {"AZ_UWB", QString(QLatin1String(""))},
               {"Wartungshaeufigkeit", 1},
               {"ErlGefordReinigungsklasse", 0},
               {"ErlZusReinigungsklasse", 0}});
    insertDefaults(transaction, rowsAfterPermit(), anlId);
    return anlId;
}

// An AnlID that no row has simply matches nothing; the row counts are not looked at. The
// maintenance tables are not touched here.
void PlantCreation::remove(db::Transaction& transaction, int anlId) {
    auto deleteRows = [&](const char* table) {
        db::exec(transaction,
                 QStringLiteral("DELETE FROM %1 WHERE \"AnlID\" = ?")
                     .arg(db::quoteIdentifier(QString::fromLatin1(table))),
                 {anlId});
    };
    for (const char* table : kDeletedBeforeRemovals)
        deleteRows(table);
    // The removals are found only through the AnlVKID of the plant's chambers. Once the tblanl_vk
    // rows were gone, the subquery would be empty and the removals would stay behind.
    db::exec(transaction,
             QStringLiteral("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" IN "
                            "(SELECT \"AnlVKID\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ?)"),
             {anlId});
    for (const char* table : kDeletedAfterRemovals)
        deleteRows(table);
}

} // namespace k4::store
