/*
 * Reads and writes settings rows through SystemStore. BackupReminderOn uses its own read-only
 * transaction on the main connection, SetBackupReminder joins the caller's, and SystemIniValue
 * works on a separate connection.
 */
#include "SystemSettings.h"

#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Transaction.h"
#include "store/SystemStore.h"

namespace k4::core {

using k4::store::SystemStore;

namespace {

const QString kSaveAlert = QStringLiteral("SaveAlert");

} // namespace

bool BackupReminderOn() {
    k4::db::Transaction transaction(dbMain(), {.readOnly = true});
    const std::optional<QString> value = SystemStore::iniValueOfKey(transaction, kSaveAlert);
    transaction.commit();
    // A missing row is an empty optional, which never equals 1, so the reminder counts as off.
    return value == QLatin1String("1");
}

bool SetBackupReminder(k4::db::Transaction& transaction, bool on) {
    try {
        SystemStore::setIniValueOfKey(transaction, kSaveAlert,
                                      on ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    } catch (const k4::db::DbError& error) {
        // The error ends here as false; commit or rollback stays with the caller.
        k4::db::logDbError(error);
        return false;
    }
}

QString SystemIniValue(const QString& section, const QString& key) {
    QString value;
    OnOwnConnection([&](k4::db::Transaction& transaction) {
        value = SystemStore::iniValue(transaction, section, key).value_or(QString());
    });
    return value.isEmpty() ? QStringLiteral(" ") : value;
}

} // namespace k4::core
