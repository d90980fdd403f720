#pragma once

#include <QString>

namespace k4::ui {

// How a column's texts compare when a grid sorts its rows.
enum class SortKind {
    Text,   // without regard to case
    Number, // decimal comma; empty or unreadable text before every number
    Date,   // dd.mm.yyyy; text that is no date before every date
};

// Whether `left` comes before `right` in a column of this kind, ascending.
bool sortsBefore(SortKind kind, const QString& left, const QString& right);

} // namespace k4::ui
