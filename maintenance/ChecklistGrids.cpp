/*
 * Creates, lays out, ticks and empties checklist grids, driven by the catalogue's family record
 * and a table of column widths kept here. createChecklistGrid makes the sized, empty grid;
 * buildChecklistGrid then puts captions, colours, check boxes and entry cells into it. The
 * functions that tick, clear or normalise cells come after that, because the boxes they work on
 * are added only during the build. Whether an option is a box or an entry decides which of these
 * functions touches its cell.
 */
#include "ChecklistGrids.h"

#include "PageSupport.h"

#include "platform/text/NumberText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/StringGrid.h"

#include <QHeaderView>
#include <QPalette>

#include <stdexcept>

namespace k4::maintenance {

namespace {

using Family = ChecklistFamily;

const QStringList kHeaderCaptions = {QString(), QStringLiteral("n.E. *"), QStringLiteral("i.O."),
                                     text::s("Mängel / Daten")};

// A family without an entry here makes checklistGridLayout throw, and with it createChecklistGrid
// and applyChecklistColumnWidths.
const std::vector<ChecklistGridLayout>& layouts() {
    static const std::vector<ChecklistGridLayout> table = {
        {Family::VK, {146, 25, 25, 116, 116, 116, 116, 116, 116}, true, true},
        {Family::Bio, {110, 25, 25, 103, 103, 103, 103, 103, 103}, false, true},
        {Family::Filt, {110, 25, 25, 100, 100, 100, 100, 100}, false, false},
        {Family::STeich, {110, 25, 25, 103, 103, 103, 103, 103}, false, false},
        {Family::PEli, {110, 25, 25, 103, 103, 103, 103, 103}, false, false},
        {Family::Hyg, {110, 25, 25, 103, 103, 103, 103, 103}, false, false},
        {Family::PS, {98, 25, 25, 105, 105, 100, 105, 112}, true, false},
        {Family::PB, {98, 25, 25, 105, 105, 100, 105, 112}, true, false},
        {Family::SK, {98, 25, 25, 105, 105, 100, 105, 112}, true, false},
        {Family::KE, {98, 25, 25, 105, 105, 100, 105, 112}, true, true},
        {Family::Proben, {78, 70, 80, 80, 90, 80, 80, 70}, true, false},
    };
    return table;
}

// Also the number of fixed rows: a header row is fixed, and without one the items start in row 0.
int firstItemRow(const ChecklistFamilyRecord& family) {
    return family.HasHeaderRow ? 1 : 0;
}

template <typename Visit> void forEachEntryCell(const ChecklistFamilyRecord& family, Visit visit) {
    for (const TChecklistItemRecord& item : family.Items)
        for (const TChecklistOptionRecord& option : item.Options)
            if (option.isEntry())
                visit(item, option);
}

} // namespace

QColor checklistEntryColour() {
    return QColor(166, 202, 240);
}

QColor checklistBandColour() {
    return QColor(243, 243, 243);
}

const ChecklistGridLayout& checklistGridLayout(ChecklistFamily family) {
    for (const ChecklistGridLayout& layout : layouts())
        if (layout.family == family)
            return layout;
    throw std::logic_error("checklist family without a grid layout");
}

ui::StringGrid* createChecklistGrid(const ChecklistFamilyRecord& family, int number, QWidget* parent) {
    auto* grid = new ui::StringGrid(family.RowCount, family.ColCount, parent);
    // Numbers start at 1 and the list of names at 0, so grid 7 takes entry 6.
    grid->setObjectName(family.GridNames.value(number - 1));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    grid->setFont(font);
    grid->setFixedColumns(1);
    grid->setFixedRows(firstItemRow(family));
    grid->setWordWrap(true);
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    for (int row = 0; row < family.RowCount; ++row)
        grid->setGridRowHeight(row, family.RowHeight);
    const ChecklistGridLayout& layout = checklistGridLayout(family.Family);
    if (layout.bandColouring) {
        grid->setAlternatingRowColors(true);
        // Changes a copy of the grid's own palette, so its other colours stay; Qt paints
        // alternating rows with Base and AlternateBase.
        QPalette palette = grid->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::AlternateBase, checklistBandColour());
        grid->setPalette(palette);
    }
    grid->setScrollHintsShown(true);
    grid->setScrollHintCaptions(layout.captionScrollHints);
    grid->setCursor(Qt::PointingHandCursor);
    return grid;
}

