/*
 * Each test works on real checklist grids built from the catalogue, one for each family a test
 * asks for, with the option rules connected to them. A case puts a row into a starting state by
 * setting boxes directly, then flips one box and emits the grid's click signal, which is what sets
 * the rules going. The boxes still ticked in that row are then read back as names and compared as
 * a whole set. Rows and boxes are found by their captions, so the cases do not depend on the
 * layout. The last test needs no grid and compares the rule sets with the catalogue itself.
 */
#include "maintenance/ChecklistOptionRules.h"

#include "platform/ui/StringGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace k4;
using namespace k4::maintenance;
using F = store::ChecklistFamily;

namespace {

// One grid of each family, built from the catalogue as the window builds it,
// with the rules connected.
class ChecklistOptionRulesTest : public ::testing::Test {
protected:
    // Builds the family's grid on the first request and hands out the same one afterwards, so the
    // rules are connected to it once only. Ticks and texts therefore stay from one use to the next
    // within a test, and a caller that needs an empty grid has to untick it first.
    ChecklistGrid& grid(F family) {
        auto& built = m_grids[family];
        // The map makes an entry with a null grid on first access, and that null marks a family
        // not built yet. The order below matters: the grid must exist before it is filled, and the
        // rules are connected to the filled grid.
        if (!built.grid) {
            built = {&ChecklistCatalogue::family(family), 1, nullptr};
            built.grid = createChecklistGrid(*built.family, 1, &m_parent);
            buildChecklistGrid(built);
            connectChecklistOptionRules({built}, &m_parent);
        }
        return built;
    }

    // Gives the grid row the catalogue notes for the item, not its position in the list. A caption
    // that is not found fails the test without ending it, and -1 goes back.
    static int rowOf(const ChecklistGrid& built, const QString& caption) {
        for (const TChecklistItemRecord& item : built.family->Items)
            if (item.Caption == caption)
                return item.Row;
        ADD_FAILURE() << "no row " << caption.toStdString();
        return -1;
    }
    // "n.E." and "i.O." name columns 1 and 2 of the checklist grids; every
    // other name is the caption beside a box.
    static int columnOf(const ChecklistGrid& built, int row, const QString& name) {
        // These two are answered by position and before the search, since their boxes have no
        // caption in the cell that the search could match. The search itself compares whole texts,
        // so "ohne" does not find "ohne Funktion".
        if (built.family->HasHeaderRow && name == QLatin1String("n.E."))
            return 1;
        if (built.family->HasHeaderRow && name == QLatin1String("i.O."))
            return 2;
        for (int column = 1; column < built.grid->columnCount(); ++column)
            if (built.grid->cellText(row, column) == name)
                return column;
        ADD_FAILURE() << "no box " << name.toStdString();
        return -1;
    }
    // The way back from columnOf: a cell with text goes by that text, and an empty one is "n.E."
    // in column 1 and "i.O." elsewhere. Both must agree on these names, or the expected sets would
    // not match.
    static QString nameOf(const ChecklistGrid& built, int row, int column) {
        const QString text = built.grid->cellText(row, column);
        if (!text.isEmpty())
            return text;
        return column == 1 ? QStringLiteral("n.E.") : QStringLiteral("i.O.");
    }
    // A set, so the order in which a case lists its boxes does not matter.
    static std::set<QString> ticked(const ChecklistGrid& built, int row) {
        std::set<QString> names;
        for (int column = 1; column < built.grid->columnCount(); ++column)
            if (built.grid->isChecked(row, column))
                names.insert(nameOf(built, row, column));
        return names;
    }
    // The user's toggle of a box, as the grid reports it.
    static void toggle(const ChecklistGrid& built, int row, int column) {
        // The new state is set before the signal goes out, so the rules find the box as it is
        // after the click. Emitting by hand is what tells this apart from the plain setChecked
        // calls that prepare a row.
        const bool state = !built.grid->isChecked(row, column);
        built.grid->setChecked(row, column, state);
        Q_EMIT built.grid->checkBoxClicked(row, column, state);
    }

    QWidget m_parent;
    std::map<F, ChecklistGrid> m_grids;
};

// One tick in one row. "before" may hold combinations that the rules would not leave standing,
// because it is set without the click signal.
struct RuleCase {
    F family;
    const char* row;
    std::vector<const char*> before;
    const char* tick;
    std::vector<const char*> after; // every ticked box of the row afterwards
};

// The captions contain umlauts, so they are read as UTF-8 to match the texts in the grid.
std::set<QString> names(const std::vector<const char*>& list) {
    std::set<QString> set;
    for (const char* name : list)
        set.insert(QString::fromUtf8(name));
    return set;
}

} // namespace

