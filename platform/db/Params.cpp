/*
 * Collects the values of one statement, either by position or by name. The first value added
 * settles which; adding the other kind afterwards throws UsageError.
 */
#include "Params.h"

#include "DbError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace k4::db {

bool isNullValue(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    // In Qt 6 a variant that holds an invalid date or time is not itself null, so these types are
    // asked for their validity.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

Params::Params(std::initializer_list<QVariant> positional)
    : m_positional(positional) {
}

Params Params::named(std::initializer_list<std::pair<QString, QVariant>> values) {
    Params p;
    for (const auto& [name, value] : values)
        p.set(name, value);
    return p;
}

Params& Params::add(QVariant value) {
    if (!m_named.empty())
        throw UsageError("Params: positional value added to named parameters");
    m_positional.push_back(std::move(value));
    return *this;
}

Params& Params::set(const QString& name, QVariant value) {
    if (!m_positional.empty())
        throw UsageError("Params: named value added to positional parameters");
    // Names match without regard to case, so setting ID after Id replaces the value and keeps its
    // place.
    for (auto& entry : m_named) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = std::move(value);
            return *this;
        }
    }
    m_named.emplace_back(name, std::move(value));
    return *this;
}

} // namespace k4::db
