/*
 * Checks how the configuration file is read, saved and repaired. The fixture points the program at
 * a temporary folder through an environment variable; a test then writes raw bytes to
 * ConfigurationPath(), calls the code and compares the loaded fields or the saved text.
 * TestCoordinates and TestData take no object: they work on the stored file, so a TConfiguration
 * has to be loaded after them to see what they changed.
 */
#include "core/uConfig.h"

#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// A program folder of its own for each test, with an optional ini text.
class ConfigurationFile : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KLARION4_PROGRAM_DIR", folder.path().toLocal8Bit());
        // QFile creates a missing file but not a missing folder, so this one has to exist before a
        // test writes.
        QDir().mkpath(folder.filePath("daten"));
    }
    // Left set, the variable would lead later tests in the same process to a folder that is
    // already deleted.
    void TearDown() override { qunsetenv("KLARION4_PROGRAM_DIR"); }

    void write(const QByteArray& content) {
        QFile file(ConfigurationPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString text() const {
        // Opened without text mode and decoded as Latin-1, one byte becomes one character, so line
        // ends and WIN1252 bytes can be compared exactly. A file that cannot be opened counts as
        // empty.
        QFile file(ConfigurationPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ConfigurationFile, LoadsEveryKeyAndSavesThemAllInOrderKeepingOtherLines) {
    // The lower-case section and key names must still be found. The path literal is split after
    // \xdf because a hex escape takes in the hex digits that follow it, and the "e" would become
    // part of it.
    write("; Arbeitsplatz 3\r\n[network]\r\nserverip=db-server\r\nServerPort=3051\r\n"
          "[Windows]\r\nKunden=1\r\n[Paths]\r\nImportPath=C:\\Daten\\Gr\xfc\xdf"
          "e\r\n");
    TConfiguration configuration;
    configuration.Load();
    EXPECT_EQ(configuration.ServerIP, "db-server");
    EXPECT_EQ(configuration.ServerPort, "3051");
    EXPECT_EQ(configuration.ImportPath, QString::fromUtf8("C:\\Daten\\Grüße"));
    EXPECT_EQ(configuration.Toolbar, "");
    EXPECT_EQ(configuration.ProgramVersion, "4.0.49.1");
    EXPECT_EQ(configuration.VersionComment.size(), 10); // dd.MM.yyyy

    configuration.MainX = "12";
    ASSERT_TRUE(configuration.Save());

    const QString saved = text();
    EXPECT_TRUE(saved.startsWith("; Arbeitsplatz 3\r\n"));
    EXPECT_TRUE(saved.contains("[Windows]\r\nKunden=1\r\n"));
    EXPECT_TRUE(saved.contains(QString::fromLatin1("ImportPath=C:\\Daten\\Gr\xfc\xdf"
                                                   "e\r\n"))); // still WIN1252
    const char* keysInOrder[] = {
        "Toolbar=",        "Captions=",       "Statusbar=",   "MainX=12",          "MainY=",
        "MainWidth=",      "MainHeight=",     "Maximized=",   "ReturnToPosition=", "AnlagenX=",
        "AnlagenY=",       "WartungenX=",     "WartungenY=",  "SucheX=",           "SucheY=",
        "EinstellungenX=", "EinstellungenY=", "ImportX=",     "ImportY=",          "DatensperrungX=",
        "DatensperrungY=", "AuswertungX=",    "AuswertungY=", "MDIClient=",
    };
    // A missing key gives -1, which is not greater than this start value either, so absence and
    // wrong order both fail. The line end in the search text ties a match to the start of a line.
    qsizetype position = -1;
    for (const char* key : keysInOrder) {
        const qsizetype found = saved.indexOf("\r\n" + QString::fromLatin1(key));
        EXPECT_GT(found, position) << key;
        position = std::max(position, found);
    }

    EXPECT_TRUE(saved.contains("\r\nImportStoragePath=\r\n"));

    TConfiguration again;
    again.Load();
    EXPECT_EQ(again.MainX, "12");
    EXPECT_EQ(again.ServerIP, "db-server");
}

// Out-of-range, non-numeric, empty and absent values get the default of their own key: MainX -5
// becomes 0, MainWidth 300 becomes 1000, WartungenX "abc" becomes 15. MainY 1024 is in range and
// stays; Maximized 7, ImportX 9999 and AuswertungY -1 also come through unchanged.
TEST_F(ConfigurationFile, RepairReplacesWhatIsOutOfRangeKeyByKey) {
    write("[View]\r\nToolbar=enabled\r\nCaptions=Disabled\r\nStatusbar=Disabled\r\n"
          "[Origins]\r\nMainX=-5\r\nMainY=1024\r\nMainWidth=300\r\nMainHeight=2049\r\nMaximized=7\r\n"
          "[ClientOrigins]\r\nReturnToPosition=yes\r\nAnlagenX=2049\r\nAnlagenY=500\r\nWartungenX=abc\r\n"
          "WartungenY=0\r\nSucheX=\r\nImportX=9999\r\nAuswertungY=-1\r\n"
          "[Screenshots]\r\nMDIClient=2\r\n");
    TestCoordinates();
    TestData();
    TConfiguration c;
    c.Load();
    struct Expectation {
        QString TConfiguration::*field;
        const char* value;
    };
    const Expectation expected[] = {
        {&TConfiguration::Toolbar, "Enabled"},
        {&TConfiguration::Captions, "Disabled"},
        {&TConfiguration::Statusbar, "Disabled"},
        {&TConfiguration::MainX, "0"},
        {&TConfiguration::MainY, "1024"},
        {&TConfiguration::MainWidth, "1000"},
        {&TConfiguration::MainHeight, "740"},
        {&TConfiguration::Maximized, "7"},
        {&TConfiguration::ReturnToPosition, "Enabled"},
        {&TConfiguration::AnlagenX, "10"},
        {&TConfiguration::AnlagenY, "500"},
        {&TConfiguration::WartungenX, "15"},
        {&TConfiguration::WartungenY, "0"},
        {&TConfiguration::SucheX, "25"},
        {&TConfiguration::SucheY, "25"},
        {&TConfiguration::EinstellungenX, "30"},
        {&TConfiguration::DatensperrungY, "45"},
        {&TConfiguration::ImportX, "9999"},
        {&TConfiguration::AuswertungY, "-1"},
        {&TConfiguration::MDIClient, "0"},
    };
    for (const Expectation& e : expected)
        EXPECT_EQ(c.*e.field, e.value);
}

TEST_F(ConfigurationFile, AMissingFileIsRepairedToDefaultsAndDisabledSurvives) {
    TestCoordinates();
    TestData();
    TConfiguration c;
    c.Load();
    EXPECT_EQ(c.ReturnToPosition, "Enabled");
    EXPECT_EQ(c.MainWidth, "1000");
    EXPECT_EQ(c.MainHeight, "740");
    EXPECT_EQ(c.Toolbar, "Enabled");
    EXPECT_EQ(c.MDIClient, "0");

    c.ReturnToPosition = "Disabled";
    // TestCoordinates sees the file and not this object, so the changed field has to be saved
    // first and loaded again afterwards.
    c.Save();
    TestCoordinates();
    c.Load();
    EXPECT_EQ(c.ReturnToPosition, "Disabled");
}

TEST_F(ConfigurationFile, TheUpdateToolReadsTheOlderKeysAndNeverWrites) {
    write("[Network]\r\nServerIP=10.0.0.9\r\n[Windows]\r\nRechnungen=1\r\n[ClientOrigins]\r\nStammX=17\r\n");
    UpdateConfiguration configuration;
    configuration.Load();
    EXPECT_EQ(configuration.ServerIP, "10.0.0.9");
    EXPECT_EQ(configuration.ServerPort, "");
    // Section and key are found whatever their case; a key that is absent, like ImportPath below,
    // gives an empty text.
    EXPECT_EQ(configuration.value("windows", "rechnungen"), "1");
    EXPECT_EQ(configuration.value("ClientOrigins", "StammX"), "17");
    EXPECT_EQ(configuration.value("Paths", "ImportPath"), "");
    EXPECT_EQ(configuration.ProgramVersion, "4.0.49.1");
}

// The blanks must not count as part of the value: "40 " has to pass as the number 40 instead of
// being replaced by the default 0.
TEST_F(ConfigurationFile, AHandEditedKeyWithBlanksKeepsItsValueThroughTheRepair) {
    write("[View]\r\nToolbar = Disabled\r\n[Origins]\r\nMainX = 40 \r\n[Network]\r\nServerIP =  db-server "
          "\r\n");
    TestCoordinates();
    TestData();
    TConfiguration c;
    c.Load();
    EXPECT_EQ(c.Toolbar, "Disabled");
    EXPECT_EQ(c.MainX, "40");
    EXPECT_EQ(c.ServerIP, "db-server");
}
