#pragma once

// The faecal-sludge removals of one chamber, one column per removal (the
// latest planned date in column 1, in blue), 13 rows from the planned date to
// the hidden key. Rows 0, 6 to 11 are written back; the compartment amounts
// and the key are shown on sky blue and never written. The amount taken away
// is edited as a number with a decimal comma.

#include "store/RowValues.h"

#include "platform/db/DbError.h"
#include "platform/ui/StringGrid.h"

#include <vector>

namespace k4::plants {

// A removal cell whose text the database cannot take; found before anything of
// the removal is written, so the save stops and nothing of it is stored.
// message() names the cell, not its text.
class RemovalCellError : public db::DbError {
public:
    RemovalCellError(int chamber, int column, const QString& rowCaption);
};

class RemovalGrid : public ui::StringGrid {
    Q_OBJECT
public:
    static constexpr int kRows = 13;
    static constexpr int kAbgefahrenRow = 6;
    static constexpr int kStatusRow = 7;
    static constexpr int kKeyRow = 12;

    explicit RemovalGrid(QWidget* parent = nullptr);

    // The five status texts in code order ("zu bestellen" ... "Gebühr eingegangen").
    static const QStringList& statusTexts();
    // The code of a status text; -1 for any other text.
    static int statusCode(const QString& text);
    static bool isDateRow(int row);

    // The caption column and one empty column of width 0 (no removal).
    void reset();
    void fill(const std::vector<store::RowValues>& removals);
    int removalCount() const { return m_count; }
    // The values each removal column writes back, left to right; a date cell
    // gives its text as it stands (a stored text that is no date goes back
    // unchanged). A cell that cannot be written (an amount that is no number)
    // throws RemovalCellError naming the chamber `chamber`, the column and the row.
    std::vector<store::RowValues> removalsToWrite(int chamber) const;
    // The key of the removal in the selected column (column 1 until the user
    // selects another one); 0 without removals.
    int selectedKey() const;

private:
    void cellChanged(QTableWidgetItem* item);

    int m_count = 0;
    bool m_filling = false;
    QHash<QPair<int, int>, QString> m_accepted; // the last valid text of each date cell
};

} // namespace k4::plants
