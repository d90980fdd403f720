/*
 * Reads and writes single values of the table "tblsys_ini". The backup reminder is found by its
 * key alone, while other values need section and key together. Reading the reminder opens a
 * transaction of its own; writing it runs in the caller's transaction, so the caller must commit.
 */
#include "uSystemSettings.h"

#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::core {

namespace {

const QString kSaveAlert = QStringLiteral("SaveAlert");

} // namespace

bool BackupReminderOn() {
    k4::db::Transaction transaction(dbMain(), {.readOnly = true});
    const k4::db::Dataset rows = k4::db::select(
        transaction, QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?"),
        {kSaveAlert});
    transaction.commit();
    // No row counts as off, and so does a stored value other than "1".
    return !rows.isEmpty() && rows.field(0, 0).asString() == QLatin1String("1");
}

bool SetBackupReminder(k4::db::Transaction& transaction, bool on) {
    try {
        k4::db::exec(
            transaction,
            QStringLiteral("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? WHERE \"SectionKey\" = ?"),
            {on ? QStringLiteral("1") : QStringLiteral("0"), kSaveAlert});
        // True means that no DbError was raised; the number of changed rows is not looked at.
        return true;
    } catch (const k4::db::DbError& error) {
        k4::db::logDbError(error);
        return false;
    }
}

QString SystemIniValue(const QString& section, const QString& key) {
    return QueryValue(
        QStringLiteral(
            "SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"Section\" = ? AND \"SectionKey\" = ?"),
        {section, key});
}

} // namespace k4::core
