#pragma once

// What the search window's two reports print besides its grids: the title of
// each kind of search and the table of the criteria of its last search. The
// table is a list of cross-tab values: labels in columns 1 and 3, each value
// beside its label, "-" for a criterion that was off.

#include "SearchCriteria.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace k4::exchange {

struct CrossValue {
    int row = 0;
    int column = 0;
    QVariant value;

    bool operator==(const CrossValue&) const = default;
};

enum class SearchReportKind { Results, Details };

// The report title of a kind of search (0 to 5, the pages of the window).
QString SearchReportTitle(int kind, SearchReportKind report);

// The filter tables, in the order their values are added: first the pairs of
// columns 1 and 2 from the top row down, then those of columns 3 and 4.
std::vector<CrossValue> FilterTable(const TGetResultsSet_Anlagen& criteria);
std::vector<CrossValue> FilterTable(const TGetResultsSet_Protokolle& criteria);
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammabfuhr& criteria);
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammanteile& criteria);
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammentsorgung& criteria);
std::vector<CrossValue> FilterTable(const TGetResultsSet_Wartungsfirmen& criteria);

} // namespace k4::exchange
