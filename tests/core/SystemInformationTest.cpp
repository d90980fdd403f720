/*
 * Feeds fixed tick counts, byte counts and pieces of system listings to the formatting functions
 * and compares the resulting texts exactly. The last test asks the real machine, where only the
 * form of a text and rough limits can be checked.
 */
#include "core/SystemInformation.h"
#include "core/uFormAbout.h"

#include <gtest/gtest.h>

using namespace k4::core;

using namespace sysinfo;

TEST(SystemInformation, ClockTicksAsMegaHertzWithOneDecimalAtMost) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {2400000000u, "4800 MegaHertz"},
        {1200050000u, "2400,1 MegaHertz"},
        {1200025000u, "2400 MegaHertz"},   // 24000,5 tenths: to the even neighbour
        {1200075000u, "2400,2 MegaHertz"}, // 24001,5 tenths
        {0u, "0 MegaHertz"},
        {4294967295u, "8589,9 MegaHertz"},
    };
    // The figure is ticks × 2 ÷ 1 000 000, and a zero decimal is dropped. The largest 32-bit count
    // shows that the doubling must not overflow: 8 589 934 590 gives 8589,9.
    for (const auto& [ticks, text] : cases)
        EXPECT_EQ(HertzText(ticks), QString::fromUtf8(text)) << ticks;
}

TEST(SystemInformation, MemoryInWholeMebiBytes) {
    EXPECT_EQ(MebiByteText(2147483648ull), "2048 MiB (MebiByte)");
    // One byte less than 2048 MiB gives 2047, so the value is cut off and not rounded.
    EXPECT_EQ(MebiByteText(2147483647ull), "2047 MiB (MebiByte)");
    const QString memInfo =
        "MemTotal:       16316412 kB\nMemFree:         1000000 kB\nMemAvailable:    8158206 kB\n";
    EXPECT_EQ(MemInfoBytes(memInfo, "MemTotal"), 16316412ull * 1024);
    EXPECT_EQ(MemInfoBytes(memInfo, "MemAvailable"), 8158206ull * 1024);
    // An absent entry gives no value, which keeps it apart from an amount of 0.
    EXPECT_EQ(MemInfoBytes(memInfo, "SwapTotal"), std::nullopt);
}

TEST(SystemInformation, ProcessorNameFromCpuInfoOrUnknown) {
    EXPECT_EQ(
        ProcessorName(
            "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"),
        "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ(ProcessorName("processor\t: 0\nProcessor\t: ARMv7 Processor rev 4 (v7l)\n"),
              "ARMv7 Processor rev 4 (v7l)");
    // An entry with an empty name counts as unknown.
    EXPECT_EQ(ProcessorName("processor\t: 0\nmodel name\t:\n"), "Unbekannter Prozessor");
    EXPECT_EQ(ProcessorName(""), "Unbekannter Prozessor");
}

TEST(SystemInformation, FactsOfThisMachineHaveTheirForms) {
    EXPECT_FALSE(TfrmAbout::GetWindowsVersion().isEmpty());
    EXPECT_FALSE(TfrmAbout::GetProcesssorType().isEmpty());
    EXPECT_TRUE(TfrmAbout::GetRAM().endsWith(" MiB (MebiByte)"));
    EXPECT_GT(TotalMemoryBytes(), AvailableMemoryBytes());
    EXPECT_GT(AvailableMemoryBytes(), 0u);
    const QString hertz = TfrmAbout::GetHertz();
    EXPECT_TRUE(hertz.endsWith(" MegaHertz")) << hertz.toStdString();
    // The part after the comma is cut off first, because toInt() gives 0 for a text such as
    // "2400,1".
    EXPECT_GT(hertz.section(' ', 0, 0).section(',', 0, 0).toInt(), 100) << hertz.toStdString();
}
