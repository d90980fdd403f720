#pragma once

// What the import window reads and writes beside the records it imports: the
// connections of the main programs, the import lock row and the repair of old
// association codes in the chamber rows. The caller owns the transaction.

#include <map>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// The connections of the main programs (user APPLICATION) to this database.
// The monitoring tables show every connection only to the administrator.
int CountApplicationConnections(db::Transaction& transaction);

// Sets the import lock row ('SynBlocking') to 1 or 0.
void SetImportLock(db::Transaction& transaction, bool locked);

// Replaces the association of every chamber row whose association is not one
// of its plant's state (by the permit row) and is an old code of the map by the
// code's new id; every other association stays. The number of rows changed.
int ReplaceOldAssociationCodes(db::Transaction& transaction, const std::map<int, int>& codeMap);

} // namespace k4::store
