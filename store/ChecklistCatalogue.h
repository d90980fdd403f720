#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace k4::store {

// The maintenance checklist: every inspection item a maintenance can hold, its
// options and the database column of each option. Constant data; the single
// source of the checklist column names of the maintenance tables.

enum class ChecklistFamily { VK, Bio, Filt, STeich, PEli, Hyg, PS, PB, SK, KE, Proben };

enum class ChecklistOptionKind { CheckBox, Entry };

// How an entry cell's text becomes its column value when a maintenance is saved.
enum class ChecklistEntryRule {
    None,        // check boxes
    OneDecimal,  // read as a number, rounded to one decimal
    WholeNumber, // read as a number, rounded to a whole number
    TypedText,   // the cell text unchanged
};

struct TChecklistOptionRecord {
    int Col = 0;    // grid column: 1 "n.E.", 2 "i.O.", 3 and beyond defects and values
    QString Suffix; // option part of the column name
    ChecklistOptionKind Kind = ChecklistOptionKind::CheckBox;
    QString Caption; // text beside a check box in column 3 and beyond
    QString Hint;    // note of an entry cell, naming the value and its unit
    ChecklistEntryRule EntryRule = ChecklistEntryRule::None;

    bool isEntry() const { return Kind == ChecklistOptionKind::Entry; }
};

struct TChecklistItemRecord {
    ChecklistFamily Family = ChecklistFamily::VK;
    int Row = 0;     // grid row; row 0 is the header row except in family Proben
    QString ItemKey; // stem of the column names of the row's options
    QString Caption; // text of column 0
    QString TableName;
    std::vector<TChecklistOptionRecord> Options; // ascending Col

    // ItemKey + "_" + Suffix.
    QString columnName(const TChecklistOptionRecord& option) const;
};

struct ChecklistFamilyRecord {
    ChecklistFamily Family = ChecklistFamily::VK;
    QString Name;      // "VK", "Bio", ...
    QString TableName; // maintenance table holding the family's columns
    // Selects the table row that grid n shows ("VKNummer", ...); empty: one row per maintenance.
    QString RowNumberColumn;
    QStringList GridNames; // one grid per numbered row, in number order
    int ColCount = 0;
    int RowCount = 0; // header row included where there is one
    int RowHeight = 0;
    bool HasHeaderRow = true;
    int HeaderMergeLastCol = 0;              // the header cell of column 3 spans up to this column
    std::vector<TChecklistItemRecord> Items; // ascending Row
};

// One option cell of a grid: its item and option, or neither when the cell carries no option.
struct ChecklistCell {
    const TChecklistItemRecord* Item = nullptr;
    const TChecklistOptionRecord* Option = nullptr;

    explicit operator bool() const { return Option != nullptr; }
    QString columnName() const { return Item ? Item->columnName(*Option) : QString(); }
};

class ChecklistCatalogue {
public:
    // The eleven families in catalogue order.
    static const std::vector<ChecklistFamilyRecord>& families();
    static const ChecklistFamilyRecord& family(ChecklistFamily family);
    static std::optional<ChecklistFamily> familyByName(QStringView name);
    // The families whose columns live in a table, in catalogue order.
    static std::vector<const ChecklistFamilyRecord*> familiesOfTable(QStringView tableName);

    // From a grid cell to its option.
    static ChecklistCell cell(ChecklistFamily family, int row, int col);
    // From a column name (any letter case) to its cell, within one family or one table.
    static ChecklistCell findColumn(ChecklistFamily family, QStringView columnName);
    static ChecklistCell findTableColumn(QStringView tableName, QStringView columnName);

    // The column names of a table's checklist columns, in catalogue order.
    static QStringList columnNames(QStringView tableName);
    // The maintenance tables that hold checklist columns, in catalogue order.
    static QStringList tableNames();

    static int itemCount();
    static int optionCount();
};

} // namespace k4::store
