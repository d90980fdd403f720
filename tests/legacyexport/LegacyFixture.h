#pragma once

#include "support/ScopedEnvironment.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace k4::test {

// A copy of the second-generation demo file that scripts/test makes with
// scripts/create-legacy-db, and a program folder of its own, where the
// legacy export keeps its work folder "export".
class LegacyFixture : public ::testing::Test {
protected:
    LegacyFixture();

    // Runs one statement on the copy through the embedded engine; fails the
    // test when the engine refuses it.
    void execute(const QString& statement);
    // The demo's exported maintenances, written by the record trees into a
    // plain transfer file (the list of the wizard, without the worker).
    QString writeTransferFile();

    QTemporaryDir dir;
    QString legacyFile;
    QString programFolder;
    std::unique_ptr<ScopedEnvironment> programDir;
};

} // namespace k4::test
