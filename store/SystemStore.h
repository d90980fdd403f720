#pragma once

// The system tables every program consults: the settings values of
// "tblsys_ini", the import lock row 'SynBlocking' of "tblsys_status" and the
// attachments the server lists in MON$ATTACHMENTS. Values travel typed; the
// caller owns the transaction and decides about commit and rollback. Failures
// throw DbError.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// Who holds the import lock: the workstation and user of the import window
// and the attachment of its connection, which ends with the window's program.
struct ImportLockHolder {
    qint64 attachment = 0; // 0: unknown (a lock of an older version)
    QString workstation;
    QString user;

    // "Arbeitsplatz arbeitsplatz-1, Benutzer meier" for the messages.
    QString describe() const;
};

// The lock row ('SynBlocking'): whether it is set and by whom.
struct ImportLockState {
    bool locked = false;
    ImportLockHolder holder;
};

// An attachment besides the caller's own, as the update tool names it.
struct OtherAttachment {
    QString user;    // MON$USER without trailing blanks
    QString address; // the remote address without its port; empty for a local attachment
    QDateTime since; // MON$TIMESTAMP
};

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
    // Whether it is set (stored 1) and its holder; none when its row is missing.
    static std::optional<ImportLockState> importLock(k4::db::Transaction& transaction);
    // Stores 1 with the holder.
    static void setImportLock(k4::db::Transaction& transaction, const ImportLockHolder& holder);
    // Stores 0 and no holder.
    static void clearImportLock(k4::db::Transaction& transaction);
    // Hands the lock to a new holder only while the old one still has it (the
    // import's connection was attached again); true when it did.
    static bool renewImportLock(k4::db::Transaction& transaction, const ImportLockHolder& from,
                                const ImportLockHolder& to);
    // Clears the lock only while that holder still has it; true when it did.
    static bool clearImportLockOf(k4::db::Transaction& transaction, const ImportLockHolder& holder);

    // ---- MON$ATTACHMENTS ----------------------------------------------------
    // The user attachments of the main programs (user APPLICATION). The
    // monitoring tables show every attachment only to the administrator; the
    // application account sees its own.
    static int applicationAttachmentCount(k4::db::Transaction& transaction);
    // The user attachments besides the caller's own, oldest first.
    static std::vector<OtherAttachment> otherAttachments(k4::db::Transaction& transaction);
    // The attachment the transaction runs on.
    static qint64 currentAttachment(k4::db::Transaction& transaction);
    // Whether an attachment of that id is still connected to the database.
    static bool attachmentExists(k4::db::Transaction& transaction, qint64 attachment);
    // The attachments that come from a remote address.
    static std::vector<RemoteAttachment> remoteAttachments(k4::db::Transaction& transaction);
};

} // namespace k4::store
