#pragma once

#include "core/CoreWindowRegistration.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// A test database, the main window with the core's windows and commands
// registered, and the shared connection.
class CoreWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        main = std::make_unique<k4::core::TfrmMain>();
        k4::core::RegisterCoreWindows(*main);
        main->show();
        k4::core::dbMain().connect(k4::core::DatabaseConnectParams());
    }
    void TearDown() override {
        main.reset();
        flushDeletes();
        k4::core::dbMain().disconnect();
    }
    // Frees the windows closed so far.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    k4::test::TestDatabase database;
    std::unique_ptr<k4::core::TfrmMain> main;
    k4::test::ScopedScriptedServices services;
};
