#pragma once

// The firm's tax number: one text of the firm row ("StNr"), shown in three
// number fields split at its first two "/" and written back joined with "/".
// What the fields cannot show (NULL, a part that is no plain number, a number
// too long for its field, fewer than three parts) is kept: while the user has
// changed no part the stored text is written back as it was, and a part the
// user did not change keeps its stored text.

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace k4::ui {
class SpinEdit;
}

namespace k4::maintenance {

class TaxNumberFields {
public:
    explicit TaxNumberFields(const std::array<k4::ui::SpinEdit*, 3>& parts);

    // The stored value, after the fields were filled from it: what they show
    // now counts as unchanged.
    void remember(const QVariant& stored);
    // What a save writes for "StNr".
    QVariant value() const;

private:
    std::array<k4::ui::SpinEdit*, 3> m_parts;
    QVariant m_stored;
    std::array<std::optional<QString>, 3> m_storedParts;
    std::array<QString, 3> m_shown;
};

// The tax number split at its first two "/": the parts that go into the
// three fields; a field without a part keeps its content.
std::array<std::optional<QString>, 3> splitTaxNumber(const QString& taxNumber);

} // namespace k4::maintenance
