#pragma once

// The 33 checklist grids of the maintenance window: created with their
// declared settings, built from the checklist catalogue in one builder, laid
// out from one table of column widths, and their numeric entry cells brought
// into one number format.

#include "store/ChecklistCatalogue.h"
#include "store/RowValues.h"

#include <QColor>
#include <QString>

#include <vector>

class QWidget;

namespace k4::ui {
class StringGrid;
}

namespace k4::maintenance {

using store::ChecklistCatalogue;
using store::ChecklistFamily;
using store::ChecklistFamilyRecord;
using store::TChecklistItemRecord;
using store::TChecklistOptionRecord;

// The colours the grids use.
QColor checklistEntryColour(); // sky blue: the i.O. column and the entry cells
QColor checklistBandColour();  // the primary colour of the band colouring

// How the grids of a family are laid out.
struct ChecklistGridLayout {
    ChecklistFamily family;
    std::vector<int> columnWidths; // column 0 first
    bool bandColouring;            // rows alternate the band colour and white
    bool captionScrollHints;       // the scroll hint names the row's item, not "Row : n"
};
const ChecklistGridLayout& checklistGridLayout(ChecklistFamily family);

// One grid of the window: its family and its number within the family (1 for
// the families with a single grid).
struct ChecklistGrid {
    const ChecklistFamilyRecord* family = nullptr;
    int number = 0;
    k4::ui::StringGrid* grid = nullptr;
};

// Creates an empty grid with the settings the window declares for its family
// (rows, columns, header row, row height, font, hints, scroll hints).
k4::ui::StringGrid* createChecklistGrid(const ChecklistFamilyRecord& family, int number, QWidget* parent);

// Turns the catalogue into the grid's cells: header merge, the i.O. colour, the
// item captions, new unticked check boxes and the entry cells with their hints.
void buildChecklistGrid(const ChecklistGrid& grid);
// The column widths of the family's table.
void applyChecklistColumnWidths(const ChecklistGrid& grid);
// Every entry cell that holds text gets the normalised number.
void normaliseEntryCells(const ChecklistGrid& grid);
// Unticks every check box of the item rows; entry cells keep their text.
void untickChecklistGrid(const ChecklistGrid& grid);
// Empties every entry cell.
void clearEntryCells(const ChecklistGrid& grid);
// Both: what emptying the window does to a grid.
void clearChecklistGrid(const ChecklistGrid& grid);
// Ticks every check box whose column holds exactly 1 in `row` (column names
// as the catalogue gives them, found in any letter case). With `untickOthers`
// every other box is cleared; otherwise it keeps its state. Setting a box this
// way runs no click rule. Entry cells are left alone.
void tickChecklistCells(const ChecklistGrid& grid, const store::RowValues& row, bool untickOthers);

// The text of an entry cell in the one number format: read with the first "."
// as the decimal comma (text that is no number gives 0), written without
// trailing zeros with a decimal comma. Empty text stays empty.
QString normalisedEntryText(const QString& text);

} // namespace k4::maintenance
