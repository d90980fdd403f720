#pragma once

#include "core/uMain.h"
#include "plants/uFormAnlagen.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

// The plant window's surroundings in a test: a main window with the plant
// window registered, the shared connection open on a fresh test database, and
// this workstation's address "192.0.2.10".
class PlantWindowFixture : public ::testing::Test {
protected:
    explicit PlantWindowFixture(
        k4::test::TestDatabase::Content content = k4::test::TestDatabase::Content::Demo);

    void SetUp() override;
    void TearDown() override;

    // Opens the window as the main window's plant command does.
    k4::plants::TfrmAnlagen& open();
    // Opens the window on a plant, as another window does through the main window.
    k4::plants::TfrmAnlagen& open(int anlId);

    k4::test::TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    k4::test::ScopedScriptedServices services;
    std::unique_ptr<k4::core::TfrmMain> main;
    QPointer<k4::plants::TfrmAnlagen> window;
};
