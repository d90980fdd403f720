#pragma once

#include <QDateEdit>

namespace k4::ui {

// A date picker bound to the text form in which the system stores dates,
// "dd.mm.yyyy"; "01.01.2000" stands for no date and is shown like any other.
//
// Event rule: only the user's change is an event (`dateEditedByUser`); a date
// set by code raises nothing.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    static const QString noDateText; // "01.01.2000"

    explicit DateEdit(QWidget* parent = nullptr);

    QString dateText() const;
    // Takes every form text::readDate reads. Text that is no date shows
    // "01.01.2000" and gives false.
    bool setDateText(const QString& text);
    void setDateSilently(const QDate& date);

Q_SIGNALS:
    void dateEditedByUser(const QString& dateText);

private:
    bool m_settingByCode = false;
};

// "dd.mm.yyyy" text of a date and back (text::writeDate, text::readDate); an
// invalid QDate when the text is no date.
QString dateToText(const QDate& date);
QDate textToDate(const QString& text);

} // namespace k4::ui
