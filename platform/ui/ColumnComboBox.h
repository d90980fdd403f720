#pragma once

#include <QComboBox>
#include <QStringList>

#include <vector>

class QStandardItemModel;
class QTableView;

namespace k4::ui {

// A drop-down list whose entries have several text columns. A column of width 0
// is invisible; the windows keep an entry's id there (the id column).
//
// Event rule: only the user's choice is an event. Connect `activated`; a
// selection made by code (selectId, setCurrentIndex, refilling) raises nothing
// the windows listen to.
class ColumnComboBox : public QComboBox {
    Q_OBJECT
public:
    // What the closed box shows of the selected entry.
    static constexpr int AllColumns = -1;

    explicit ColumnComboBox(QWidget* parent = nullptr);

    // Replaces columns and entries: one width per column, 0 for an invisible column.
    void setColumns(const QList<int>& widths);
    int columnCount() const { return static_cast<int>(m_widths.size()); }
    void setIdColumn(int column) { m_idColumn = column; }
    int idColumn() const { return m_idColumn; }
    // The column the closed box shows, or AllColumns: the visible columns side by side.
    void setEditColumn(int column);
    // The column's texts in bold in the drop-down (for entries added afterwards).
    void setColumnBold(int column, bool bold);

    void clearEntries();
    // One entry; missing texts are empty, surplus texts are dropped.
    void addEntry(const QStringList& texts);
    // What a list filled from no rows holds.
    enum class WhenEmpty {
        NoEntry,       // nothing, and nothing selected
        OneEmptyEntry, // one empty entry, selected
    };
    // Replaces the entries by one per row and selects the first.
    void fillEntries(const std::vector<QStringList>& rows, WhenEmpty whenEmpty);
    int entryCount() const { return count(); }
    QString entryText(int entry, int column) const;

    // Selects the entry whose id column holds `id`. When no entry has it, no
    // entry is selected and the result is false, so the caller can keep its stored value.
    bool selectId(const QString& id);
    // The id of the selected entry; empty when nothing is selected.
    QString currentId() const;
    QString currentColumnText(int column) const;

    bool isDroppedDown() const { return m_droppedDown; }
    void showPopup() override;
    void hidePopup() override;

private:
    int displayColumn() const { return columnCount(); }
    QString displayText(const QStringList& texts) const;
    void refreshDisplayTexts();
    void applyColumnWidths();

    QStandardItemModel* m_model;
    QTableView* m_view;
    QList<int> m_widths;
    QList<int> m_boldColumns;
    int m_idColumn = -1;
    int m_editColumn = 0;
    bool m_droppedDown = false;
};

} // namespace k4::ui
