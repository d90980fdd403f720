/*
 * Notes what the three fields show once they are filled and compares them with it on saving, so
 * remember must run after the filling and before value.
 */
#include "TaxNumberFields.h"

#include "platform/ui/SpinEdit.h"

#include <QStringList>

namespace k4::maintenance {

TaxNumberFields::TaxNumberFields(const std::array<ui::SpinEdit*, 3>& parts)
    : m_parts(parts) {
}

void TaxNumberFields::remember(const QVariant& stored) {
    m_stored = stored;
    m_storedParts = splitTaxNumber(stored.isNull() ? QString() : stored.toString());
    for (std::size_t part = 0; part < m_parts.size(); ++part)
        m_shown[part] = m_parts[part]->valueText();
}

QVariant TaxNumberFields::value() const {
    bool changed = false;
    QStringList parts;
    for (std::size_t part = 0; part < m_parts.size(); ++part) {
        const QString now = m_parts[part]->valueText();
        const bool kept = now == m_shown[part];
        changed = changed || !kept;
        // If "012/34/567" is stored and the first field shows 12, changing only the second to 35
        // gives "012/35/567".
        parts << (kept && m_storedParts[part] ? *m_storedParts[part] : now);
    }
    if (!changed)
        return m_stored;
    return parts.join(QLatin1Char('/'));
}

std::array<std::optional<QString>, 3> splitTaxNumber(const QString& taxNumber) {
    std::array<std::optional<QString>, 3> parts;
    QString rest = taxNumber;
    for (std::size_t part = 0; part < 2; ++part) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0)
            break;
        parts[part] = rest.left(slash);
        rest = rest.mid(slash + 1);
    }
    // The last part takes all that is left: "1/2/3/4" gives 1, 2 and "3/4", while "1/2" gives 1,
    // no second part and 2.
    parts[2] = rest;
    return parts;
}

} // namespace k4::maintenance
