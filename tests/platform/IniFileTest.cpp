/*
 * Exercises IniFile from parsing through changes to saving. Some tests work on text in memory,
 * others go through a file in a temporary folder and compare its raw bytes or load it again with a
 * second object. Together they fix that an edit leaves the remaining lines as they were and that a
 * failed save costs nothing already stored.
 */
#include "platform/sys/IniFile.h"

#include "support/FileWriteLimit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using k4::sys::IniFile;

TEST(IniFile, FindsKeysWithoutRegardToCaseAndKeepsUnknownLines) {
    IniFile ini;
    ini.parse(QStringLiteral(
        "; Arbeitsplatz\r\n[View]\r\nToolbar=Enabled\r\n\r\n[Network]\r\nServerIP= server1 \r\n"));
    EXPECT_EQ(ini.value("view", "TOOLBAR"), "Enabled");
    // Blanks around a value belong to it and are not trimmed.
    EXPECT_EQ(ini.value("Network", "ServerIP"), " server1 ");
    EXPECT_EQ(ini.value("Network", "ServerPort", "3050"), "3050");

    ini.setValue("VIEW", "Captions", "Disabled");
    ini.setValue("Network", "serverip", "server2");
    ini.setValue("Paths", "ImportPath", "C:\\Import\\");
    // "Captions" lands behind the last key of its section, before the blank line; "serverip"
    // replaces the value but the key keeps its stored spelling; the unknown section "Paths" is
    // added at the end.
    EXPECT_EQ(ini.text(),
              QStringLiteral("; Arbeitsplatz\r\n[View]\r\nToolbar=Enabled\r\nCaptions=Disabled\r\n\r\n"
                             "[Network]\r\nServerIP=server2\r\n[Paths]\r\nImportPath=C:\\Import\\\r\n"));
}

TEST(IniFile, ReadsAndWritesWin1252) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Klarion4.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Paths]\r\nImportPath=/home/m\xFCller\r\n");
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value("Paths", "ImportPath"), QStringLiteral("/home/müller"));
    ini.setValue("Paths", "ImportStoragePath", QStringLiteral("/archiv/straße/"));
    ASSERT_TRUE(ini.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // ß is the single byte DF in Win-1252. The literal is split behind it because the following e
    // would count as a hex digit.
    EXPECT_EQ(file.readAll(),
              QByteArray("[Paths]\r\nImportPath=/home/m\xFCller\r\nImportStoragePath=/archiv/stra\xDF"
                         "e/\r\n"));
}

TEST(IniFile, MissingFileReadsAsEmpty) {
    IniFile ini(QStringLiteral("/nonexistent/Klarion4.ini"));
    EXPECT_FALSE(ini.load());
    EXPECT_EQ(ini.value("Network", "ServerIP"), QString());
}

TEST(IniFile, AWriteThatFailsIsReportedAndLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Klarion4.ini"));
    ini.setValue("View", "Toolbar", "Enabled");
    ASSERT_TRUE(ini.save());
    ini.setValue("Origins", "MainX", "40");
    {
        // The limit lasts only for this block, so the file can be read normally afterwards.
        k4::test::FileWriteLimit refusingDisk;
        EXPECT_FALSE(ini.save());
    }
    // A second object is needed: the first still holds "MainX" in memory and would say nothing
    // about the disk.
    IniFile stored(dir.filePath("Klarion4.ini"));
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.value("View", "Toolbar"), "Enabled");
    EXPECT_FALSE(stored.contains("Origins", "MainX"));
}
