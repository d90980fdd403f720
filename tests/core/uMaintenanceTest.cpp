/*
 * Checks how the address of the update page is put together and that the update check opens it
 * through the scripted services, which record the address. The help server is read anew at each
 * check, so a setting saved between two checks counts for the second.
 */
#include "core/uMaintenance.h"
#include "core/uConfig.h"

#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::core;

TEST(UpdateCheck, UrlEncodingOfTheWorkstationsCodePage) {
    // Each character becomes one byte of the code page: ü gives %FC and ß gives %DF, where UTF-8
    // would need two bytes each. Full stop, hyphen and underscore stay as they are.
    const std::tuple<QString, bool, QString> cases[] = {
        {"4.0.49.1", false, "4.0.49.1"},
        {"-1", false, "-1"},
        {"a b", false, "a%20b"},
        {"a b", true, "a+b"},
        {QString::fromUtf8("Grü_ß~/&"), false, "Gr%FC_%DF%7E%2F%26"},
        {"", false, ""},
    };
    for (const auto& [text, blankAsPlus, encoded] : cases)
        EXPECT_EQ(UrlEncode(text, blankAsPlus), encoded) << text.toStdString();
}

TEST(UpdateCheck, AddressCarriesProductCodeAndVersion) {
    EXPECT_EQ(TMaintenance::UpdateCheckAddress("https://hilfe.example", "4.0.49.1"),
              "https://hilfe.example/version/check.php?a1=klarion&v1=4.0.49.1");
}

TEST(UpdateCheck, OpensTheInstallationsHelpServerWithTheRunningVersion) {
    k4::test::TestDatabase database;
    database.activate();
    k4::test::ScopedScriptedServices services;

    TMaintenance().CheckForUpdates();
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_EQ(services->shellOpened[0],
              "https://www.klarion.de/version/check.php?a1=klarion&v1=" + FileVersionText());

    k4::sys::IniFile settings(k4::sys::InstallationSettings::filePath());
    settings.load();
    // The stored address ends in a slash, yet the opened one has a single slash before "version".
    settings.setValue("WebLinks", "HelpServer", "https://updates.example.org/");
    ASSERT_TRUE(settings.save());
    TMaintenance().CheckForUpdates();
    ASSERT_EQ(services->shellOpened.size(), 2u);
    EXPECT_TRUE(
        services->shellOpened[1].startsWith("https://updates.example.org/version/check.php?a1=klarion&v1="));
}
