/*
 * Converts between numbers and their texts, mostly by letting Qt or the standard library produce
 * or read a decimal point and swapping it for a comma. The shortest-text functions share one
 * template, so double and float each get the digits their own precision needs. Reading comes in
 * two kinds: parseDecimalComma reports unreadable text, numberOrZero turns it into 0 and also
 * feeds formatNumberText.
 */
#include "NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace k4::text {

namespace {

template <typename T> QString shortestFixedPoint(T value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

template <typename T> QString shortestFixed(T value) {
    return shortestFixedPoint(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

std::optional<double> parseDecimalComma(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Digits alone can still fail, when the number is beyond the range of a double.
    if (!ok)
        return std::nullopt;
    return value;
}

double numberOrZero(const QString& text) {
    QString german = text;
    if (const qsizetype point = german.indexOf(QLatin1Char('.')); point >= 0)
        german[point] = QLatin1Char(',');
    QLocale locale(QLocale::German, QLocale::Germany);
    // '.' is the German group separator. The first one has become a comma above; a further one, as
    // in "1.234.567", makes the text unreadable and so 0.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(german.trimmed(), &ok);
    return ok ? value : 0.0;
}

QString formatFixedComma(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    // A small negative value rounds to a signed zero: -0.001 with two places gives "-0,00", which
    // leaves here as "0,00".
    static const QRegularExpression negativeZero(QStringLiteral("^-0(,0*)?$"));
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}

QString formatDecimalComma(double value) {
    return shortestFixed(value);
}

QString formatDecimalComma(float value) {
    return shortestFixed(value);
}

QString formatDecimalPoint(double value) {
    return shortestFixedPoint(value);
}

QString formatDecimalPoint(float value) {
    return shortestFixedPoint(value);
}

QString formatWithPlaces(double value, int decimals) {
    QString number = formatDecimalComma(value);
    if (decimals <= 0)
        return number;
    qsizetype comma = number.indexOf(QLatin1Char(','));
    if (comma < 0) {
        number += QLatin1Char(',');
        comma = number.size() - 1;
    }
    // For 1.5 and three places, "1,5" has one place after the comma, so two zeros follow: "1,500".
    // A whole number has just been given its comma and counts zero places.
    const qsizetype places = number.size() - comma - 1;
    if (places < decimals)
        number += QString(decimals - places, QLatin1Char('0'));
    return number;
}

QString displayText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return formatDecimalComma(value.toDouble());
    return value.toString();
}

QString generalNumberText(double value) {
    // Unlike the fixed forms, 'g' changes to an exponent for very large or small values: 1e15
    // gives "1e+15".
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString commaToPoint(const QString& text) {
    QString result = text;
    if (const qsizetype comma = result.indexOf(QLatin1Char(',')); comma >= 0)
        result[comma] = QLatin1Char('.');
    return result;
}

QString formatNumberText(const QString& pattern, const QString& text) {
    if (text.isEmpty())
        return {};
    return formatNumber(pattern, numberOrZero(text));
}

QString formatNumber(const QString& pattern, double value) {
    static const QRegularExpression fixed(QStringLiteral("%(\\d+)?(?:\\.(\\d+))?f"));
    const QRegularExpressionMatch match = fixed.match(pattern);
    if (!match.hasMatch())
        return pattern;
    // An empty group means that no places were given: "%f" takes 2, but "%.0f" takes 0. A missing
    // width reads as 0 and adds no blanks.
    const int decimals = match.captured(2).isEmpty() ? 2 : match.captured(2).toInt();
    const int width = match.captured(1).toInt();
    QString number = QString::number(value, 'f', decimals);
    number.replace(QLatin1Char('.'), QLatin1Char(','));
    // Only the matched placeholder is replaced, so text around it in the pattern stays.
    return QString(pattern).replace(match.capturedStart(), match.capturedLength(),
                                    number.rightJustified(width, QLatin1Char(' ')));
}

double roundToDecimals(double value, int decimals) {
    // The nearest double to 10^-decimals, read from its decimal text.
    const double factor =
        std::strtod(QByteArray("1e").append(QByteArray::number(-decimals)).constData(), nullptr);
    // For two places 3.125 is divided by 0.01 to just under 312.5, becomes 312 and is multiplied
    // back to 3.12. For -2 places the factor is 1e2, so 1250 gives 12.5, a tie that goes to 12,
    // hence 1200.
    const long double quotient = static_cast<long double>(value) / static_cast<long double>(factor);
    return static_cast<double>(std::nearbyintl(quotient) * static_cast<long double>(factor));
}

} // namespace k4::text