TEST_F(ChecklistOptionRulesTest, ATickUnticksWhatContradictsItInItsRowByTheFamilysRules) {
    // The same captions can behave differently by family. In the VK row "Lüftung", ticking
    // "gering" beside "ohne Funktion" leaves both, while in the Bio row of that name only "gering"
    // stays. In the VK row, ticking "nicht vorhanden" clears both of them.
    const RuleCase cases[] = {
        // n.E. and i.O. over everything captioned.
        {F::VK, "Korrosion", {"i.O.", "leicht", "Tauchwand"}, "n.E.", {"n.E."}},
        {F::VK, "Korrosion", {"n.E.", "leicht", "Tauchwand", "Wandungen"}, "i.O.", {"i.O."}},
        {F::Proben, "Geruchsprobe", {}, "ohne", {"ohne"}},
        // Options untick n.E. and i.O., then the caption rules.
        {F::VK,
         "Korrosion",
         {"n.E.", "i.O.", "leicht", "Tauchwand", "Trennwand", "Wandungen"},
         "stark",
         {"stark", "Tauchwand", "Trennwand", "Wandungen"}},
        {F::VK, "Lüftung", {"ohne Funktion"}, "gering", {"ohne Funktion", "gering"}},
        {F::VK, "Lüftung", {"ohne Funktion", "gering"}, "nicht vorhanden", {"nicht vorhanden"}},
        {F::VK, "Lüftung", {"nicht vorhanden"}, "gering", {"gering"}},
        {F::Bio, "Lüftung", {"ohne Funktion"}, "gering", {"gering"}},
        {F::Bio, "Lüftung", {"gering", "nicht vorhanden"}, "ohne Funktion", {"ohne Funktion"}},
        {F::Bio, "Lüftung", {"ohne Funktion"}, "nicht vorhanden", {"nicht vorhanden"}},
        {F::Bio, "Korrosion", {"leicht"}, "stark", {"stark"}},
        {F::Bio, "Einzäunung", {"defekt"}, "nicht vorhanden", {"nicht vorhanden"}},
        {F::Bio,
         "(Druck-)Belüftung",
         {"Lufteintrag gering"},
         "ohne Funktion",
         {"Lufteintrag gering", "ohne Funktion"}},
        {F::Filt, "Lüftung", {"ohne Funktion"}, "nicht vorhanden", {"ohne Funktion", "nicht vorhanden"}},
        {F::Filt, "Lüftung", {"ohne Funktion", "nicht vorhanden"}, "gering", {"gering", "nicht vorhanden"}},
        {F::Filt, "Korrosion", {"leicht"}, "stark", {"stark"}},
        {F::PEli, "Korrosion", {"stark"}, "leicht", {"leicht"}},
        {F::PS, "Schacht 1", {"Bauwerksschäden schwach"}, "Bauwerksschäden stark", {"Bauwerksschäden stark"}},
        {F::PS,
         "Pumpe 1",
         {"n.E.", "i.O.", "Schwimmerschalter defekt"},
         "Ohne Funktion",
         {"Ohne Funktion", "Schwimmerschalter defekt"}},
        {F::PB,
         "Behälter",
         {"Bauwerksschäden stark"},
         "Bauwerksschäden schwach",
         {"Bauwerksschäden schwach"}},
        {F::KE,
         "Kontrollschacht",
         {"Bauwerksschäden stark", "verschlammt"},
         "Bauwerksschäden schwach",
         {"Bauwerksschäden schwach", "verschlammt"}},
        {F::STeich, "Einzäunung", {"defekt"}, "nicht vorhanden", {"defekt", "nicht vorhanden"}},
        {F::Hyg, "UV-Lampe", {"n.E."}, "ohne Funktion", {"ohne Funktion"}},
        {F::SK,
         "Beschickungspumpe",
         {"i.O.", "Schwimmerschalter defekt"},
         "ohne Funktion",
         {"ohne Funktion", "Schwimmerschalter defekt"}},
        // The sample grid's own rules.
        {F::Proben,
         "Geruchsprobe",
         {"schwach", "stark", "faulig", "jauchig", "muffig", "erdig"},
         "ohne",
         {"ohne"}},
        {F::Proben, "Trübung", {"keine", "schwach", "stark"}, "undurchsichtig", {"undurchsichtig"}},
        {F::Proben, "Trübung", {"keine", "undurchsichtig", "stark"}, "schwach", {"schwach"}},
        {F::Proben, "Färbung", {"keine", "schwach", "braun"}, "gelb", {"schwach", "braun", "gelb"}},
        {F::Proben, "Färbung", {"stark", "grau"}, "schwach", {"schwach", "grau"}},
        {F::Proben, "Schwimmstoffe", {"keine", "gering"}, "viel", {"viel"}},
    };
    for (const RuleCase& c : cases) {
        ChecklistGrid& built = grid(c.family);
        // Cases of one family share a grid, so the ticks left by the case before have to go first.
        untickChecklistGrid(built);
        const int row = rowOf(built, QString::fromUtf8(c.row));
        for (const char* before : c.before)
            built.grid->setChecked(row, columnOf(built, row, QString::fromUtf8(before)), true);
        toggle(built, row, columnOf(built, row, QString::fromUtf8(c.tick)));
        // The whole set is compared, so a box cleared by mistake fails the case just as one
        // wrongly left ticked does.
        EXPECT_EQ(ticked(built, row), names(c.after))
            << built.family->Name.toStdString() << " / " << c.row << " / " << c.tick;
    }
}

