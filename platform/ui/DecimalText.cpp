/*
 * Reads and writes decimal numbers with a comma, using Qt conversions that ignore the locale.
 */
#include "DecimalText.h"

#include <QRegularExpression>

namespace k4::ui {

std::optional<double> parseDecimalComma(const QString& text) {
    // Accepts "12,", ",5" and "+3.5"; refuses "1.234,5" for its two separators, and also exponents
    // and a lone comma.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    QString plain = trimmed;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString formatFixedComma(double value, int decimals) {
    QString text = QString::number(value, 'f', decimals);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    static const QRegularExpression negativeZero(QStringLiteral("^-0(,0*)?$"));
    // -0.004 with two places gives "-0,00" and loses its sign; "-0,01" keeps it.
    if (negativeZero.match(text).hasMatch())
        text.remove(0, 1);
    return text;
}

} // namespace k4::ui
