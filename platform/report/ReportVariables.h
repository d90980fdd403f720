#pragma once

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace k4::report {

// The report's variables in the order they were added; names ignore case.
// Values are typed: a text is printed as it is and never evaluated.
class ReportVariables {
public:
    void clear() { m_values.clear(); }
    void add(const QString& name, const QVariant& value);
    const QVariant* find(const QString& name) const;
    const std::vector<std::pair<QString, QVariant>>& values() const { return m_values; }

private:
    std::vector<std::pair<QString, QVariant>> m_values;
};

} // namespace k4::report
