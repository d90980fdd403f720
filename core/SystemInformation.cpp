/*
 * Reads the workstation's data from /proc, Qt and the processor's counter and turns them into
 * display text. readProcFile and procValue do the reading: a file that cannot be opened and a key
 * that is not found both end as empty text, which the callers turn into a fallback name, none or 0
 * bytes. ProcessorName and MemInfoBytes take the text as an argument and do not touch the system.
 */
#include "SystemInformation.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

#include <chrono>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace k4::core::sysinfo {

namespace {

QString readProcFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Reads to the end instead of asking for the size, which /proc files report as 0.
    return QString::fromUtf8(file.readAll());
}

// The value of "key : value" in a /proc text, empty when missing.
QString procValue(const QString& text, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1\\s*:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QString HertzText(std::uint32_t ticksIn500ms) {
    // A tenth of a MHz is 50000 ticks in half a second: 1200050000 ticks give 24001, shown as
    // 2400,1. A zero decimal is left out.
    const auto tenths = static_cast<std::uint64_t>(std::nearbyint(ticksIn500ms / 50000.0));
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += QLatin1Char(',') + QString::number(tenths % 10);
    return text + QStringLiteral(" MegaHertz");
}

QString MebiByteText(std::uint64_t bytes) {
    return QString::number(bytes >> 20) + QStringLiteral(" MiB (MebiByte)");
}

QString ProcessorName(const QString& cpuInfo) {
    for (const char* key : {"model name", "Processor", "cpu model"}) {
        const QString name = procValue(cpuInfo, QString::fromLatin1(key));
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Unbekannter Prozessor");
}

std::optional<std::uint64_t> MemInfoBytes(const QString& memInfo, const QString& key) {
    const QString value = procValue(memInfo, key);
    bool ok = false;
    // The value reads like 16384 kB; only the number before the blank is converted, and empty text
    // fails here.
    const std::uint64_t kiB = value.section(QLatin1Char(' '), 0, 0).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return kiB * 1024;
}

QString OperatingSystemName() {
    return QSysInfo::prettyProductName();
}

QString ProcessorNameOfThisMachine() {
    return ProcessorName(readProcFile("/proc/cpuinfo"));
}

std::uint64_t TotalMemoryBytes() {
    return MemInfoBytes(readProcFile("/proc/meminfo"), QStringLiteral("MemTotal")).value_or(0);
}

std::uint64_t AvailableMemoryBytes() {
    return MemInfoBytes(readProcFile("/proc/meminfo"), QStringLiteral("MemAvailable")).value_or(0);
}

std::uint32_t MeasureClockTicks() {
    QThread::msleep(10);
#if defined(__x86_64__) || defined(__i386__)
    const std::uint64_t start = __rdtsc();
    QThread::msleep(500);
    // The low 32 bits hold up to 4294967295 ticks, about 8.59 GHz; a faster counter would wrap.
    return static_cast<std::uint32_t>(__rdtsc() - start);
#else
    // Without a readable counter: the clock the kernel reports, as ticks of 500 ms.
    QThread::msleep(500);
    const double megaHertz = procValue(readProcFile("/proc/cpuinfo"), QStringLiteral("cpu MHz")).toDouble();
    return static_cast<std::uint32_t>(megaHertz * 500000.0);
#endif
}

} // namespace k4::core::sysinfo
