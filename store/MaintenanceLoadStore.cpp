#include "MaintenanceLoadStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

#include <vector>

namespace k4::store {

namespace {

// Every row of `table` whose `keyColumn` equals `key`; no key selects all rows.
// `columns` names the columns read (none: every column).
std::vector<RowValues> rowsOf(db::Transaction& transaction, const char* table, const char* keyColumn,
                              const QVariant& key, std::initializer_list<const char*> columns = {}) {
    QStringList selected;
    for (const char* column : columns)
        selected << db::quoteIdentifier(QString::fromLatin1(column));
    QString sql = QStringLiteral("SELECT %1 FROM %2")
                      .arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(QStringLiteral(", ")),
                           db::quoteIdentifier(QString::fromLatin1(table)));
    db::Params params;
    if (keyColumn) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(db::quoteIdentifier(QString::fromLatin1(keyColumn)));
        params = db::Params{key};
    }
    return rowValuesOf(db::select(transaction, sql, params));
}

// A table read for its single row: `columns` names the columns read (none:
// every column), `keyColumn` the column that joins it, which a row never
// leaves NULL.
struct SingleRow {
    const char* table;
    const char* keyColumn;
    std::vector<const char*> columns;
    RowValues* into;
};

// The single rows of several tables in one statement (each statement saved
// is a prepare and a fetch less): the first table's row by `key` in its key
// column, each further table's row joined on its key column to the same
// column of the first. A table without a row gives an empty row.
void readSingleRows(db::Transaction& transaction, const QVariant& key, const std::vector<SingleRow>& tables) {
    QStringList selected;
    QString from;
    for (std::size_t index = 0; index < tables.size(); ++index) {
        const SingleRow& table = tables[index];
        const QString alias = QStringLiteral("t%1").arg(index);
        const QString name = db::quoteIdentifier(QString::fromLatin1(table.table));
        const QString keyColumn = db::quoteIdentifier(QString::fromLatin1(table.keyColumn));
        if (table.columns.empty())
            selected << alias + QStringLiteral(".*");
        for (const char* column : table.columns)
            selected << alias + QLatin1Char('.') + db::quoteIdentifier(QString::fromLatin1(column));
        from += index == 0 ? name + QLatin1Char(' ') + alias
                           : QStringLiteral(" LEFT JOIN %1 %2 ON %2.%3 = t0.%3").arg(name, alias, keyColumn);
    }
    const db::Dataset data =
        db::select(transaction,
                   QStringLiteral("SELECT %1 FROM %2 WHERE t0.%3 = ?")
                       .arg(selected.join(QStringLiteral(", ")), from,
                            db::quoteIdentifier(QString::fromLatin1(tables.front().keyColumn))),
                   {key});
    for (const SingleRow& table : tables) {
        RowValues row;
        for (int column = 0; data.rowCount() > 0 && column < data.columnCount(); ++column)
            if (data.columns()[column].relation == QLatin1String(table.table))
                row.insert(data.columns()[column].name, data.field(0, column).typedValue());
        const bool present = !row.value(QString::fromLatin1(table.keyColumn)).isNull();
        *table.into = present ? std::move(row) : RowValues();
    }
}

} // namespace

RowValues MaintenanceLoadRecord::numbered(const std::vector<RowValues>& rows, const QString& column,
                                          qint64 number) {
    for (const RowValues& row : rows) {
        const QVariant value = row.value(column);
        if (!value.isNull() && value.toLongLong() == number)
            return row;
    }
    return {};
}

RowValues MaintenanceLoadRecord::processType(const QVariant& typeId) const {
    if (typeId.isNull())
        return {};
    bool isNumber = false;
    const qint64 id = typeId.toLongLong(&isNumber);
    if (!isNumber)
        return {};
    const auto found = processTypes.find(id);
    return found == processTypes.end() ? RowValues() : found->second;
}

MaintenanceLoadRecord MaintenanceLoadStore::load(db::Transaction& transaction, int anlId, int wrtId) {
    // Of the plant's and the customer's rows only the columns the window uses:
    // their remarks are blobs, each of which would cost the load round trips.
    MaintenanceLoadRecord record;
    readSingleRows(
        transaction, anlId,
        {{"tblanl", "AnlID", {"AnlID", "KundenID"}, &record.plant},
         {"tblkunden", "KundenID", {"KundenID", "IPAdresse"}, &record.customer},
         {"tblanl_pufbehaelter", "AnlID", {"AnlID", "PBVorhanden"}, &record.bufferTank},
         {"tblanl_einleitung", "AnlID", {"AnlID", "EinlEinleitungIn", "K4Grundwasser"}, &record.discharge}});
    record.plantStages = rowsOf(transaction, "tblanl_bio", "AnlID", anlId,
                                {"AnlID", "BioNummer", "DefAnlTypenID", "SchlammKompost"});
    readSingleRows(transaction, wrtId,
                   {{"tblwrt", "WrtID", {}, &record.maintenance},
                    {"tblwrt_sonst", "WrtID", {}, &record.otherChecks},
                    {"tblwrt_probe", "WrtID", {}, &record.sample},
                    {"tblwrt_anl_betreiber", "WrtID", {}, &record.operatorSnapshot},
                    {"tblwrt_firmen", "WrtID", {}, &record.firm}});
    record.staff = rowsOf(transaction, "tblpersonal", nullptr, {});
    record.stages = rowsOf(transaction, "tblwrt_bio", "WrtID", wrtId);
    record.plantTreatments =
        rowsOf(transaction, "tblanl_weitgb", "AnlID", anlId, {"AnlID", "WeitgbNummer", "Verfahren"});
    record.treatments = rowsOf(transaction, "tblwrt_weitgb", "WrtID", wrtId);
    record.pumpShafts = rowsOf(transaction, "tblanl_ps", "AnlID", anlId, {"AnlID", "PSNummer", "Vorhanden"});
    record.chambers = rowsOf(transaction, "tblwrt_vk", "WrtID", wrtId);
    record.plantChambers = rowsOf(transaction, "tblanl_vk", "AnlID", anlId,
                                  {"AnlID", "AnlVKID", "VKNummer", "Bezeichnung", "Abscheider", "Groesse_VK1",
                                   "Groesse_VK2", "Groesse_VK3", "Groesse_VK4"});
    // The process types the plant's stages name, in one statement.
    const db::Dataset types =
        db::select(transaction,
                   QStringLiteral("SELECT * FROM \"tbldef_anl_typen\" WHERE \"DefAnlTypenID\" IN "
                                  "(SELECT \"DefAnlTypenID\" FROM \"tblanl_bio\" WHERE \"AnlID\" = ?)"),
                   {anlId});
    for (RowValues& type : rowValuesOf(types))
        record.processTypes.emplace(type.value(QStringLiteral("DefAnlTypenID")).toLongLong(),
                                    std::move(type));
    return record;
}

} // namespace k4::store
