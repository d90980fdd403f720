#pragma once

// What the about window and the system report tell about the workstation:
// the operating system, the processor's name and clock, and the memory. The
// facts come from the system (/proc, the distribution's release file, the
// processor's time-stamp counter); the texts are formed by the pure functions
// below.

#include <QString>

#include <cstdint>
#include <optional>

namespace k4::core::sysinfo {

// Time-stamp counter ticks counted in 500 ms as "2400,1 MegaHertz": MHz with
// at most one decimal (tenths rounded half to even), decimal comma.
QString HertzText(std::uint32_t ticksIn500ms);
// Bytes as whole MiB: "2048 MiB (MebiByte)".
QString MebiByteText(std::uint64_t bytes);

// The processor's name from the text of /proc/cpuinfo ("model name", else
// "Processor" or "cpu model"); "Unbekannter Prozessor" when there is none.
QString ProcessorName(const QString& cpuInfo);
// A value of /proc/meminfo ("MemTotal", "MemAvailable") in bytes.
std::optional<std::uint64_t> MemInfoBytes(const QString& memInfo, const QString& key);

// The facts of this machine.
QString OperatingSystemName(); // the distribution's name and version
QString ProcessorNameOfThisMachine();
std::uint64_t TotalMemoryBytes();
std::uint64_t AvailableMemoryBytes();
// Sleeps 10 ms, then counts the processor's clock ticks during 500 ms; the
// low 32 bits of the difference. The process's priority is left alone.
std::uint32_t MeasureClockTicks();

} // namespace k4::core::sysinfo
