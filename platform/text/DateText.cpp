/*
 * Parses, writes and orders the stored date texts; the ordering goes through the same parser, so a
 * text sorts as a date exactly when readDate accepts it.
 */
#include "DateText.h"

#include <QRegularExpression>

namespace k4::text {

QDate readDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    // QDate checks the calendar: "31.02.2020" fits the pattern but comes out invalid.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

QString writeDate(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

bool newerDateText(const QString& left, const QString& right) {
    const QDate a = readDate(left);
    const QDate b = readDate(right);
    if (!a.isValid())
        return false;
    return !b.isValid() || a > b;
}

} // namespace k4::text
