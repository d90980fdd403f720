/*
 * Keeps name and value pairs in a list searched from the front, so adding a known name replaces
 * its value in place.
 */
#include "ReportVariables.h"

namespace k4::report {

void ReportVariables::add(const QString& name, const QVariant& value) {
    for (auto& [existing, old] : m_values) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            old = value;
            return;
        }
    }
    m_values.emplace_back(name, value);
}

const QVariant* ReportVariables::find(const QString& name) const {
    for (const auto& [existing, value] : m_values) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    // Pointers returned above refer into m_values and can dangle after the next add.
    return nullptr;
}

} // namespace k4::report
