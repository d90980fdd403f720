#pragma once

// What the bench programs share: their start (services that answer any
// dialog at once, the rounds, the bench database from the environment) and
// the timing of a body run a number of rounds, its median, fastest and
// slowest round in milliseconds, printed on one line.

#include "platform/db/Connection.h"
#include "platform/ui/DesktopServices.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace k4::bench {

// No dialog is expected; one that comes is answered at once. Returns the
// rounds of the first argument (at least 1), `fallback` without one.
inline int startBench(int argc, char** argv, int fallback) {
    sys::installServices(std::make_unique<ui::DesktopServices>([](const sys::DialogRequest&) { return 1; }));
    return argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : fallback;
}

// The bench database of KLARION4_BENCH_DATABASE as the administrator; none,
// with a note, when the variable is not set (bench/run sets it).
inline std::optional<db::ConnectParams> benchDatabase() {
    db::ConnectParams params;
    params.database = qEnvironmentVariable("KLARION4_BENCH_DATABASE");
    params.user = QStringLiteral("SYSDBA");
    params.password = qEnvironmentVariable("KLARION4_ADMIN_PASSWORD");
    params.charset = QStringLiteral("WIN1252");
    if (params.database.isEmpty()) {
        std::fprintf(stderr, "KLARION4_BENCH_DATABASE is not set; see bench/run\n");
        return std::nullopt;
    }
    return params;
}

struct Figures {
    double median, minimum, maximum;
};

template <typename Body> Figures timed(int rounds, Body body) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

inline void print(const char* what, const Figures& figures) {
    std::printf("%-28s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", what, figures.median,
                figures.minimum, figures.maximum);
}

} // namespace k4::bench