TEST_F(ChecklistOptionRulesTest, NotRequiredKeepsTheReadingsAndUntickingChangesNothing) {
    ChecklistGrid& bio = grid(F::Bio);
    const int row = rowOf(bio, QStringLiteral("Belüftung, Kompressor"));
    // The first of the two readings lies two columns to the right of the "ohne Funktion" box and
    // the second directly after it. Finding them from the box keeps the test free of fixed column
    // numbers.
    const int coal = columnOf(bio, row, QStringLiteral("ohne Funktion")) + 2;
    bio.grid->setCellText(row, coal, QStringLiteral("12"));
    bio.grid->setCellText(row, coal + 1, QStringLiteral("345,5"));
    for (const char* name : {"i.O.", "ohne Funktion", "Membrane beschädigt"})
        bio.grid->setChecked(row, columnOf(bio, row, QString::fromUtf8(name)), true);
    // Column 1 is "n.E.", which clears the three boxes ticked above. The readings "12" and "345,5"
    // are text cells and have to survive it.
    toggle(bio, row, 1);
    EXPECT_EQ(ticked(bio, row), names({"n.E."}));
    EXPECT_EQ(bio.grid->cellText(row, coal), "12");
    EXPECT_EQ(bio.grid->cellText(row, coal + 1), "345,5");

    // Unticking any box leaves every other one as it is, in every family.
    for (const F family : {F::VK, F::Proben}) {
        ChecklistGrid& built = grid(family);
        const int first = built.family->Items.front().Row;
        // Ticks the row's boxes without the click signal, so boxes that exclude each other stand
        // ticked together. Only then would a rule that wrongly runs on unticking have something to
        // clear.
        for (int column = 1; column < built.grid->columnCount(); ++column)
            built.grid->setChecked(first, column, true);
        const std::set<QString> all = ticked(built, first);
        // Column 2 was ticked just above, so this toggle unticks it. The row must then hold the
        // earlier set less this one name.
        toggle(built, first, 2);
        std::set<QString> expected = all;
        expected.erase(nameOf(built, first, 2));
        EXPECT_EQ(ticked(built, first), expected) << built.family->Name.toStdString();
    }
}

// The rules name options by caption, so a caption that no option of the family bears could not
// match a box, and the rule would do nothing without any error. The two captions of a pair need
// only occur somewhere in the family, since all rows are collected into one set.
TEST(ChecklistOptionRuleSets, EveryFamilyHasItsRulesAndTheirCaptionsExistInItsRows) {
    for (const ChecklistFamilyRecord& family : ChecklistCatalogue::families()) {
        const ChecklistOptionRuleSet& rules = checklistOptionRuleSet(family.Family);
        std::set<QString> captions;
        for (const TChecklistItemRecord& item : family.Items)
            for (const TChecklistOptionRecord& option : item.Options)
                captions.insert(option.Caption);
        for (const auto& [first, second] : rules.exclusivePairs) {
            EXPECT_TRUE(captions.contains(first)) << family.Name.toStdString() << " " << first.toStdString();
            EXPECT_TRUE(captions.contains(second))
                << family.Name.toStdString() << " " << second.toStdString();
        }
        // "nicht vorhanden" is looked for only where the family's rules use it, as other families
        // need not have such an option.
        if (rules.notPresentExcludes) {
            EXPECT_TRUE(captions.contains(QStringLiteral("nicht vorhanden"))) << family.Name.toStdString();
        }
    }
}
