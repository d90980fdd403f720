#include "MaintenanceWriteStore.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

const QString kGone = QStringLiteral(
    "Die Wartung ist nicht mehr in der Datenbank vorhanden; sie wurde wohl an einem anderen Arbeitsplatz "
    "gelöscht.");

} // namespace

MaintenanceGoneError::MaintenanceGoneError()
    : std::runtime_error(kGone.toStdString())
    , m_message(kGone) {
}

MaintenanceWriteStore::MaintenanceWriteStore(db::Transaction& transaction)
    : m_transaction(transaction) {
}

MaintenanceWriteStore::~MaintenanceWriteStore() = default;

const QStringList& MaintenanceWriteStore::tables() {
    static const QStringList names =
        columnNames({"tblwrt", "tblwrt_bio", "tblwrt_weitgb", "tblwrt_sonst", "tblwrt_probe",
                     "tblwrt_anl_betreiber", "tblwrt_firmen", "tblwrt_vk"});
    return names;
}

QString MaintenanceWriteStore::keyColumn(const QString& table) {
    if (table == QLatin1String("tblwrt_vk"))
        return QStringLiteral("WrtVKID");
    if (table == QLatin1String("tblwrt_bio"))
        return QStringLiteral("WrtBioID");
    if (table == QLatin1String("tblwrt_weitgb"))
        return QStringLiteral("WrtWeitgbID");
    return QStringLiteral("WrtID");
}

qint64 MaintenanceWriteStore::updateRow(const QString& table, const QVariant& key, const QStringList& columns,
                                        const RowValues& values) {
    QStringList assignments;
    db::Params params;
    for (const QString& column : columns) {
        const auto found = values.constFind(column);
        if (found == values.constEnd())
            continue;
        assignments << db::quoteIdentifier(column) + QStringLiteral(" = ?");
        params.add(*found);
    }
    if (assignments.isEmpty())
        return 0;
    params.add(key);
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(db::quoteIdentifier(table), assignments.join(QStringLiteral(", ")),
                                 db::quoteIdentifier(keyColumn(table)));
    std::unique_ptr<db::Query>& query = m_prepared[sql];
    if (!query)
        query = std::make_unique<db::Query>(m_transaction, sql);
    query->run(params);
    return query->rowsAffected();
}

QStringList MaintenanceWriteStore::checklistColumns(const ChecklistFamilyRecord& family) {
    QStringList columns;
    for (const TChecklistItemRecord& item : family.Items)
        for (const TChecklistOptionRecord& option : item.Options)
            columns << item.columnName(option);
    return columns;
}

qint64 MaintenanceWriteStore::updateChecklist(const ChecklistFamilyRecord& family, const QVariant& key,
                                              const RowValues& values) {
    const QStringList columns = checklistColumns(family);
    for (const QString& column : columns)
        if (!values.contains(column))
            throw db::UsageError("checklist values without the column " + column.toStdString());
    return updateRow(family.TableName, key, columns, values);
}

void MaintenanceWriteStore::updateMaintenance(int wrtId, const QStringList& columns,
                                              const RowValues& values) {
    if (updateRow(QStringLiteral("tblwrt"), wrtId, columns, values) == 0)
        throw MaintenanceGoneError();
}

} // namespace k4::store
