#pragma once

// What the import window reads and writes beside the records it imports: the
// import lock row with its holder and the repair of old association codes in
// the chamber rows (the count of the main programs' connections is
// SystemStore's). The caller owns the transaction.

#include <QString>

#include <map>
#include <optional>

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

// The lock row ('SynBlocking'): whether it is set and by whom; nothing when the row is missing.
struct ImportLockState {
    bool locked = false;
    ImportLockHolder holder;
};
std::optional<ImportLockState> ReadImportLock(db::Transaction& transaction);

// The attachment the transaction runs on.
qint64 CurrentAttachment(db::Transaction& transaction);
// Whether an attachment of that id is still connected to the database. The
// monitoring tables show every attachment only to the administrator.
bool AttachmentExists(db::Transaction& transaction, qint64 attachment);

// Sets the import lock row to 1 with its holder.
void SetImportLock(db::Transaction& transaction, const ImportLockHolder& holder);
// Sets the import lock row back to 0.
void ClearImportLock(db::Transaction& transaction);
// Hands the lock to a new holder only while the old one still has it (the
// import's connection was attached again); true when it did.
bool RenewImportLock(db::Transaction& transaction, const ImportLockHolder& from, const ImportLockHolder& to);
// Clears the lock only while that holder still has it; true when it did.
bool ClearImportLockOf(db::Transaction& transaction, const ImportLockHolder& holder);

// Replaces the association of every chamber row whose association is not one
// of its plant's state (by the permit row) and is an old code of the map by the
// code's new id; every other association stays. The number of rows changed.
int ReplaceOldAssociationCodes(db::Transaction& transaction, const std::map<int, int>& codeMap);

} // namespace k4::store