void buildChecklistGrid(const ChecklistGrid& built) {
    const ChecklistFamilyRecord& family = *built.family;
    ui::StringGrid& grid = *built.grid;
    grid.setShowGrid(true);
    if (family.HasHeaderRow) {
        for (int column = 0; column < kHeaderCaptions.size(); ++column)
            grid.setCellText(0, column, kHeaderCaptions[column]);
        // The last argument is a count of columns, not the last column: with HeaderMergeLastCol 8
        // it is 8 - 3 + 1 = 6, which covers columns 3 to 8.
        grid.mergeCells(0, 3, 1, family.HeaderMergeLastCol - 3 + 1);
        for (int row = 1; row < family.RowCount; ++row)
            grid.setCellColor(row, 2, checklistEntryColour());
    } else {
        // A family without a header row has no i.O. column, so its caption column takes the colour
        // instead.
        for (int row = 0; row < family.RowCount; ++row)
            grid.setCellColor(row, 0, checklistEntryColour());
    }

    for (const TChecklistItemRecord& item : family.Items) {
        grid.setCellText(item.Row, 0, item.Caption);
        for (const TChecklistOptionRecord& option : item.Options) {
            // An entry cell gets a colour and a hint but no check box; the continue keeps the two
            // kinds of cell apart, and the clearing functions count on that.
            if (option.isEntry()) {
                grid.setCellColor(item.Row, option.Col, checklistEntryColour());
                grid.setCellHint(item.Row, option.Col, option.Hint);
                // Percentages and month counts go to number columns: whole numbers only.
                if (option.EntryRule == store::ChecklistEntryRule::TypedText)
                    grid.setRowEditor(item.Row, ui::CellEditor::spin(0, 0, 999));
                continue;
            }
            grid.addCheckBox(item.Row, option.Col, false);
            if (!option.Caption.isEmpty())
                grid.setCellText(item.Row, option.Col, option.Caption);
        }
    }
    // The sample grid: the cell right of the last colour option (row 1) takes no input.
    if (!family.HasHeaderRow && family.Items.size() > 1) {
        // The item is found by its place in the list, not by its caption, so reordering the
        // catalogue moves the locked cell. The item needs at least one option, since back() is
        // undefined on an empty list. If the last option sits in column 5, column 6 becomes
        // read-only.
        const TChecklistItemRecord& colour = family.Items[1];
        grid.setCellReadOnly(colour.Row, colour.Options.back().Col + 1, true);
    }
}

// Goes by the length of the width list: a grid column beyond its end keeps the width it already
// had.
void applyChecklistColumnWidths(const ChecklistGrid& built) {
    const std::vector<int>& widths = checklistGridLayout(built.family->Family).columnWidths;
    for (int column = 0; column < static_cast<int>(widths.size()); ++column)
        built.grid->setGridColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

void normaliseEntryCells(const ChecklistGrid& built) {
    forEachEntryCell(*built.family,
                     [&](const TChecklistItemRecord& item, const TChecklistOptionRecord& option) {
                         const QString text = built.grid->cellText(item.Row, option.Col);
                         if (!text.isEmpty())
                             built.grid->setCellText(item.Row, option.Col, normalisedEntryText(text));
                     });
}

// Walks the cells of the grid rather than the catalogue, starting below the header and right of
// the captions, and asks each cell whether it holds a box.
void untickChecklistGrid(const ChecklistGrid& built) {
    const ChecklistFamilyRecord& family = *built.family;
    for (int row = firstItemRow(family); row < built.grid->rowCount(); ++row)
        for (int column = 1; column < built.grid->columnCount(); ++column)
            if (built.grid->hasCheckBox(row, column))
                built.grid->setChecked(row, column, false);
}

void clearEntryCells(const ChecklistGrid& built) {
    forEachEntryCell(*built.family,
                     [&](const TChecklistItemRecord& item, const TChecklistOptionRecord& option) {
                         built.grid->setCellText(item.Row, option.Col, QString());
                     });
}

// The two steps touch different cells, boxes and entries, so their order does not matter.
void clearChecklistGrid(const ChecklistGrid& built) {
    untickChecklistGrid(built);
    clearEntryCells(built);
}

void tickChecklistCells(const ChecklistGrid& built, const store::RowValues& row, bool untickOthers) {
    for (const TChecklistItemRecord& item : built.family->Items)
        for (const TChecklistOptionRecord& option : item.Options) {
            if (option.isEntry())
                continue;
            const QVariant value = columnValue(row, item.columnName(option));
            // NULL counts as not ticked. The comparison is with 1 and not a truth test: a stored 2
            // or -1 gives no tick, though toBool would give one.
            const bool ticked = !value.isNull() && value.toLongLong() == 1;
            // Without untickOthers an unticked result is not written at all, so loading two rows
            // one after the other leaves the ticks of both.
            if (ticked || untickOthers)
                built.grid->setChecked(item.Row, option.Col, ticked);
        }
}

QString normalisedEntryText(const QString& text) {
    if (text.isEmpty())
        return text;
    // Text that is no number is replaced by "0", so what was typed is lost; "2.50" becomes "2,5".
    return text::generalNumberText(text::numberOrZero(text));
}

} // namespace k4::maintenance
