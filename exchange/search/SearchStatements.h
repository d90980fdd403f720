#pragma once

// The statements of the search: one SELECT per kind of search, built from the
// kind and the criteria that are on. The statement text depends only on
// which criteria are on; every value of a criteria record travels as a bound
// parameter, and every identifier is a constant of this file. Date columns
// hold "dd.mm.yyyy" texts and are compared and ordered as dates.

#include "SearchCriteria.h"

#include "platform/db/Params.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::exchange {

struct SearchStatement {
    QString sql;
    db::Params params;
};

// How a text criterion compares: the upper-cased column equals the
// upper-cased text, or, when the text holds "*", is LIKE it with every "*" a
// "%". The other wildcard characters of LIKE ("%", "_") and the escape
// character match only themselves.
struct TextComparison {
    bool like = false;
    QString value; // upper-cased, ready to bind
};
TextComparison textComparison(const QString& text);
// Upper case as the database's UPPER forms it: letter by letter, so "ß"
// stays "ß" (and umlauts become their capitals).
QString upperCaseForDatabase(const QString& text);

SearchStatement anlagenStatement(const TGetResultsSet_Anlagen& criteria);
SearchStatement protokolleStatement(const TGetResultsSet_Protokolle& criteria);
// today: the day "due now" and "more than five years ago" count from.
SearchStatement schlammabfuhrStatement(const TGetResultsSet_Schlammabfuhr& criteria, const QDate& today);
SearchStatement schlammanteileStatement(const TGetResultsSet_Schlammanteile& criteria);
SearchStatement schlammentsorgungStatement(const TGetResultsSet_Schlammentsorgung& criteria,
                                           const QDate& today);
SearchStatement wartungsfirmenStatement(const TGetResultsSet_Wartungsfirmen& criteria);
// The removals of a plant's chambers with the plant and its permit (details of kind 4).
SearchStatement schlammentsorgungDetailsStatement(int anlId);

// The first and last day of a quarter (1 to 4) of a year.
std::pair<QDate, QDate> quarterPeriod(int quarter, int year);
// The same calendar day five years before (28 February for 29 February).
QDate fiveYearsBefore(const QDate& today);

// The search window's lists.
struct SearchChoice {
    int id = 0;
    QString text;
};
// The federal states by their id.
std::vector<SearchChoice> searchStates(db::Transaction& transaction);
// Every distinct firm of the maintenances as Firma1, a blank and Firma2, by Firma1.
QStringList searchFirms(db::Transaction& transaction);

} // namespace k4::exchange
