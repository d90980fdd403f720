#pragma once

// The surroundings the maintenance window tests share: a copy of the demo
// database, the scripted services and a shown main window with the plant and
// maintenance windows registered and its shared connection open.

#include "maintenance/uFormWartungen.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "plants/uFormAnlagen.h"

#include "platform/db/Connection.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace k4::test {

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
