#pragma once

// Creating a plant with every default row of its part tables, and deleting a
// plant with all its rows, within the caller's transaction: all rows or none.

namespace k4::db {
class Transaction;
}

namespace k4::store {

// Inserts the rows of a new plant and returns its AnlID, the key that the
// insert of its tblanl row returned. Throws DbError; the caller's transaction
// then holds nothing to commit.
class PlantCreation {
public:
    static int create(k4::db::Transaction& transaction);

    // Deletes the plant's rows from every plant table and the faecal-sludge
    // removals of its chambers.
    static void remove(k4::db::Transaction& transaction, int anlId);
};

} // namespace k4::store
