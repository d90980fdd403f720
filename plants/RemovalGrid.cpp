/*
 * Shows stored removals as columns beside a caption column, lets the user edit dates, removed
 * amount and status, and turns the cells back into typed values for saving. fill resets the grid
 * and writes each record through the row table; removalsToWrite later reads the cell texts through
 * the same table, so the cells themselves are the working copy. The filling flag keeps cellChanged
 * from treating the grid's own writes as user edits, and a refused date falls back to the text
 * remembered for that cell.
 */
#include "RemovalGrid.h"

#include "core/uFormDialog.h"
#include "core/uMisc.h"

#include "platform/text/NumberText.h"
#include "platform/ui/DateEdit.h"

#include <QHeaderView>

namespace k4::plants {

using core::DebugSwitchOn;
using core::kOkButton;
using core::ShowDialog;

using store::RowValues;

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0); // clSkyBlue
const QColor kWindowText(Qt::black);

// A stored amount with three places; nothing for NULL.
QString amountText(const QVariant& amount) {
    return amount.isNull() ? QString() : text::formatNumber(QStringLiteral("%.3f"), amount.toDouble());
}
const QColor kLatest(Qt::blue);
constexpr int kCaptionWidth = 168;
constexpr int kRemovalWidth = 110;
constexpr int kRowHeight = 19;
constexpr int kAmountPlaces = 3;
constexpr double kMostAmount = 99999999.999; // within the column's 14 whole digits
// SQL code and engine code of the server's own "conversion error from string".
constexpr long kConversionSqlCode = -413;
constexpr long kConversionEngineCode = 335544334;

// What each row shows, and which column it belongs to.
struct RemovalRow {
    const char* caption;
    const char* column;
    bool amount; // shown "%.3f"
};

// Indexed by grid row, so the order is fixed: kAbgefahrenRow (6), kStatusRow (7), kKeyRow (12),
// isDateRow and neverWritten all name positions in this table. Moving an entry would save its cell
// under the wrong rule.
const RemovalRow kRowTable[RemovalGrid::kRows] = {
    {"Solltermin der Abfuhr", "SollTermin", false},
    {"Kammer 1 [m³]", "Kammer1", true},
    {"Kammer 2 [m³]", "Kammer2", true},
    {"Kammer 3 [m³]", "Kammer3", true},
    {"Kammer 4 [m³]", "Kammer4", true},
    {"abzufahrende Gesamtmenge [m³]", "Gesamtmenge", true},
    {"abgefahrene Menge [m³]", "Abgefahren", true},
    {"Status", "Status", false},
    {"Abfuhr bestellt", "AbfuhrBestellt", false},
    {"Abfuhr erfolgt", "AbfuhrErfolgt", false},
    {"Gebührenbescheid versendet", "GebuehrenbVersendet", false},
    {"Gebühr eingegangen", "GebuehrenbEingegangen", false},
    {"[- AnlVKFaekalID -]", "AnlVKFaekalID", false},
};

bool neverWritten(int row) {
    return (row >= 1 && row <= 5) || row == RemovalGrid::kKeyRow;
}

} // namespace

RemovalGrid::RemovalGrid(QWidget* parent)
    : ui::StringGrid(kRows, 2, parent) {
    setFixedColumns(1);
    for (int row = 0; row < kRows; ++row) {
        setCellText(row, 0, QString::fromUtf8(kRowTable[row].caption));
        setGridRowHeight(row, kRowHeight);
        if (isDateRow(row))
            setRowEditor(row, ui::CellEditor::date());
    }
    setRowEditor(kAbgefahrenRow, ui::CellEditor::spin(kAmountPlaces, 0, kMostAmount));
    setRowEditor(kStatusRow, ui::CellEditor::comboList(statusTexts()));
    // A hidden row keeps its text, so selectedKey and removalsToWrite can read the key at height
    // 0.
    setGridRowHeight(kKeyRow, DebugSwitchOn() ? kRowHeight : 0);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    reset();
    connect(this, &QTableWidget::itemChanged, this, &RemovalGrid::cellChanged);
}

// The position in the list is the stored code, e.g. "Abfuhr erfolgt" is 2, so the texts must keep
// their order.
const QStringList& RemovalGrid::statusTexts() {
    static const QStringList texts = {
        QStringLiteral("zu bestellen"), QStringLiteral("Abfuhr bestellt"), QStringLiteral("Abfuhr erfolgt"),
        QStringLiteral("Gebührenbescheid versendet"), QStringLiteral("Gebühr eingegangen")};
    return texts;
}

int RemovalGrid::statusCode(const QString& text) {
    return static_cast<int>(statusTexts().indexOf(text));
}

bool RemovalGrid::isDateRow(int row) {
    return row == 0 || (row >= 8 && row <= 11);
}

