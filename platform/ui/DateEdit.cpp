/*
 * Converts dates to their stored text and back, and reports a changed date only when it was not
 * set through setDateSilently.
 */
#include "DateEdit.h"

#include "platform/text/DateText.h"

#include <QScopedValueRollback>

namespace k4::ui {

const QString DateEdit::noDateText = QStringLiteral("01.01.2000");

QString dateToText(const QDate& date) {
    return text::writeDate(date);
}

QDate textToDate(const QString& text) {
    return text::readDate(text);
}

DateEdit::DateEdit(QWidget* parent)
    : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    setDateSilently(textToDate(noDateText));
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (!m_settingByCode)
            Q_EMIT dateEditedByUser(dateToText(date));
    });
}

QString DateEdit::dateText() const {
    return dateToText(date());
}

bool DateEdit::setDateText(const QString& text) {
    const QDate date = textToDate(text);
    setDateSilently(date.isValid() ? date : textToDate(noDateText));
    return date.isValid();
}

void DateEdit::setDateSilently(const QDate& date) {
    // setDate emits dateChanged before it returns, so the handler still finds the flag set. The
    // rollback restores the previous value, which keeps nested calls silent too.
    const QScopedValueRollback<bool> settingByCode(m_settingByCode, true);
    setDate(date);
}

} // namespace k4::ui
