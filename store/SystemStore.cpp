#include "SystemStore.h"

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

const QString kImportLockRow = QStringLiteral("SynBlocking");
const QString kApplicationUser = QStringLiteral("APPLICATION");

std::optional<QString> firstText(const db::Dataset& rows) {
    return rows.isEmpty() ? std::nullopt : rows.field(0, 0).text();
}

} // namespace

std::optional<QString> SystemStore::iniValue(db::Transaction& transaction, const QString& section,
                                             const QString& key) {
    return firstText(db::select(transaction,
                                QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" "
                                               "WHERE \"Section\" = ? AND \"SectionKey\" = ?"),
                                {section, key}));
}

std::optional<QString> SystemStore::iniValueOfKey(db::Transaction& transaction, const QString& key) {
    return firstText(db::select(
        transaction, QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?"),
        {key}));
}

int SystemStore::setIniValue(db::Transaction& transaction, const QString& section, const QString& key,
                             const QString& value) {
    return static_cast<int>(db::exec(transaction,
                                     QStringLiteral("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? "
                                                    "WHERE \"Section\" = ? AND \"SectionKey\" = ?"),
                                     {value, section, key}));
}

int SystemStore::setIniValueOfKey(db::Transaction& transaction, const QString& key, const QString& value) {
    return static_cast<int>(
        db::exec(transaction,
                 QStringLiteral("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? WHERE \"SectionKey\" = ?"),
                 {value, key}));
}

std::optional<bool> SystemStore::importLocked(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral("SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?"),
        {kImportLockRow});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.field(0, 0).integer().value_or(0) == 1;
}

void SystemStore::setImportLock(db::Transaction& transaction, bool locked) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = ? WHERE \"Beschreibung\" = ?"),
             {locked ? 1 : 0, kImportLockRow});
}

int SystemStore::applicationAttachmentCount(db::Transaction& transaction) {
    return static_cast<int>(
        db::select(
            transaction,
            QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = ? AND MON$SYSTEM_FLAG = 0"),
            {kApplicationUser})
            .field(0, 0)
            .asInteger());
}

int SystemStore::otherAttachmentCount(db::Transaction& transaction) {
    return static_cast<int>(
        db::select(transaction,
                   QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                  "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
            .field(0, 0)
            .asInteger());
}

std::vector<RemoteAttachment> SystemStore::remoteAttachments(db::Transaction& transaction) {
    const db::Dataset rows =
        db::select(transaction, QStringLiteral("SELECT MON$REMOTE_ADDRESS, MON$REMOTE_OS_USER "
                                               "FROM MON$ATTACHMENTS WHERE MON$REMOTE_ADDRESS IS NOT NULL"));
    std::vector<RemoteAttachment> attachments;
    attachments.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        attachments.push_back(
            {rows.field(row, 0).text().value_or(QString()), rows.field(row, 1).text().value_or(QString())});
    return attachments;
}

} // namespace k4::store
