/*
 * Checks the fixed checklist catalogue, which places each option of a family in a grid cell and a
 * table column. The first tests go through the whole catalogue for totals, unique column names and
 * the layout rules of the grids. The next ones look up chosen cells and columns, including some
 * that must not be found. The last one runs both lookups over each option and demands the very
 * same record, so the two directions cannot disagree.
 */
#include "store/ChecklistCatalogue.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace k4::store;

namespace {

// In each row options is the sum of checkBoxes and entries, for example 183 + 16 = 199 for Bio.
struct FamilyCounts {
    ChecklistFamily family;
    int items, options, checkBoxes, entries;
};

// The flag picks which kind is counted: true the entry cells, false the check boxes. Adding both
// results gives the total number of options.
int countOptions(const ChecklistFamilyRecord& family, bool entries) {
    int count = 0;
    for (const TChecklistItemRecord& item : family.Items)
        for (const TChecklistOptionRecord& option : item.Options)
            count += option.isEntry() == entries ? 1 : 0;
    return count;
}

} // namespace

TEST(ChecklistCatalogue, HoldsTheStatedItemsOptionsAndColumnsPerFamilyAndTable) {
    EXPECT_EQ(ChecklistCatalogue::families().size(), 11u);
    EXPECT_EQ(ChecklistCatalogue::itemCount(), 102);
    EXPECT_EQ(ChecklistCatalogue::optionCount(), 510);

    // The rows add up to the totals checked above: 102 items and 510 options. A changed family
    // therefore needs its own row, the totals and the column count of its table changed together.
    const FamilyCounts expected[] = {
        {ChecklistFamily::VK, 10, 50, 50, 0},    {ChecklistFamily::Bio, 39, 199, 183, 16},
        {ChecklistFamily::Filt, 9, 49, 47, 2},   {ChecklistFamily::STeich, 3, 17, 17, 0},
        {ChecklistFamily::PEli, 3, 13, 12, 1},   {ChecklistFamily::Hyg, 2, 9, 7, 2},
        {ChecklistFamily::PS, 9, 45, 42, 3},     {ChecklistFamily::PB, 4, 20, 19, 1},
        {ChecklistFamily::SK, 5, 20, 15, 5},     {ChecklistFamily::KE, 14, 68, 66, 2},
        {ChecklistFamily::Proben, 4, 20, 20, 0},
    };
    // Position matters here: index i must name the same family as row i of the expected counts,
    // and families() must return them in this order.
    const char* order[] = {"VK", "Bio", "Filt", "STeich", "PEli", "Hyg", "PS", "PB", "SK", "KE", "Proben"};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ChecklistFamilyRecord& f = ChecklistCatalogue::family(expected[i].family);
        SCOPED_TRACE(f.Name.toStdString());
        EXPECT_EQ(ChecklistCatalogue::families()[i].Name, order[i]);
        EXPECT_EQ(static_cast<int>(f.Items.size()), expected[i].items);
        EXPECT_EQ(countOptions(f, false), expected[i].checkBoxes);
        EXPECT_EQ(countOptions(f, true), expected[i].entries);
        EXPECT_EQ(countOptions(f, false) + countOptions(f, true), expected[i].options);
    }

    // One column stands for one option, so the five numbers again make 510. For example 88 is 49 +
    // 17 + 13 + 9, the options of Filt, STeich, PEli and Hyg.
    const std::pair<const char*, int> tables[] = {{"tblwrt_vk", 50},
                                                  {"tblwrt_bio", 199},
                                                  {"tblwrt_weitgb", 88},
                                                  {"tblwrt_sonst", 153},
                                                  {"tblwrt_probe", 20}};
    EXPECT_EQ(ChecklistCatalogue::tableNames(),
              QStringList({"tblwrt_vk", "tblwrt_bio", "tblwrt_weitgb", "tblwrt_sonst", "tblwrt_probe"}));
    for (const auto& [table, columns] : tables)
        EXPECT_EQ(ChecklistCatalogue::columnNames(QString::fromLatin1(table)).size(), columns) << table;
}

TEST(ChecklistCatalogue, ColumnNamesAreUniquePerTableAndValidFirebirdIdentifiers) {
    // One letter and up to 30 further characters allow names of 31 at most, without umlauts,
    // spaces or a leading digit, so they need no special characters in SQL.
    const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    for (const QString& table : ChecklistCatalogue::tableNames()) {
        QSet<QString> seen;
        for (const QString& column : ChecklistCatalogue::columnNames(table)) {
            EXPECT_TRUE(identifier.match(column).hasMatch()) << column.toStdString();
            // Compared in lower case because a column is looked up in any letter case; two names
            // differing only in case would make that lookup ambiguous.
            EXPECT_FALSE(seen.contains(column.toLower()))
                << "twice in " << table.toStdString() << ": " << column.toStdString();
            // The set starts anew for each table, so a name may occur again in another table.
            seen.insert(column.toLower());
        }
    }
}

