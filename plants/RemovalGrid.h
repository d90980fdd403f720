#pragma once

// The faecal-sludge removals of one chamber, one column per removal (the
// latest planned date in column 1, in blue), 13 rows from the planned date to
// the hidden key. Rows 0, 6 to 11 are written back; the compartment amounts
// and the key are shown on sky blue and never written.

#include "store/RowValues.h"

#include "platform/ui/StringGrid.h"

#include <vector>

namespace k4::plants {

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
    // The values each removal column writes back, left to right. A column whose
    // amount is no number or whose dates are no dates is left out: it keeps what
    // is stored.
    std::vector<store::RowValues> removalsToWrite() const;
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
