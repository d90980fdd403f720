#pragma once

// The month of a plant's next maintenance: the month of its latest maintenance
// moved on by the interval of its maintenance frequency.

#include <QDate>
#include <QList>
#include <QStringList>

#include <optional>

namespace k4::store {

struct MaintenanceMonth {
    int month = 0; // 1 to 12
    int year = 0;

    bool operator==(const MaintenanceMonth&) const = default;
};

// The frequency codes of the entries of the plant window's frequency list, in order.
const QList<int>& MaintenanceFrequencyCodes();

// Months between two maintenances for a frequency code (maintenances per year
// 1, 2, 3, 4, 6, or 50 for one every 24 months); any other code above 0 is
// yearly. Nothing for a code of 0 or less.
std::optional<int> MaintenanceIntervalMonths(int frequencyCode);

// The month after the latest maintenance's month (its day is ignored).
std::optional<MaintenanceMonth> NextMaintenanceMonth(const QDate& latest, int frequencyCode);

// The latest of the dates dd.mm.yyyy; nothing for no dates. A text that is no
// date throws MaintenanceDateError.
std::optional<QDate> LatestMaintenanceDate(const QStringList& dates);

} // namespace k4::store
