#pragma once

// The rules between the check boxes of one row of a checklist grid: a tick
// set by the user unticks the boxes of the same row that contradict it. One
// rule function serves every family, driven by the family's rule set; the
// sample grid has rules of its own. Unticking applies no rule, and the boxes
// the rules untick raise no click, so rules never cascade.

#include "ChecklistGrids.h"

#include <QString>

#include <utility>
#include <vector>

class QObject;

namespace k4::ui {
class StringGrid;
}

namespace k4::maintenance {

// What a family's rows obey beyond the columns n.E. and i.O.
struct ChecklistOptionRuleSet {
    ChecklistFamily family;
    // "nicht vorhanden" excludes every other option of its row.
    bool notPresentExcludes = false;
    // Each pair's two captions exclude each other, compared exactly.
    std::vector<std::pair<QString, QString>> exclusivePairs;
};
const ChecklistOptionRuleSet& checklistOptionRuleSet(ChecklistFamily family);

// The rules of a tick (`checked` true) that the user set in (row, column) of a
// grid of `family`; nothing for an untick.
void applyChecklistOptionRules(k4::ui::StringGrid& grid, ChecklistFamily family, int row, int column,
                               bool checked);

// Runs the rules of each grid on the user's ticks in it.
void connectChecklistOptionRules(const std::vector<ChecklistGrid>& grids, QObject* context);

} // namespace k4::maintenance
