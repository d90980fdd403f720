#pragma once

// What the import writes beside the records it imports: the repair of old
// association codes in the chamber rows. The import lock and the count of the
// main programs' connections are SystemStore's. The caller owns the transaction.

#include <map>

namespace k4::db {
class Transaction;
}

namespace k4::store {

class ImportStore {
public:
    // Replaces the association of every chamber row whose association is not
    // one of its plant's state (by the permit row) and is an old code of the map
    // by the code's new id; every other association stays. The number of rows changed.
    static int replaceOldAssociationCodes(db::Transaction& transaction, const std::map<int, int>& codeMap);
};

} // namespace k4::store
