#pragma once

// Shared by the plant tests: the demo data on a test database, a plant filled
// in every column the plant window edits, and a dump of every plant table.

#include "platform/db/Connection.h"

#include "support/TestDatabase.h"

#include <QMap>
#include <QString>

#include <string>

namespace k4::test {
class TestDatabase;
}

// Loads the demo data set into the test database.
void loadDemoData(const k4::test::TestDatabase& database);

// The AnlID of the plant whose permit number comes first in the chooser.
int firstPlant(k4::db::Connection& admin);
int plantByPermit(k4::db::Connection& admin, const QString& permit);

// Gives every column that the plant window edits a value of its own, one that
// its field can show and give back unchanged (non-ASCII text, decimals with the
// field's places, the last entry of every list, the two-yearly frequency of
// state 13), and keeps the maintenances' presence flags in step with the stages.
void fillEveryColumn(k4::db::Connection& admin, int anlId);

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
