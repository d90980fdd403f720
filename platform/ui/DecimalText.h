#pragma once

#include <QString>

#include <optional>

namespace k4::ui {

// Numbers as the windows show and take them: a decimal comma whatever the
// process locale, no thousands separator.

// Reads "12,5", "-3", "0,25" (and a decimal point as typed on a numeric pad);
// empty or unreadable text gives no value.
std::optional<double> parseDecimalComma(const QString& text);

// Fixed notation with exactly `decimals` places and a decimal comma ("1,500").
QString formatFixedComma(double value, int decimals);

} // namespace k4::ui
