#pragma once

// The date texts the system stores: written "dd.mm.yyyy"; read in that form and
// in the shorter forms the import writes ("1.7.2011", "01.7.2011", "1.07.2011").

#include <QDate>
#include <QString>

namespace k4::text {

// The date of a stored date text (surrounding blanks ignored); an invalid
// QDate for any other text, for "bald" as for "31.02.2020".
QDate readDate(const QString& text);

// "dd.mm.yyyy" of a date; empty for an invalid date.
QString writeDate(const QDate& date);

// Orders date texts newest first; texts that are no date come after every date,
// among themselves in the order given. For stable sorts.
bool newerDateText(const QString& left, const QString& right);

} // namespace k4::text
