#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace k4::text {

// Numbers as the programs show and take them: a decimal comma whatever the
// process locale, no thousands separator. The one home of number/text
// conversion; the windows, the database layer and the reports use these.

// Reads "12,5", "-3", "0,25" (and a decimal point as typed on a numeric pad);
// empty or unreadable text gives no value.
std::optional<double> parseDecimalComma(const QString& text);

// Text to number with a decimal comma, the first '.' counting as one; 0 for
// empty text or text that is no number ("1.234,5" has two separators: 0).
double numberOrZero(const QString& text);

// Fixed notation with exactly `decimals` places and a decimal comma ("1,500");
// never "-0".
QString formatFixedComma(double value, int decimals);

// The shortest text that reads back as the same value, in fixed notation with a
// decimal comma ("12,5", "3", "-0,25").
QString formatDecimalComma(double value);
QString formatDecimalComma(float value);

// The same with a decimal point ("12.5", "3", "-0.25"): a number as text for
// the database and the files, never for the user.
QString formatDecimalPoint(double value);
QString formatDecimalPoint(float value);

// A stored number as a field shows it: with a decimal comma and at least
// `decimals` places (1.5 → "1,500" for 3); places beyond them are kept, so
// nothing is rounded.
QString formatWithPlaces(double value, int decimals);

// A typed value (as db::Field::typedValue() and the stores hand it) as the
// programs show it: a decimal with a decimal comma and no trailing zeros,
// anything else as its text, NULL as empty text.
QString displayText(const QVariant& value);

// The general float-to-text conversion: at most 15 significant digits, no
// trailing zeros, decimal comma ("12", "3,75").
QString generalNumberText(double value);

// Replaces the first ',' by '.'.
QString commaToPoint(const QString& text);

// Formats the number in text with a printf-like pattern of one "%f" ("%.3f",
// "%8.2f"), with a decimal comma; empty text gives empty text, a pattern
// without "%f" comes back as it is.
QString formatNumberText(const QString& pattern, const QString& text);

// Formats a number with a printf-like pattern of one "%f": optional width
// (leading blanks, a longer number is not cut) and places, default 2
// ("%8.2f": 3.12 → "    3,12"); decimal comma.
QString formatNumber(const QString& pattern, double value);

// Rounds to `decimals` places (negative: to tens, hundreds, ...): the factor is
// the double nearest to 10^-decimals, the value is divided by it in extended
// precision, the quotient rounded to the nearest whole number with exact
// halves to the even neighbour, and multiplied back. Because the factor 0.01
// lies slightly above a hundredth, 3.125 gives 3.12 and 0.625 gives 0.62.
double roundToDecimals(double value, int decimals);

} // namespace k4::text