void RemovalGrid::reset() {
    m_filling = true;
    setColumnCount(2);
    m_count = 0;
    // Entries are keyed by row and column; left in place, they could be restored into cells that
    // now belong to other removals.
    m_accepted.clear();
    for (int row = 0; row < kRows; ++row)
        setCellText(row, 1, QString());
    setGridColumnWidth(0, kCaptionWidth);
    setGridColumnWidth(1, 0);
    setCurrentCell(-1, -1);
    m_filling = false;
}

// Columns follow the order of the vector and nothing is sorted here, so the caller must put the
// latest removal first for the blue text to be right.
void RemovalGrid::fill(const std::vector<RowValues>& removals) {
    reset();
    if (removals.empty())
        return;
    // Must come after reset(), which ends by clearing the flag.
    m_filling = true;
    m_count = static_cast<int>(removals.size());
    setColumnCount(m_count + 1);
    for (int i = 1; i <= m_count; ++i) {
        const RowValues& removal = removals[static_cast<std::size_t>(i - 1)];
        setGridColumnWidth(i, kRemovalWidth);
        for (int row = 0; row < kRows; ++row) {
            const QVariant value = removal.value(QString::fromLatin1(kRowTable[row].column));
            const QString text = value.isNull() ? QString() : value.toString();
            if (row == kStatusRow) {
                // NULL counts as code 0 and shows "zu bestellen", so saving then writes 0. A code
                // outside 0 to 4 gives an empty cell.
                const int code = value.isNull() ? 0 : value.toInt();
                setCellText(row, i, statusTexts().value(code));
            } else {
                setCellText(row, i, kRowTable[row].amount ? amountText(value) : text);
            }
            // The stored text is remembered unchecked, so a refused edit can bring back a stored
            // text that is no date.
            if (isDateRow(row))
                m_accepted.insert({row, i}, text);
            if (neverWritten(row))
                setCellColor(row, i, kSkyBlue);
            setCellFontColor(row, i, i == 1 ? kLatest : kWindowText);
        }
    }
    m_filling = false;
}

// A date cell takes only a real date; anything else is refused and the cell
// shows its last valid date again.
void RemovalGrid::cellChanged(QTableWidgetItem* item) {
    if (m_filling || item->column() < 1 || !isDateRow(item->row()) || item->column() > m_count)
        return;
    const QPair<int, int> cell{item->row(), item->column()};
    const QString text = item->text();
    if (ui::textToDate(text).isValid()) {
        m_accepted.insert(cell, text);
        return;
    }
    // setText emits itemChanged again; the flag stops that nested call from checking the restored
    // text.
    m_filling = true;
    item->setText(m_accepted.value(cell));
    m_filling = false;
    ShowDialog(QStringLiteral("Ungültiges Datum"),
               QStringLiteral("\"%1\" ist kein gültiges Datum. Bitte geben Sie ein Datum in der Form "
                              "TT.MM.JJJJ ein.")
                   .arg(text),
               kOkButton);
}

RemovalCellError::RemovalCellError(int chamber, int column, const QString& rowCaption)
    : db::DbError(QStringLiteral("Vorklärung %1, Abfuhr in Spalte %2, Zeile \"%3\": der Wert ist keine "
                                 "Zahl und kann nicht gespeichert werden.")
                      .arg(chamber)
                      .arg(column)
                      .arg(rowCaption),
                  kConversionSqlCode, kConversionEngineCode) {
}

std::vector<RowValues> RemovalGrid::removalsToWrite(int chamber) const {
    std::vector<RowValues> removals;
    for (int i = 1; i <= m_count; ++i) {
        RowValues values;
        for (int row = 0; row < kRows; ++row) {
            const QString column = QString::fromLatin1(kRowTable[row].column);
            const QString text = cellText(row, i);
            if (isDateRow(row)) {
                // An edit is taken only as a date (cellChanged); what stands is stored or taken.
                values.insert(column, text);
            } else if (row == kAbgefahrenRow) {
                const std::optional<double> amount = text::parseDecimalComma(text);
                // Blank becomes NULL, "12,5" becomes 12.5, and text that is no number ends the
                // whole call, so no partial list is returned.
                if (!text.trimmed().isEmpty() && !amount)
                    throw RemovalCellError(chamber, i, QString::fromUtf8(kRowTable[row].caption));
                values.insert(column, amount ? QVariant(*amount) : QVariant());
            } else if (row == kStatusRow && statusCode(text) >= 0) {
                // A text outside the list has code -1 and fails the condition above; the Status
                // column is then absent from the values, not NULL or 0.
                values.insert(column, statusCode(text));
            } else if (row == kKeyRow) {
                values.insert(column, text.toInt());
            }
        }
        // Rows 1 to 5 match none of the branches, so the compartment and total columns are absent
        // here.
        removals.push_back(values);
    }
    return removals;
}

int RemovalGrid::selectedKey() const {
    if (m_count == 0)
        return 0;
    // The caption column (0) and no selection (-1, as reset leaves it) both fall back to column 1.
    const int column = currentColumn() >= 1 && currentColumn() <= m_count ? currentColumn() : 1;
    return cellText(kKeyRow, column).toInt();
}

} // namespace k4::plants
