#pragma once

// The system tables every program consults: the settings values of
// "tblsys_ini", the import lock row 'SynBlocking' of "tblsys_status" and the
// attachments the server lists in MON$ATTACHMENTS. Values travel typed; the
// caller owns the transaction and decides about commit and rollback. Failures
// throw DbError.

#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// An attachment from another computer as the server reports it.
struct RemoteAttachment {
    QString address; // MON$REMOTE_ADDRESS as given (it may carry a port or an IPv6 prefix)
    QString osUser;  // MON$REMOTE_OS_USER; empty when the server does not tell
};

class SystemStore {
public:
    // ---- "tblsys_ini" --------------------------------------------------------
    // The value of a section's key; none when the row is missing or its value is NULL.
    static std::optional<QString> iniValue(k4::db::Transaction& transaction, const QString& section,
                                           const QString& key);
    // The value of the first row with that key in any section; none as above.
    static std::optional<QString> iniValueOfKey(k4::db::Transaction& transaction, const QString& key);
    // Changes an existing value; a missing row stays missing. The rows changed.
    static int setIniValue(k4::db::Transaction& transaction, const QString& section, const QString& key,
                           const QString& value);
    // Changes the value of every row with that key, whatever its section. The rows changed.
    static int setIniValueOfKey(k4::db::Transaction& transaction, const QString& key, const QString& value);

    // ---- The import lock ('SynBlocking') ---------------------------------------
    // Whether it is set (stored 1); none when its row is missing.
    static std::optional<bool> importLocked(k4::db::Transaction& transaction);
    // Stores 1 or 0.
    static void setImportLock(k4::db::Transaction& transaction, bool locked);
    static void clearImportLock(k4::db::Transaction& transaction) { setImportLock(transaction, false); }

    // ---- MON$ATTACHMENTS ----------------------------------------------------
    // The user attachments of the main programs (user APPLICATION). The
    // monitoring tables show every attachment only to the administrator; the
    // application account sees its own.
    static int applicationAttachmentCount(k4::db::Transaction& transaction);
    // The user attachments besides the caller's own.
    static int otherAttachmentCount(k4::db::Transaction& transaction);
    // The attachments that come from a remote address.
    static std::vector<RemoteAttachment> remoteAttachments(k4::db::Transaction& transaction);
};

} // namespace k4::store