TEST(ChecklistCatalogue, EveryOptionLiesInsideItsGridWithTheFirstTwoColumnsNotRequiredAndInOrder) {
    for (const ChecklistFamilyRecord& f : ChecklistCatalogue::families()) {
        SCOPED_TRACE(f.Name.toStdString());
        EXPECT_FALSE(f.GridNames.isEmpty());
        // A header takes row 0, so the items start at 1; without one the first item lies in row 0.
        int expectedRow = f.HasHeaderRow ? 1 : 0;
        for (const TChecklistItemRecord& item : f.Items) {
            // Counting up with each item demands consecutive rows, so an item cannot be inserted
            // without renumbering those after it.
            EXPECT_EQ(item.Row, expectedRow++);
            EXPECT_EQ(item.TableName, f.TableName);
            EXPECT_LT(item.Row, f.RowCount);
            ASSERT_FALSE(item.Options.empty());
            // Starting at 0 with a strict comparison keeps options out of column 0 and rules out
            // two options in the same cell. Gaps between columns remain allowed.
            int previousCol = 0;
            for (const TChecklistOptionRecord& option : item.Options) {
                EXPECT_GT(option.Col, previousCol);
                EXPECT_LT(option.Col, f.ColCount);
                previousCol = option.Col;
                // Entry cells carry a hint and no caption; captioned boxes from column 3 on.
                EXPECT_EQ(option.isEntry(), !option.Hint.isEmpty()) << item.columnName(option).toStdString();
                // Hint and entry rule go together: a check box has neither, an entry cell has
                // both.
                EXPECT_EQ(option.isEntry(), option.EntryRule != ChecklistEntryRule::None);
                // Below a header, boxes in columns 1 and 2 have no caption of their own. A family
                // without a header needs a caption in these columns too.
                if (option.isEntry() || (f.HasHeaderRow && option.Col <= 2))
                    EXPECT_TRUE(option.Caption.isEmpty()) << item.columnName(option).toStdString();
                else
                    EXPECT_FALSE(option.Caption.isEmpty()) << item.columnName(option).toStdString();
            }
            if (f.HasHeaderRow) {
                // These two suffixes belong to the first two options of each item in a family with
                // a header, in this order.
                EXPECT_EQ(item.Options[0].Suffix, "nE");
                EXPECT_EQ(item.Options[1].Suffix, "iO");
            }
        }
    }
    EXPECT_FALSE(ChecklistCatalogue::family(ChecklistFamily::Proben).HasHeaderRow);
    EXPECT_EQ(ChecklistCatalogue::family(ChecklistFamily::VK).GridNames.size(), 12);
    EXPECT_EQ(ChecklistCatalogue::family(ChecklistFamily::Hyg).GridNames,
              QStringList({"asgWB1Hyg", "asgWB2Hyg", "asgWB3Hyg"}));
}

TEST(ChecklistCatalogue, FindsTheOptionOfAGridCell) {
    // The expected result of one cell lookup. With an empty column name only the lookup itself is
    // checked, and the last two fields are not used.
    struct Case {
        ChecklistFamily family;
        int row, col;
        const char* column; // empty: the cell carries no option
        bool entry;
        const char* text; // caption of a box, hint of an entry cell
    };
    // The last three rows find nothing for different reasons: two cells carry no option, and VK
    // 0/1 lies in the header row. Row 0 of Proben, in contrast, is an ordinary item.
    const Case cases[] = {
        {ChecklistFamily::VK, 1, 3, "Lueftung_oF", false, "ohne Funktion"},
        {ChecklistFamily::VK, 1, 4, "Lueftung_nV", false, "nicht vorhanden"},
        {ChecklistFamily::VK, 6, 4, "SichtKontrWasserSpK1_nRueckstFr", false, "nicht rückstaufrei"},
        {ChecklistFamily::VK, 10, 2, "FettAbsch_iO", false, ""},
        {ChecklistFamily::Bio, 1, 4, "B_Lueftung_gering", false, "gering"},
        {ChecklistFamily::Bio, 4, 6, "B_AblDichtigk_Rueckstau", false, "nicht rückstaufrei"},
        {ChecklistFamily::Bio, 15, 5, "B_BelKompressor_Kohle", true, "Stärke Kohlelamellen [mm]"},
        {ChecklistFamily::Bio, 30, 5, "B_PumpeBetrStdZ_ZS", true, "Zählerstand [h]"},
        {ChecklistFamily::Bio, 30, 6, "B_PumpeBetrStdZ_nAblesbar", false, "nicht ablesbar"},
        {ChecklistFamily::Hyg, 1, 4, "H_UVLampe_ZS", true, "Zählerstand [h]"},
        {ChecklistFamily::KE, 3, 4, "KE_DurchflIDM_ZS", true, "Zählerstand [m³]"},
        {ChecklistFamily::PS, 8, 3, "PS3_Pumpe_oF", false, "Ohne Funktion"},
        {ChecklistFamily::SK, 3, 3, "SK_Fuellgrad_Sep", true, "Separator [%]"},
        {ChecklistFamily::Proben, 0, 1, "P_GeruchsP_ohne", false, "ohne"},
        {ChecklistFamily::Proben, 3, 3, "P_Schwimmstoffe_viel", false, "viel"},
        {ChecklistFamily::Filt, 8, 4, "", false, ""},
        {ChecklistFamily::Proben, 1, 7, "", false, ""},
        {ChecklistFamily::VK, 0, 1, "", false, ""},
    };
    for (const Case& c : cases) {
        // Family, row and column go into the trace, so a failure names its case, such as VK 1/3.
        SCOPED_TRACE(std::string(ChecklistCatalogue::family(c.family).Name.toStdString()) + " " +
                     std::to_string(c.row) + "/" + std::to_string(c.col));
        const ChecklistCell cell = ChecklistCatalogue::cell(c.family, c.row, c.col);
        // An empty cell may be asked for its column name too and then gives an empty text, so this
        // check covers both kinds of case.
        EXPECT_EQ(cell.columnName(), QString::fromUtf8(c.column));
        // An empty cell has no option to look at, so the checks below must not be reached with
        // one.
        if (!cell)
            continue;
        EXPECT_EQ(cell.Option->isEntry(), c.entry);
        // The visible text sits in a different field for each kind: the hint for an entry cell,
        // the caption for a box.
        EXPECT_EQ(c.entry ? cell.Option->Hint : cell.Option->Caption, QString::fromUtf8(c.text));
    }
    // Three entry cells, one for each rule named here, show that the rule is stored per option and
    // does not follow from being an entry.
    EXPECT_EQ(ChecklistCatalogue::cell(ChecklistFamily::Bio, 15, 5).Option->EntryRule,
              ChecklistEntryRule::WholeNumber);
    EXPECT_EQ(ChecklistCatalogue::cell(ChecklistFamily::SK, 4, 4).Option->EntryRule,
              ChecklistEntryRule::TypedText);
    EXPECT_EQ(ChecklistCatalogue::cell(ChecklistFamily::Bio, 7, 6).Option->EntryRule,
              ChecklistEntryRule::OneDecimal);
}

