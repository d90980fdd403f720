/*
 * Works out the month in which a plant's next maintenance falls due, by adding the interval of a
 * frequency code to the latest maintenance's month.
 */
#include "MaintenanceSchedule.h"

#include "MaintenanceStore.h"

#include <utility>

namespace k4::store {

const QList<int>& MaintenanceFrequencyCodes() {
    static const QList<int> codes = {1, 2, 3, 4, 6, 50};
    return codes;
}

std::optional<int> MaintenanceIntervalMonths(int frequencyCode) {
    static const std::pair<int, int> kIntervals[] = {{1, 12}, {2, 6}, {3, 4}, {4, 3}, {6, 2}, {50, 24}};
    if (frequencyCode <= 0)
        return std::nullopt;
    for (const auto& [code, months] : kIntervals) {
        if (code == frequencyCode)
            return months;
    }
    return 12;
}

std::optional<MaintenanceMonth> NextMaintenanceMonth(const QDate& latest, int frequencyCode) {
    const std::optional<int> months = MaintenanceIntervalMonths(frequencyCode);
    if (!months || !latest.isValid())
        return std::nullopt;
    // Counting months from year 0 lets the year roll over by itself. November 2023 with code 4
    // gives 2023 * 12 + 10 + 3 = 24289, which is month 2 of 2024.
    const int index = latest.year() * 12 + latest.month() - 1 + *months;
    return MaintenanceMonth{index % 12 + 1, index / 12};
}

std::optional<QDate> LatestMaintenanceDate(const QStringList& dates) {
    std::optional<QDate> latest;
    for (const QString& text : dates) {
        // A single unreadable text throws out of the loop, even if a later date was already found.
        const QDate date = maintenanceDate(text);
        if (!latest || date > *latest)
            latest = date;
    }
    return latest;
}

} // namespace k4::store
