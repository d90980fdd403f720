#include "MaintenanceLoadStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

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

RowValues firstRowOf(db::Transaction& transaction, const char* table, const char* keyColumn,
                     const QVariant& key, std::initializer_list<const char*> columns = {}) {
    std::vector<RowValues> rows = rowsOf(transaction, table, keyColumn, key, columns);
    return rows.empty() ? RowValues() : std::move(rows.front());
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
    record.plant = firstRowOf(transaction, "tblanl", "AnlID", anlId, {"AnlID", "KundenID"});
    record.plantStages = rowsOf(transaction, "tblanl_bio", "AnlID", anlId,
                                {"AnlID", "BioNummer", "DefAnlTypenID", "SchlammKompost"});
    const QVariant kundenId = record.plant.value(QStringLiteral("KundenID"));
    if (!kundenId.isNull())
        record.customer =
            firstRowOf(transaction, "tblkunden", "KundenID", kundenId, {"KundenID", "IPAdresse"});
    record.maintenance = firstRowOf(transaction, "tblwrt", "WrtID", wrtId);
    record.staff = rowsOf(transaction, "tblpersonal", nullptr, {});
    record.stages = rowsOf(transaction, "tblwrt_bio", "WrtID", wrtId);
    record.plantTreatments =
        rowsOf(transaction, "tblanl_weitgb", "AnlID", anlId, {"AnlID", "WeitgbNummer", "Verfahren"});
    record.treatments = rowsOf(transaction, "tblwrt_weitgb", "WrtID", wrtId);
    record.otherChecks = firstRowOf(transaction, "tblwrt_sonst", "WrtID", wrtId);
    record.sample = firstRowOf(transaction, "tblwrt_probe", "WrtID", wrtId);
    record.pumpShafts = rowsOf(transaction, "tblanl_ps", "AnlID", anlId, {"AnlID", "PSNummer", "Vorhanden"});
    record.bufferTank =
        firstRowOf(transaction, "tblanl_pufbehaelter", "AnlID", anlId, {"AnlID", "PBVorhanden"});
    record.discharge = firstRowOf(transaction, "tblanl_einleitung", "AnlID", anlId,
                                  {"AnlID", "EinlEinleitungIn", "K4Grundwasser"});
    record.operatorSnapshot = firstRowOf(transaction, "tblwrt_anl_betreiber", "WrtID", wrtId);
    record.firm = firstRowOf(transaction, "tblwrt_firmen", "WrtID", wrtId);
    record.chambers = rowsOf(transaction, "tblwrt_vk", "WrtID", wrtId);
    record.plantChambers = rowsOf(transaction, "tblanl_vk", "AnlID", anlId,
                                  {"AnlID", "AnlVKID", "VKNummer", "Bezeichnung", "Abscheider", "Groesse_VK1",
                                   "Groesse_VK2", "Groesse_VK3", "Groesse_VK4"});
    for (const RowValues& stage : record.plantStages) {
        const QVariant typeId = stage.value(QStringLiteral("DefAnlTypenID"));
        if (typeId.isNull() || record.processTypes.count(typeId.toLongLong()))
            continue;
        const RowValues type = firstRowOf(transaction, "tbldef_anl_typen", "DefAnlTypenID", typeId);
        if (!type.isEmpty())
            record.processTypes.emplace(typeId.toLongLong(), type);
    }
    return record;
}

} // namespace k4::store