TEST(ChecklistCatalogue, FindsTheCellOfAColumnNameInAnyLetterCaseWithinItsTable) {
    struct Case {
        const char* table;
        const char* column;
        const char* family; // empty: not a checklist column of that table
        int row, col;
    };
    // The table is part of the question: P_Korrosion_leicht is found in tblwrt_weitgb but not in
    // tblwrt_probe, and Lueftung_oF, an option of VK, is not found in tblwrt_bio. An item name
    // without a complete suffix, such as Lueftung or Lueftung_, is no column either.
    const Case cases[] = {
        {"tblwrt_weitgb", "F_Stoerm_io", "Filt", 9, 2},
        {"tblwrt_sonst", "PB_Stoermeld_io", "PB", 4, 2},
        {"tblwrt_weitgb", "P_Korrosion_leicht", "PEli", 1, 3},
        {"tblwrt_probe", "P_Korrosion_leicht", "", 0, 0},
        {"tblwrt_probe", "p_geruchsp_ERDIG", "Proben", 0, 7},
        {"tblwrt_sonst", "KE_StMelder_oF", "KE", 2, 3},
        {"tblwrt_sonst", "KE_Stoermelder_oF", "KE", 9, 3},
        {"tblwrt_bio", "B_Stossbesch1_SchwSchDef", "Bio", 38, 5},
        {"tblwrt_bio", "B_SchlammRueckfRL_ZS", "", 0, 0},
        {"tblwrt_vk", "Lueftung", "", 0, 0},
        {"tblwrt_vk", "Lueftung_", "", 0, 0},
        {"tblwrt_vk", "SchlSpiegelMessgK1_nE", "", 0, 0},
        {"tblwrt_bio", "Lueftung_oF", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        const ChecklistCell cell =
            ChecklistCatalogue::findTableColumn(QString::fromLatin1(c.table), QString::fromLatin1(c.column));
        // An empty family marks a lookup that must fail; row and column of such a case are mere
        // fillers.
        if (*c.family == '\0') {
            EXPECT_FALSE(cell);
            continue;
        }
        // Stops the test here, because the checks below go through the pointers of the cell.
        ASSERT_TRUE(cell);
        // A table can hold several families, so the family has to come from the item that was
        // found and not from the table.
        EXPECT_EQ(ChecklistCatalogue::family(cell.Item->Family).Name, c.family);
        EXPECT_EQ(cell.Item->Row, c.row);
        EXPECT_EQ(cell.Option->Col, c.col);
    }
}

TEST(ChecklistCatalogue, CellAndColumnLookupsAgreeForEveryOption) {
    for (const ChecklistFamilyRecord& f : ChecklistCatalogue::families())
        for (const TChecklistItemRecord& item : f.Items)
            for (const TChecklistOptionRecord& option : item.Options) {
                const ChecklistCell byCell = ChecklistCatalogue::cell(f.Family, item.Row, option.Col);
                const ChecklistCell byName =
                    ChecklistCatalogue::findColumn(f.Family, item.columnName(option));
                // Addresses are compared, not contents. Both lookups have to point into the
                // catalogue's own records, and the loops take references for the same reason: a
                // copied option would have another address.
                EXPECT_EQ(byCell.Option, &option);
                EXPECT_EQ(byName.Option, &option) << item.columnName(option).toStdString();
            }
}
