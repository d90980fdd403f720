/*
 * Checks the small helpers for colours, number texts, weekdays, paths, file copies and workstation
 * data, mostly with tables of inputs and expected results. The file tests work in temporary
 * folders that vanish with the test. Where a helper depends on the clock, the computer name or
 * opening a document, scripted services supply the answer.
 */
#include "core/uMisc.h"

#include "support/ScriptedServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace k4::core;

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Gives an empty array when the file cannot be opened, so an unreadable file looks the same as an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ShadeColor, LightensAndDarkensPerChannelWithClamping) {
    struct Case {
        QColor colour;
        int mode;
        double factor;
        QColor expected;
    };
    // Mode 1 adds factor/255 of each channel and mode 0 takes it away: 180 + 180 * 10 / 255 =
    // 187.06 gives 187, and 128 - 128 * 51 / 255 = 102.4 gives 102. Black therefore stays black in
    // both modes. Results outside 0 to 255 are clamped, as with 255 - 300 in mode 2.
    const Case cases[] = {
        {QColor(180, 187, 197), 1, 10, QColor(187, 194, 205)}, // the main window's background text
        {QColor(0, 0, 0), 1, 10, QColor(0, 0, 0)},
        {QColor(0, 0, 0), 0, 10, QColor(0, 0, 0)},
        {QColor(255, 255, 255), 1, 10, QColor(255, 255, 255)},
        {QColor(255, 255, 255), 2, 300, QColor(0, 0, 0)},
        {QColor(255, 128, 51), 0, 51, QColor(204, 102, 41)},    // 102.4 → 102, 40.8 → 41
        {QColor(255, 255, 255), 0, 0.5, QColor(254, 254, 254)}, // 254.5: halves go to the even number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShadeColor(c.colour, c.mode, c.factor), c.expected)
            << c.colour.name().toStdString() << " mode " << c.mode << " factor " << c.factor;
    }
    // A default-made QColor is invalid, and the function throws instead of shading it as black.
    EXPECT_THROW(ShadeColor(QColor(), 1, 10), std::out_of_range);
}

