#pragma once

// The checklist column names of a maintenance table, for the code of earlier
// folders (the plant window's copy of a maintenance). The checklist catalogue
// of the maintenance folder registers itself as their source at start-up.

#include <QStringList>
#include <QStringView>

#include <functional>

using ChecklistColumnSource = std::function<QStringList(QStringView tableName)>;

void RegisterChecklistColumns(ChecklistColumnSource source);

// The table's checklist columns in catalogue order. Throws std::logic_error
// while no source is registered, so that nothing is copied from a list that is
// not there.
QStringList ChecklistColumns(QStringView tableName);
