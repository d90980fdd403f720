#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace k4::db {

// The value of an SQL NULL parameter. An empty QString is empty text, not NULL.
inline const QVariant Null{};

// Parameter values of one statement, either by position (for '?') or by name
// (for ':Name'). Every value that comes from a field, a file or the network
// travels this way, never inside the statement text.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<QVariant> positional);
    static Params named(std::initializer_list<std::pair<QString, QVariant>> values);

    Params& add(QVariant value);
    Params& set(const QString& name, QVariant value);

    bool isNamed() const { return !m_named.empty(); }
    const std::vector<QVariant>& positional() const { return m_positional; }
    const std::vector<std::pair<QString, QVariant>>& namedValues() const { return m_named; }
    bool isEmpty() const { return m_positional.empty() && m_named.empty(); }

private:
    std::vector<QVariant> m_positional;
    std::vector<std::pair<QString, QVariant>> m_named;
};

// NULL: no value, a null pointer, or a date or time that is not valid.
bool isNullValue(const QVariant& v);

} // namespace k4::db
