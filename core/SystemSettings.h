#pragma once

// The database-wide settings of "tblsys_ini" that the windows show and change.

#include <QString>

namespace k4::db {
class Transaction;
}

namespace k4::core {

// The backup reminder, row 'SaveAlert' found by its key alone in any section:
// on when the first such row holds "1".
bool BackupReminderOn();

// Writes 1 or 0 into every row of the key within the caller's transaction;
// false when the statement failed (it then changed nothing).
bool SetBackupReminder(k4::db::Transaction& transaction, bool on);

// A value by section and key, read on a short connection of its own (a single
// blank when there is none).
QString SystemIniValue(const QString& section, const QString& key);

} // namespace k4::core
