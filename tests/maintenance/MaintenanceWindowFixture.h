#pragma once

// The surroundings the maintenance window tests share: a copy of the demo
// database, the scripted services and a shown main window with the plant and
// maintenance windows registered and its shared connection open.

#include "maintenance/uFormWartungen.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "plants/uFormAnlagen.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "store/MaintenanceWriteStore.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace k4::test {

// "table/key/column" → value ("<NULL>" for NULL) of every row of a maintenance
// in the eight tables it is saved into.
using MaintenanceDump = std::map<QString, QString>;

inline MaintenanceDump dumpMaintenance(db::Connection& admin, int wrtId) {
    MaintenanceDump dump;
    db::Transaction transaction(admin, db::TransactionOptions::forReading());
    for (const QString& table : store::MaintenanceWriteStore::tables()) {
        const QString key = store::MaintenanceWriteStore::keyColumn(table);
        const db::Dataset rows = db::select(
            transaction,
            QStringLiteral("SELECT * FROM \"%1\" WHERE \"WrtID\" = ? ORDER BY \"%2\"").arg(table, key),
            {wrtId});
        for (int row = 0; row < rows.rowCount(); ++row)
            for (int column = 0; column < rows.columnCount(); ++column) {
                const db::Field field = rows.field(row, column);
                dump[table + "/" + rows.field(row, key).asString() + "/" + rows.columns()[column].name] =
                    field.isNull() ? QStringLiteral("<NULL>") : field.asString();
            }
    }
    transaction.commit();
    return dump;
}

inline std::string differences(const MaintenanceDump& before, const MaintenanceDump& after) {
    std::string lines;
    for (const auto& [name, value] : after)
        if (!before.contains(name) || before.at(name) != value)
            lines += name.toStdString() + ": " +
                     (before.contains(name) ? before.at(name).toStdString() : "<none>") + " -> " +
                     value.toStdString() + "\n";
    for (const auto& [name, value] : before)
        if (!after.contains(name))
            lines += name.toStdString() + ": gone\n";
    return lines;
}

// The window with every page built, as if the user had been through them
// all: the tests reach the controls of every page by name.
inline maintenance::TfrmWartungen* withEveryPage(maintenance::TfrmWartungen* window) {
    if (window)
        window->buildAllPages();
    return window;
}

class MaintenanceWindowFixture : public ::testing::Test {
protected:
    // An address gives the workstation an identity of its own; without one it
    // has none.
    void startMainWindow(const QString& address = {}) {
        database.activate();
        if (!address.isEmpty())
            services->address = address;
        main = std::make_unique<core::TfrmMain>();
        plants::RegisterPlantWindows(*main);
        main->RegisterChildWindow(core::ChildWindow::Wartungen, &maintenance::CreateMaintenanceWindow);
        main->show();
        core::dbMain().connect(core::DatabaseConnectParams());
    }

    TestDatabase database{TestDatabase::Content::Demo};
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
    ScopedScriptedServices services;
    std::unique_ptr<core::TfrmMain> main;
};

} // namespace k4::test