TEST(NumberTexts, ConvertWithADecimalCommaAndZeroOnError) {
    struct Case {
        QString text;
        double number;
    };
    // Comma and point both work as the decimal sign, but a text may hold just one of them:
    // "1.234,5" is no number with a thousands point and gives 0.
    const Case cases[] = {
        {"12.5", 12.5}, {"12,5", 12.5}, {"1.234,5", 0}, {"", 0}, {"abc", 0}, {"-3", -3}, {"1,5,6", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloatDef0(c.text), c.number) << c.text.toStdString();

    EXPECT_EQ(StrToIntDef0("42"), 42);
    EXPECT_EQ(StrToIntDef0(" -7"), -7);
    EXPECT_EQ(StrToIntDef0("4,2"), 0);
    EXPECT_EQ(StrToIntDef0(""), 0);

    // Only the first comma is replaced, so "1,5,6" does not become a valid number by accident.
    EXPECT_EQ(CommaToPoint("1,5,6"), "1.5,6");
    EXPECT_EQ(CommaToPoint("15"), "15");

    EXPECT_EQ(FormatNumberText("%.3f", "2,5"), "2,500");
    EXPECT_EQ(FormatNumberText("%.1f m³", "2.26"), "2,3 m³");
    // An empty text stays empty, while a text that is no number is formatted as 0.
    EXPECT_EQ(FormatNumberText("%.3f", ""), "");
    EXPECT_EQ(FormatNumberText("%.2f", "kein Wert"), "0,00");

    EXPECT_TRUE(IntToBool(1));
    EXPECT_FALSE(IntToBool(2));
    EXPECT_FALSE(IntToBool(0));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(WorkstationTexts, NameWeekdaysAndColourDepths) {
    // 17.12.2026 is a Thursday.
    const char* expected[] = {"Donnerstag", "Freitag",  "Samstag", "Sonntag",
                              "Montag",     "Dienstag", "Mittwoch"};
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(WeekdayName(QDate(2026, 12, 17).addDays(day)), expected[day]);

    k4::test::ScopedScriptedServices services;
    // Without an argument the weekday comes from the services' clock, three days after the
    // Thursday above.
    services->clock = QDateTime(QDate(2026, 12, 20), QTime(8, 0));
    EXPECT_EQ(WeekdayName(), "Sonntag");

    const std::pair<int, const char*> depths[] = {
        {4, "16 Farben (4 Bit)"},      {8, "256 Farben (8 Bit)"},         {15, "32768 Farben (15 Bit)"},
        {16, "65536 Farben (16 Bit)"}, {24, "16,8 Mio. Farben (24 Bit)"}, {32, "16,8 Mio. Farben (32 Bit)"},
        {30, "nicht ermittelbar"},
    };
    for (const auto& [bits, text] : depths)
        EXPECT_EQ(ColorDepthText(bits), QString::fromUtf8(text)) << bits;
    EXPECT_TRUE(ScreenSizeText().contains(" x "));
}

TEST(Paths, EndWithExactlyOneSeparator) {
    EXPECT_EQ(ZunkChecksBackslash(""), "/");
    EXPECT_EQ(ZunkChecksBackslash("/opt/klarion"), "/opt/klarion/");
    EXPECT_EQ(ZunkChecksBackslash("/opt/klarion/"), "/opt/klarion/");
    EXPECT_TRUE(ZunksAppPath().endsWith('/'));
}

TEST(CopyFileKeepDate, CopiesContentDateAndPermissions) {
    QTemporaryDir folder;
    const QString source = folder.filePath("quelle.txt");
    QByteArray content;
    for (int i = 0; i < 5000; ++i) // more than two blocks
        content.append(char('a' + i % 26));
    writeFile(source, content);
    const QDateTime stamp(QDate(2011, 4, 22), QTime(9, 30));
    {
        // The date is set after the content has been written, since writing would move it to the
        // present. Qt needs the file open for this.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    const QString target = folder.filePath("ziel.txt");
    // The target already exists, so the copy has to replace its content and not add to it.
    writeFile(target, "older and longer content that must go away entirely");
    ASSERT_TRUE(CopyFileKeepDate(source, target));
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);
    EXPECT_EQ(QFile::permissions(target), QFile::permissions(source));
    EXPECT_EQ(FileSizeOf(target), 5000);
}

TEST(CopyFileKeepDate, RefusesTheSameNameAndMissingFilesAndCopiesEmptyFiles) {
    QTemporaryDir folder;
    const QString source = folder.filePath("leer.txt");
    writeFile(source, "");
    const QDateTime stamp(QDate(2008, 1, 14), QTime(12, 0));
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    // Copying a file onto itself is refused, and the source is still there afterwards.
    EXPECT_FALSE(CopyFileKeepDate(source, source));
    EXPECT_TRUE(QFileInfo::exists(source));

    const QString target = folder.filePath("leer-kopie.txt");
    ASSERT_TRUE(CopyFileKeepDate(source, target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_EQ(QFileInfo(target).lastModified(), stamp);

    EXPECT_FALSE(CopyFileKeepDate(folder.filePath("fehlt.txt"), target));
    // Missing target folders are not created; the copy fails.
    EXPECT_FALSE(CopyFileKeepDate(source, folder.filePath("kein/ordner/ziel.txt")));
    EXPECT_THROW(FileSizeOf(folder.filePath("fehlt.txt")), std::runtime_error);
}

TEST(Workstation, ResolvesAndOpensThroughTheServices) {
    EXPECT_EQ(HostIPAddress("localhost").section('.', 0, 0), "127");
    // The ending .invalid is reserved and never resolves, so this fails with or without a network.
    EXPECT_THROW(HostIPAddress("no-such-host.invalid"), std::runtime_error);
    EXPECT_TRUE(TcpIpInstalled());

    k4::test::ScopedScriptedServices services;
    EXPECT_EQ(LocalComputerName(), "arbeitsplatz-1");
    // ShellOpen hands back the services' result unchanged, here 2, and the path arrives as given.
    services->shellResult = 2;
    EXPECT_EQ(ShellOpen("/tmp/handbuch.htm"), 2);
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_EQ(services->shellOpened[0], "/tmp/handbuch.htm");
}
