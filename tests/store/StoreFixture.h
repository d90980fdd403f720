#pragma once

// Shared by the store and plant tests: the demo data on a test database and a
// dump of every plant table.

#include "store/PlantStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace k4::test {
class TestDatabase;
}

// Loads the demo data set into the test database.
void loadDemoData(const k4::test::TestDatabase& database);

// The AnlID of the plant whose permit number comes first in the chooser.
int firstPlant(k4::db::Connection& admin);
int plantByPermit(k4::db::Connection& admin, const QString& permit);

// "table/row key/column" → value ("<NULL>" for NULL) of every row of the plant
// in every plant table, the chambers, their removals and the maintenances'
// stage rows.
QMap<QString, QString> dumpPlant(k4::db::Connection& admin, int anlId);

// The entries that differ, one line each; empty when the dumps are equal.
std::string differences(const QMap<QString, QString>& before, const QMap<QString, QString>& after);
#define EXPECT_SAME_ROWS(before, after) EXPECT_EQ(differences((before), (after)), std::string())

// Runs one statement as the administrator and fails the test when it fails.
void run(k4::db::Connection& admin, const QString& sql, const k4::db::Params& params = {});
using k4::test::valueOf;

// A test on the demo data that loads plants through the store.
class PlantStoreTest : public ::testing::Test {
protected:
    void SetUp() override { loadDemoData(database); }

    k4::store::PlantRecord load(int anlId) {
        k4::db::Transaction transaction(*admin);
        return k4::store::PlantStore::load(transaction, anlId);
    }

    k4::test::TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
};
