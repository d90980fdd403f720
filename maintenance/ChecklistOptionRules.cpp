/*
 * Unticks the boxes of a row that contradict the box just ticked. connectChecklistOptionRules ties
 * each grid's click signal to applyChecklistOptionRules, which hands the sample family to
 * sampleTicked and splits the other families by column: n.E., i.O. or an option. Options go
 * through optionTicked with the rule set of their family. It recognises them by the caption in the
 * cell, so the texts here must match the grid's captions to the letter. Rules only remove ticks
 * and never set one.
 */
#include "ChecklistOptionRules.h"

#include "platform/text/Utf8.h"
#include "platform/ui/StringGrid.h"

#include <QObject>

#include <stdexcept>

namespace k4::maintenance {

using text::s;

namespace {

constexpr int kNotRequiredColumn = 1; // "n.E."
constexpr int kInOrderColumn = 2;     // "i.O."
constexpr int kFirstOptionColumn = 3;

const QString kNotPresent = s("nicht vorhanden");

// Families without rules of their own are listed too, because checklistOptionRuleSet throws for
// one that is absent.
const std::vector<ChecklistOptionRuleSet>& ruleSets() {
    using F = ChecklistFamily;
    const std::pair<QString, QString> slightStrong{s("leicht"), s("stark")};
    const std::pair<QString, QString> noFunctionLow{s("ohne Funktion"), s("gering")};
    const std::pair<QString, QString> damage{s("Bauwerksschäden schwach"), s("Bauwerksschäden stark")};
    static const std::vector<ChecklistOptionRuleSet> sets = {
        {F::VK, true, {slightStrong}},
        {F::Bio, true, {slightStrong, noFunctionLow}},
        {F::Filt, false, {slightStrong, noFunctionLow}},
        {F::PEli, false, {slightStrong}},
        {F::PS, false, {damage}},
        {F::PB, false, {damage}},
        {F::KE, false, {damage}},
        {F::STeich, false, {}},
        {F::Hyg, false, {}},
        {F::SK, false, {}},
        {F::Proben, false, {}},
    };
    return sets;
}

// Unticks (row, column) when it holds a check box; entry cells stay as they are.
void untick(ui::StringGrid& grid, int row, int column) {
    grid.setChecked(row, column, false);
}

// Unticks every cell of the row from column `first` on whose caption passes `matches`.
template <typename Matches> void untickFrom(ui::StringGrid& grid, int row, int first, Matches matches) {
    for (int column = first; column < grid.columnCount(); ++column)
        if (matches(grid.cellText(row, column)))
            untick(grid, row, column);
}

// A box without a caption is passed over here; callers that must clear such a box untick its
// column directly.
void untickCaptioned(ui::StringGrid& grid, int row, int first) {
    untickFrom(grid, row, first, [](const QString& text) { return !text.isEmpty(); });
}

void optionTicked(ui::StringGrid& grid, const ChecklistOptionRuleSet& rules, int row, int column) {
    untick(grid, row, kNotRequiredColumn);
    untick(grid, row, kInOrderColumn);
    const QString caption = grid.cellText(row, column);
    // Leaves out the ticked column itself, so a rule can never clear the box that set it off.
    const auto others = [&](const auto& matches) {
        for (int k = kFirstOptionColumn; k < grid.columnCount(); ++k)
            if (k != column && matches(grid.cellText(row, k)))
                untick(grid, row, k);
    };
    // Works in both directions: ticking "nicht vorhanden" clears the other captioned options, and
    // ticking any other option clears "nicht vorhanden".
    if (rules.notPresentExcludes) {
        if (caption == kNotPresent)
            others([](const QString& text) { return !text.isEmpty() && text != kNotPresent; });
        else
            others([](const QString& text) { return text == kNotPresent; });
    }
    // In a VK row, ticking "stark" clears each "leicht" and the other way round. A caption that is
    // in no pair clears nothing here, so several such options can stay ticked together.
    for (const auto& [first, second] : rules.exclusivePairs) {
        if (caption == first)
            others([&second](const QString& text) { return text == second; });
        else if (caption == second)
            others([&first](const QString& text) { return text == first; });
    }
}

// The sample grid: no n.E. or i.O.; "ohne"/"keine" in column 1 exclude the
// rest of the row, columns 2 and 3 exclude each other, and in the row
// "Trübung" (row 2) column 4 excludes both of them.
void sampleTicked(ui::StringGrid& grid, int row, int column) {
    constexpr int kTurbidityRow = 2;
    if (column == 1)
        untickCaptioned(grid, row, 2);
    if (column == 2 || column == 3) {
        untick(grid, row, 1);
        untick(grid, row, column == 2 ? 3 : 2);
        if (row == kTurbidityRow)
            untick(grid, row, 4);
    }
    // Outside the turbidity row, columns from 4 on clear only column 1 and may stand beside a tick
    // in column 2 or 3.
    if (column > 3)
        untick(grid, row, 1);
    if (column == 4 && row == kTurbidityRow) {
        untick(grid, row, 2);
        untick(grid, row, 3);
    }
}

} // namespace

const ChecklistOptionRuleSet& checklistOptionRuleSet(ChecklistFamily family) {
    for (const ChecklistOptionRuleSet& rules : ruleSets())
        if (rules.family == family)
            return rules;
    throw std::logic_error("checklist family without option rules");
}

void applyChecklistOptionRules(ui::StringGrid& grid, ChecklistFamily family, int row, int column,
                               bool checked) {
    if (!checked)
        return;
    // Must come before the column tests: in the sample grid columns 1 and 2 are ordinary options,
    // not n.E. and i.O.
    if (family == ChecklistFamily::Proben) {
        sampleTicked(grid, row, column);
        return;
    }
    if (column == kNotRequiredColumn) {
        // Unticked by its number as well, since untickCaptioned would miss an i.O. box that has no
        // caption in its cell.
        untick(grid, row, kInOrderColumn);
        untickCaptioned(grid, row, kInOrderColumn);
    } else if (column == kInOrderColumn) {
        untick(grid, row, kNotRequiredColumn);
        // The first option column is cleared even without a caption; the columns after it only
        // when they have one.
        untick(grid, row, kFirstOptionColumn);
        untickCaptioned(grid, row, kFirstOptionColumn);
    } else if (column >= kFirstOptionColumn) {
        optionTicked(grid, checklistOptionRuleSet(family), row, column);
    }
}

void connectChecklistOptionRules(const std::vector<ChecklistGrid>& grids, QObject* context) {
    for (const ChecklistGrid& built : grids) {
        ui::StringGrid* grid = built.grid;
        const ChecklistFamily family = built.family->Family;
        // The lambda copies the grid pointer and the family, so the vector may go away after this
        // call. Qt drops the connection when the grid or `context` is destroyed.
        QObject::connect(grid, &ui::StringGrid::checkBoxClicked, context,
                         [grid, family](int row, int column, bool checked) {
                             applyChecklistOptionRules(*grid, family, row, column, checked);
                         });
    }
}

} // namespace k4::maintenance
