/*
 * Drives the maintenance window, TfrmWartungen, against a test database and checks it from two
 * sides: the state of its controls and the rows read back through admin. A test puts a maintenance
 * number into main->SelectedWrtID and then has the main window open or reuse the child window,
 * since the number travels by that member and not as an argument. Answers for dialogs are queued
 * in services before the call that raises them, and the captions and texts shown are read from
 * there afterwards. A rating has to be set before a close or a change to another maintenance, or
 * the save gate keeps the window where it is. The windows and flags such as ActivePageKind and
 * ReadOnlyMode are global, so teardown destroys the windows before it drops the connection.
 */
#include "maintenance/uFormWartungen.h"

#include "maintenance/MaintenancePageFields.h"

#include "core/RecordLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "plants/MaintenanceListSection.h"
#include "plants/uFormAnlagen.h"

#include "platform/db/Connection.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include "MaintenanceWindowFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;
using k4::plants::TfrmAnlagen;

namespace {

// Tally over the checklist grids. The groups overlap: texts counts a cell with any text, whether
// or not the cell was also counted as a check box or an entry cell.
struct GridCounts {
    int checkBoxes = 0;
    // The part of checkBoxes that is ticked, so it cannot exceed that number.
    int ticked = 0;
    int texts = 0;
    // Cells without a check box that carry a hint; the hint is what marks them as places to type
    // into.
    int entryCells = 0;
};

// Walks the grids cell by cell and sorts each cell by check box first, then by hint. It also
// expects the entry colour on the way; a wrong colour fails the calling test but does not stop the
// count.
GridCounts countCells(const TfrmWartungen& window) {
    GridCounts counts;
    for (const ChecklistGrid& built : window.checklistGrids()) {
        const ui::StringGrid& grid = *built.grid;
        // A family with a header row starts at row 1, so that header captions stay out of texts.
        // The sample grid has items in row 0 already and must be counted from there.
        for (int row = built.family->HasHeaderRow ? 1 : 0; row < grid.rowCount(); ++row) {
            for (int column = 0; column < grid.columnCount(); ++column) {
                if (grid.hasCheckBox(row, column)) {
                    ++counts.checkBoxes;
                    counts.ticked += grid.isChecked(row, column) ? 1 : 0;
                } else if (!grid.cellHint(row, column).isEmpty()) {
                    ++counts.entryCells;
                    EXPECT_EQ(grid.cellColor(row, column), checklistEntryColour());
                }
                // Stands outside the branches above, so a filled entry cell raises both entryCells
                // and texts. Exact totals of texts therefore need the entry cells emptied first.
                counts.texts += grid.cellText(row, column).isEmpty() ? 0 : 1;
            }
        }
    }
    return counts;
}

// Ticks the first check box of every item row of every grid.
void tickEveryRow(const TfrmWartungen& window) {
    // Goes by the catalogue and not by the cells: the item gives the row and the option gives the
    // column.
    for (const ChecklistGrid& built : window.checklistGrids())
        for (const TChecklistItemRecord& item : built.family->Items)
            for (const TChecklistOptionRecord& option : item.Options)
                if (!option.isEntry()) {
                    // Entry options are passed over because they take text. The break leaves the
                    // option loop after one tick, and an item with nothing but entry options gets
                    // none.
                    built.grid->setChecked(item.Row, option.Col, true);
                    break;
                }
}

// Common ground of the window tests: it starts the main window, opens maintenances by number and
// finds controls of the window now open by their object names.
class MaintenanceWindowTest : public test::MaintenanceWindowFixture {
protected:
    void SetUp() override { startMainWindow(QStringLiteral("192.0.2.10")); }
    // The order matters. A maintenance window gives back its customer lock when it is destroyed,
    // which writes to the database, so the connection goes last. Deleting a null pointer does
    // nothing, so tests that closed their windows themselves need no special case.
    void TearDown() override {
        delete frmWartungen();
        delete plantWindow.data();
        dbMain().disconnect();
    }

    // The smallest number gives the same maintenance on repeated calls, so a test can open it
    // twice and compare, as long as the rows stay.
    int anyMaintenance() {
        return test::valueOf(*admin, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\"")).toInt();
    }

    // Opens the maintenance the way the program does: number first, then the window. A window
    // already open is reused, so the reference may be to the same object as before.
    TfrmWartungen& open(int wrtId) {
        main->SelectedWrtID = QString::number(wrtId);
        auto* window =
            test::withEveryPage(dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen)));
        // Lets events queued during the opening run before the test looks at the controls.
        QApplication::processEvents();
        // EXPECT and not ASSERT, because the ASSERT macros leave with a plain return, which a
        // function returning a reference cannot do.
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Searches the window's whole tree, so controls on pages not shown are found too. A control of
    // that name but of another type counts as not found. The search starts at the global window,
    // so a window has to be open.
    template <typename Control> Control* control(const QString& name) const {
        auto* found = frmWartungen()->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Filled just by the tests that go through the plant window. As a QPointer it turns null when
    // the window is destroyed elsewhere, which keeps the delete in TearDown from hitting it twice.
    QPointer<TfrmAnlagen> plantWindow;
};

} // namespace

// Point and comma both pass as the decimal sign and the result has a comma without trailing zeros:
// "12.50" becomes "12,5" and "3,0" becomes "3". Text that is no number, which includes "1.234,5"
// with both signs, becomes "0", while an empty text stays empty.
TEST(ChecklistEntryText, IsOneNumberFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"12.50", "12,5"}, {"3,0", "3"}, {"0,25", "0,25"},   {"1.234,5", "0"},
        {"abc", "0"},      {"", ""},     {"2,345", "2,345"}, {"-4", "-4"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(normalisedEntryText(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST_F(MaintenanceWindowTest, EveryFieldNamesAColumnOfTheSchema) {
    // The field tables that tie controls to database columns. A new table has to be added here by
    // hand to be covered.
    const std::vector<const std::vector<MaintenanceField>*> tables = {
        &headerFields(),       &ChamberTab::fieldTable(), &stageKeyFields(),           &treatmentKeyFields(),
        &stageRemarksFields(), &treatmentRemarksFields(), &otherChecksRemarksFields(), &sampleFields(),
        &sampleStageFields(),  &ratingFields(),           &operatorFields(),           &firmFields(),
        &internalNotesFields()};
    int columns = 0;
    for (const std::vector<MaintenanceField>* table : tables) {
        for (const MaintenanceField& field : *table) {
            // An entry without a column is not stored under a column name of its own, so there is
            // nothing to look up.
            if (field.data.column.isEmpty())
                continue;
            ++columns;
            // Firebird keeps these system names padded with blanks, hence the TRIM on both. The
            // comparison is exact in case, so a name that differs in one capital letter gives 0
            // and fails.
            EXPECT_EQ(
                test::valueOf(*admin,
                              "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE TRIM(RDB$RELATION_NAME) = ? "
                              "AND TRIM(RDB$FIELD_NAME) = ?",
                              {field.data.table, field.data.column}),
                "1")
                << field.data.table.toStdString() << "." << field.data.column.toStdString();
        }
    }
    // A floor and not an exact number: it catches empty tables, with which the loop above would
    // pass without checking anything.
    EXPECT_GT(columns, 100);
}

// Every text field takes at most what its column holds, so a save never fails
// on a text the user could type.
TEST_F(MaintenanceWindowTest, EveryTextFieldTakesAtMostItsColumnsLength) {
    TfrmWartungen& window = open(anyMaintenance());
    int texts = 0;
    for (const std::vector<MaintenanceField>* table :
         {&headerFields(), &sampleFields(), &operatorFields(), &firmFields(), &internalNotesFields(),
          &ChamberTab::fieldTable()}) {
        for (const MaintenanceField& field : *table) {
            const ui::FieldKind kind = field.data.kind;
            // Leaves the bound controls that hold free text. Numbers, dates and fixed lists have
            // no length a user could exceed by typing.
            if (field.data.column.isEmpty() || field.control != MaintenanceControl::Bound ||
                (kind != ui::FieldKind::Text && kind != ui::FieldKind::EditableList &&
                 kind != ui::FieldKind::Memo))
                continue;
            // A column's length is stored with its field source, so the column is joined to it.
            // The last condition drops one field type altogether; for such a column no row comes
            // back and length is empty, which differs from the 0 of a column without a character
            // length.
            const QString length = test::valueOf(
                *admin,
                "SELECT COALESCE(f.RDB$CHARACTER_LENGTH, 0) FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f "
                "ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE WHERE TRIM(r.RDB$RELATION_NAME) = ? AND "
                "TRIM(r.RDB$FIELD_NAME) = ? AND f.RDB$FIELD_TYPE <> 261",
                {field.data.table, field.data.column});
            const std::string name = field.data.control.toStdString();
            // The name is asked for with number 1, so where a control is repeated per chamber, the
            // first chamber's stands for the others.
            QWidget* control = window.findChild<QWidget*>(ui::numberedName(field.data.control, 1));
            ASSERT_NE(control, nullptr) << name;
            // For a memo the expectation is turned round: no row means that the column has no
            // fixed length, so the memo needs no limit.
            if (kind == ui::FieldKind::Memo) {
                EXPECT_TRUE(length.isEmpty()) << name << ": a memo on a text column of fixed length";
                continue;
            }
            ++texts;
            ASSERT_FALSE(length.isEmpty()) << name;
            // An editable list has no limit of its own here; the line edit inside the combo box is
            // what the user types into, so that one is measured.
            const QLineEdit* edit = kind == ui::FieldKind::Text
                                        ? qobject_cast<QLineEdit*>(control)
                                        : qobject_cast<QComboBox*>(control)->lineEdit();
            EXPECT_EQ(edit->maxLength(), length.toInt()) << name;
        }
    }
    // Guards against a filter that lets nothing through, as memos are not counted and skipped
    // fields leave no trace.
    EXPECT_GT(texts, 25);
}

TEST_F(MaintenanceWindowTest, BuildsTheGridsFromTheCatalogueAndRebuildsThemUnticked) {
    TfrmWartungen& window = open(anyMaintenance());
    // Stops the test when the number of grids is off, since the totals below would then be wrong
    // in a way that says little.
    ASSERT_EQ(window.checklistGrids().size(), 33u);
    // The load ticks what the maintenance holds; building again starts unticked.
    // Entry cells keep their text through a build, so the loaded ones are emptied first.
    for (const ChecklistGrid& grid : window.checklistGrids())
        clearEntryCells(grid);
    window.BuildForm();

    // Totals over all 33 grids. They follow from the catalogue, so adding or removing an item,
    // option or caption there means adapting these numbers too. With the entry cells emptied,
    // texts holds just what the build itself wrote.
    const GridCounts built = countCells(window);
    EXPECT_EQ(built.checkBoxes, 1743);
    EXPECT_EQ(built.texts, 1388);
    EXPECT_EQ(built.entryCells, 90);
    EXPECT_EQ(built.ticked, 0);

    // Header merges per family; the chamber grids' column 7 has an empty header.
    const std::pair<const char*, int> merges[] = {{"asgVK1", 4},     {"asgVK12", 4},   {"asgBio3", 6},
                                                  {"asgWB2Filt", 5}, {"asgWB3Hyg", 5}, {"asgSonstKE", 5}};
    // One or two grids per family stand for the rest. The number is the count of columns joined in
    // the header, starting at column 3.
    for (const auto& [name, span] : merges) {
        ui::StringGrid* grid = window.checklistGrid(QString::fromLatin1(name));
        // For asgVK1 a span of 4 from column 3 covers columns 3 to 6, which leaves column 7
        // outside with a header cell of its own. For asgBio3 a span of 6 reaches column 8.
        EXPECT_EQ(grid->columnSpan(0, 3), span) << name;
        EXPECT_EQ(grid->cellText(0, 3), QString::fromUtf8("Mängel / Daten")) << name;
        EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("n.E. *")) << name;
        EXPECT_EQ(grid->cellColor(1, 2), checklistEntryColour()) << name;
    }
    EXPECT_TRUE(window.checklistGrid("asgVK1")->cellText(0, 7).isEmpty());
    // The empty header does not mean an empty column: cells below it carry captions.
    EXPECT_FALSE(window.checklistGrid("asgVK1")->cellText(3, 7).isEmpty());
    EXPECT_EQ(window.checklistGrid("asgBio1")->cellHint(7, 6), QString::fromUtf8("Zählerstand [h]"));

    // The sample grid: no header, every caption coloured, (7, 1) read-only.
    ui::StringGrid* sample = window.checklistGrid("asgProben");
    // Row 0 holds an item here and no header, which is why it has a check box and why nothing is
    // merged in it.
    EXPECT_EQ(sample->fixedRows(), 0);
    EXPECT_EQ(sample->columnSpan(0, 3), 1);
    EXPECT_TRUE(sample->hasCheckBox(0, 1));
    for (int row = 0; row < sample->rowCount(); ++row)
        EXPECT_EQ(sample->cellColor(row, 0), checklistEntryColour()) << row;
    // The calls take the row before the column, so this is row 1, column 7, and its left neighbour
    // stays editable.
    EXPECT_TRUE(sample->isCellReadOnly(1, 7));
    EXPECT_FALSE(sample->isCellReadOnly(1, 6));

    // Read from the table and not written as a number, so the test holds for whatever states the
    // database has.
    const int states = test::valueOf(*admin, "SELECT COUNT(*) FROM \"tbldef_bundeslaender\"").toInt();
    ASSERT_GT(states, 0);
    // Used after the first build and after the rebuild: the list has to be filled anew without
    // doubled entries and to stand on its first entry again.
    const auto checkStates = [&] {
        EXPECT_EQ(window.ccbWFBundesland->columnCount(), 3);
        EXPECT_EQ(window.ccbWFBundesland->entryCount(), states);
        EXPECT_EQ(window.ccbWFBundesland->currentIndex(), 0);
        // Column 2 of an entry holds the key of the state, column 1 its short form in brackets.
        EXPECT_EQ(
            window.ccbWFBundesland->entryText(0, 2),
            test::valueOf(*admin, "SELECT FIRST 1 \"DefBundeslaenderID\" FROM \"tbldef_bundeslaender\""));
        EXPECT_EQ(window.ccbWFBundesland->entryText(0, 1).front(), QLatin1Char('['));
    };
    checkStates();

    // Gives the rebuild something to undo. Without the ticks and the other choice below, unticked
    // boxes and index 0 would prove nothing.
    tickEveryRow(window);
    window.ccbWFBundesland->setCurrentIndex(2);
    window.BuildForm();
    const GridCounts rebuilt = countCells(window);
    // Equal totals show that a rebuild replaces the cells and does not leave some out; the ticks
    // alone must go back to zero.
    EXPECT_EQ(rebuilt.checkBoxes, built.checkBoxes);
    EXPECT_EQ(rebuilt.texts, built.texts);
    EXPECT_EQ(rebuilt.entryCells, built.entryCells);
    EXPECT_EQ(rebuilt.ticked, 0);
    for (const auto& [name, span] : merges)
        EXPECT_EQ(window.checklistGrid(QString::fromLatin1(name))->columnSpan(0, 3), span) << name;
    checkStates();

    // Without any state the list is empty rather than one entry of empty texts.
    ASSERT_TRUE(admin->execute("DELETE FROM \"tbldef_bundeslaender\""));
    window.BuildForm();
    // The columns belong to the list and survive without entries. An index of -1 is Qt's sign for
    // no selection.
    EXPECT_EQ(window.ccbWFBundesland->columnCount(), 3);
    EXPECT_EQ(window.ccbWFBundesland->entryCount(), 0);
    EXPECT_EQ(window.ccbWFBundesland->currentIndex(), -1);
}

TEST_F(MaintenanceWindowTest, HasThePagesTabsAndControlsItsLaterStepsUse) {
    TfrmWartungen& window = open(anyMaintenance());
    // The blanks around the captions are part of the text and are compared as well.
    const char* pages[] = {" Vorklärungen ",
                           " Biologische Reinigungen ",
                           " Weitergehende Behandlungen ",
                           " Sonstiges ",
                           " Probenahme ",
                           " Bewertung ",
                           " Betreiber ",
                           " Wartungsfirma ",
                           " Interne Vermerke "};
    ASSERT_EQ(window.apcWartungen->count(), 9);
    // Compares by position, so two pages that changed places fail just as a missing one does.
    for (int page = 0; page < 9; ++page)
        EXPECT_EQ(window.apcWartungen->tabText(page), QString::fromUtf8(pages[page]));
    // Pages in the inner page controls: twelve chambers, and the variants and remarks pages of the
    // other areas.
    EXPECT_EQ(window.apcVKs->count(), 12);
    EXPECT_EQ(window.apcBiologisch->count(), 5);
    EXPECT_EQ(window.apcWeitgb->count(), 4);
    EXPECT_EQ(window.apcSonstiges->count(), 5);
    EXPECT_EQ(window.apcProbeBio->count(), 4);
    EXPECT_EQ(window.windowTitle(), "Klarion 4.0  |  Wartungen");

    // Object names that other code looks up as text, so a renamed control would show at run time
    // and not when compiling. Chamber names are taken from the twelfth, the last one, which also
    // catches a loop that ends too early.
    const char* names[] = {"atsVK12",
                           "apcVK12",
                           "aedVK12ID",
                           "aedAnlagenVK12ID",
                           "chkVK12Schlammspiegelmess4nE",
                           "aseVK12Schwimmschlamm4",
                           "edtVK12SchlammWasser4",
                           "edtVK12SchlammWasser",
                           "chkVK12FaekalSofort",
                           "chkVK12FaekalTermin",
                           "aseVK12FaekalQuartal",
                           "lblVK12FaekalTermin",
                           "aseVK12FaekalJahr",
                           "chkVK12FaekalnE",
                           "edtVK12vk4",
                           "chkVK12Kammer4",
                           "agbVK12FKSNeu",
                           "shpVK12sofort",
                           "shpVK12Termin",
                           "shpVK12Kammern",
                           "chkVK12LetzteFaekalNV",
                           "aseVK12LetzteFaekalMonat",
                           "lblVK12LetzteFaekal",
                           "chkVK12Selbstentsorger",
                           "memVK12Sonstige",
                           "agbVK12Undo",
                           "atsBio4",
                           "atsBiologischSeite2",
                           "memBiologischSonstige",
                           "agbBioUndo",
                           "atsWB",
                           "atsWeitgb3",
                           "apcWB3",
                           "atsWB3Filt",
                           "atsWB3STeich",
                           "atsWB3PEli",
                           "atsWB3Hyg",
                           "memWBSonstige",
                           "agbWBSonstigeUndo",
                           "atsSonstPS",
                           "atsSonstPB",
                           "atsSonstSK",
                           "atsSonstKE",
                           "memSonstigesBemerkungen",
                           "agbSonstUndo",
                           "atsProbennahme",
                           "apcProbennahme",
                           "atsProbeBio4",
                           "acbProbenAnalyseverfahren",
                           "chkProbenKuevette",
                           "memProbeBemerkungen",
                           "agbProbenUndo",
                           "agbSetBewertung",
                           "memBetrAnmerkungen",
                           "agbBetrUndo",
                           "agbMail",
                           "agbHomepage",
                           "memIntern",
                           "agbInternUndo",
                           "agbSpeichern",
                           "agbEinlesen",
                           "agbBerichtWartung",
                           "agbFirstWartung",
                           "agbLastWartung",
                           "agbHilfe",
                           "agbDrucken"};
    for (const char* name : names)
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // isHidden tells whether the widget itself was hidden. It does not depend on the page being in
    // front, so it can be asked without turning pages.
    EXPECT_TRUE(control<QWidget>("agbSetBewertung")->isHidden());
    EXPECT_TRUE(control<QWidget>("shpVK3Kammern")->isHidden());
    // The load computes every share, also of chambers the plant does not use.
    EXPECT_EQ(control<QLineEdit>("edtVK5SchlammWasser2")->text(), "    0,00");
}

TEST_F(MaintenanceWindowTest, LetsTheMeasurementSpinFieldsStayEmpty) {
    open(anyMaintenance());
    int emptyCapable = 0;
    // Takes the spin fields of all pages, whether shown or not, straight from the object tree.
    for (ui::SpinEdit* spin : frmWartungen()->findChildren<ui::SpinEdit*>()) {
        if (!spin->allowEmpty())
            continue;
        ++emptyCapable;
        // Set to 3 first, so that being empty is the effect of the second call and not the state
        // the load left behind.
        spin->setValueText(QStringLiteral("3"));
        spin->setValueText(QString());
        EXPECT_TRUE(spin->isEmpty()) << spin->objectName().toStdString();
    }
    // The measurement fields and the three parts of the tax number, which may stay empty.
    EXPECT_EQ(emptyCapable, 234);
    // Both kinds in each chamber: the number of connected persons must always be a number, while
    // the year may be missing.
    for (int chamber = 1; chamber <= 12; ++chamber) {
        const QString n = QString::number(chamber);
        EXPECT_FALSE(control<ui::SpinEdit>("aseVK" + n + "Angeschlossen")->allowEmpty());
        EXPECT_TRUE(control<ui::SpinEdit>("aseVK" + n + "LetzteFaekalJahr")->allowEmpty());
    }
    for (const char* name : {"aseWFSteuernr1", "aseWFSteuernr2", "aseWFSteuernr3"})
        EXPECT_TRUE(control<ui::SpinEdit>(QString::fromLatin1(name))->allowEmpty());
    EXPECT_TRUE(control<ui::SpinEdit>("aseProbenBio4PHWert")->allowEmpty());
    EXPECT_TRUE(control<ui::SpinEdit>("aseProbenErlKeimeExponent")->allowEmpty());
}

TEST_F(MaintenanceWindowTest, AnEditEndResetsTheColumnWidthsAndNormalisesEveryEntryCell) {
    TfrmWartungen& window = open(anyMaintenance());
    // Expected widths in pixels, one grid per layout. The length of a list is also the expected
    // number of columns.
    const std::pair<const char*, std::vector<int>> widths[] = {
        {"asgVK7", {146, 25, 25, 116, 116, 116, 116, 116, 116}},
        {"asgBio2", {110, 25, 25, 103, 103, 103, 103, 103, 103}},
        {"asgWB1Filt", {110, 25, 25, 100, 100, 100, 100, 100}},
        {"asgWB2STeich", {110, 25, 25, 103, 103, 103, 103, 103}},
        {"asgWB3PEli", {110, 25, 25, 103, 103, 103, 103, 103}},
        {"asgSonstSK", {98, 25, 25, 105, 105, 100, 105, 112}},
        {"asgProben", {78, 70, 80, 80, 90, 80, 80, 70}},
    };
    // Called before anything is changed and again after the edit end. The ASSERT inside leaves
    // just this lambda, not the test.
    const auto checkWidths = [&] {
        for (const auto& [name, expected] : widths) {
            ui::StringGrid* grid = window.checklistGrid(QString::fromLatin1(name));
            ASSERT_EQ(grid->columnCount(), static_cast<int>(expected.size())) << name;
            for (int column = 0; column < grid->columnCount(); ++column)
                EXPECT_EQ(grid->gridColumnWidth(column), expected[static_cast<std::size_t>(column)])
                    << name << " column " << column;
        }
    };
    checkWidths();

    // One entry cell with the text put in and the text it must show after the edit end.
    struct EntryCase {
        const char* grid;
        int row, column;
        const char* typed;
        const char* shown;
    };
    // Cells from several families with the same kinds of input as the plain test of
    // normalisedEntryText. Here "1.234,5" has to become "0" in the grid as well, and the empty
    // cell must stay empty and not turn into "0".
    const EntryCase cases[] = {
        {"asgBio1", 7, 6, "12.50", "12,5"},   {"asgBio4", 11, 5, "3,0", "3"},
        {"asgWB2Filt", 4, 5, "1.234,5", "0"}, {"asgSonstSK", 3, 3, "abc", "0"},
        {"asgSonstKE", 3, 4, "", ""},         {"asgWB3Hyg", 1, 4, "2,345", "2,345"},
        {"asgSonstPS", 8, 5, "0,25", "0,25"},
    };
    // The texts go in by call into grids other than the one whose edit end follows, so the
    // normalising has to reach across grids.
    for (const EntryCase& entry : cases)
        window.checklistGrid(QString::fromLatin1(entry.grid))
            ->setCellText(entry.row, entry.column, QString::fromUtf8(entry.typed));
    // Two grids are put out of shape, one too wide and one too narrow: column 4 of asgBio2 from
    // 103 to 300, column 0 of asgVK3 from 146 to 20.
    window.checklistGrid("asgBio2")->setGridColumnWidth(4, 300);
    window.checklistGrid("asgVK3")->setGridColumnWidth(0, 20);

    // A chamber grid has no entry cells of its own; its edit end still lays out all grids.
    Q_EMIT window.checklistGrid("asgVK3")->editingDone();
    checkWidths();
    EXPECT_EQ(window.checklistGrid("asgVK3")->gridColumnWidth(0), 146);
    EXPECT_EQ(window.checklistGrid("asgBio2")->gridColumnWidth(4), 103);
    for (const EntryCase& entry : cases)
        EXPECT_EQ(window.checklistGrid(QString::fromLatin1(entry.grid))->cellText(entry.row, entry.column),
                  QString::fromUtf8(entry.shown))
            << entry.grid << " " << entry.typed;

    // Any other grid's edit end does the same.
    window.checklistGrid("asgBio2")->setGridColumnWidth(4, 300);
    // The signal comes from one grid and the width is checked in another, so a handler that lays
    // out just its own grid would fail.
    Q_EMIT window.checklistGrid("asgSonstKE")->editingDone();
    EXPECT_EQ(window.checklistGrid("asgBio2")->gridColumnWidth(4), 103);
}

TEST_F(MaintenanceWindowTest, ScrollHintsNameTheItemInTheGridsThatHaveThem) {
    TfrmWartungen& window = open(anyMaintenance());
    EXPECT_EQ(window.checklistGrid("asgBio1")->scrollHint(Qt::Vertical, 9), QString::fromUtf8("Tropfkörper"));
    EXPECT_EQ(window.checklistGrid("asgVK2")->scrollHint(Qt::Vertical, 1), QString::fromUtf8("Lüftung"));
    // The horizontal bar gives the name of an item too, not that of a column.
    EXPECT_EQ(window.checklistGrid("asgSonstKE")->scrollHint(Qt::Horizontal, 1),
              QString::fromUtf8("Betriebstagebuch"));
    // Grids without item hints fall back to the plain row number.
    EXPECT_EQ(window.checklistGrid("asgWB1Filt")->scrollHint(Qt::Vertical, 3), QStringLiteral("Row : 3"));
    EXPECT_EQ(window.checklistGrid("asgSonstPS")->scrollHint(Qt::Vertical, 2), QStringLiteral("Row : 2"));
}

TEST_F(MaintenanceWindowTest, OpensThroughThePlantWindowOnTheFirstPageAndIsReusedForTheNextMaintenance) {
    // The test opens two rows of the list, so it needs a plant with more than one maintenance.
    const int anlId =
        test::valueOf(*admin,
                      "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" HAVING COUNT(*) > 1")
            .toInt();
    // The plant window takes its number from the main window in the same way, so this has to come
    // first.
    main->SelectedAnlID = QString::number(anlId);
    plantWindow = dynamic_cast<TfrmAnlagen*>(main->OpenChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(plantWindow.data(), nullptr);
    plants::MaintenanceListSection& list = plantWindow->maintenances();
    ASSERT_TRUE(list.agbWartungOeffnen1->isEnabled());

    // Row 0 is the header, so the first maintenance is row 1. Column 3 of the list holds its
    // number.
    list.asgWartungen1->setCurrentCell(1, 0);
    const QString first = list.asgWartungen1->cellText(1, 3);
    list.agbWartungOeffnen1->click();
    QPointer<TfrmWartungen> window = test::withEveryPage(frmWartungen());
    ASSERT_NE(window.data(), nullptr);
    EXPECT_TRUE(main->WartungenOpen);
    EXPECT_EQ(window->aedWartungenID->text(), first);
    EXPECT_EQ(window->shownMaintenanceId(), first.toInt());
    EXPECT_EQ(window->aedAnlagenID->text(), QString::number(anlId));
    EXPECT_EQ(
        window->aedKundenID->text(),
        test::valueOf(*admin, "SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {first.toInt()}));
    EXPECT_EQ(window->apcWartungen->currentIndex(), 0);
    EXPECT_EQ(window->apcVKs->currentIndex(), 0);
    // Includes the page controls inside pages, so no inner tab may keep an earlier position.
    for (ui::PageControl* pages : window->findChildren<ui::PageControl*>())
        EXPECT_EQ(pages->currentIndex(), 0) << pages->objectName().toStdString();
    // These kinds count from 1 while tab indexes count from 0: index 0 goes with kind 1, and
    // further down index 4 goes with kind 5.
    EXPECT_EQ(ActivePageKind, 1);
    EXPECT_EQ(ActiveVKPageKind, 1);
    EXPECT_EQ(countCells(*window).checkBoxes, 1743);

    // Another maintenance of the list: the same window, rebuilt, on the first
    // page again, after the one shown was saved.
    tickEveryRow(*window);
    // Opening the next maintenance saves the one shown, and the save needs a rating to pass the
    // gate.
    window->setRatingIndex(0);
    window->apcWartungen->setCurrentIndex(4);
    // Moves the page and the kind away from the start, so that 0 and 1 afterwards must come from
    // the reuse.
    ActivePageKind = 5;
    list.asgWartungen1->setCurrentCell(2, 0);
    const QString second = list.asgWartungen1->cellText(2, 3);
    list.agbWartungOeffnen1->click();
    // The same pointer as before proves the reuse; a second window would have another address.
    EXPECT_EQ(frmWartungen(), window.data());
    EXPECT_EQ(window->aedWartungenID->text(), second);
    // Kept for the end of the test, where a newly built window shows the same maintenance and has
    // to come to the same number.
    const int reusedTicks = countCells(*window).ticked;
    EXPECT_EQ(window->apcWartungen->currentIndex(), 0);
    EXPECT_EQ(ActivePageKind, 1);
    EXPECT_TRUE(services->messageBoxes.empty());
    // Nothing ticked before survives: the reused window shows what a new one shows.
    window->setRatingIndex(0);
    window->close();
    // close() merely queues the destruction. It is carried out here, so that the open() below
    // builds a new window and does not find the old one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(countCells(open(second.toInt())).ticked, reusedTicks);
}

// A remark typed on chamber tab 3 goes along when the plant window turns the
// pages: "Öffnen" of the maintenance shown brings the window forward with the
// edits, a refused gate keeps them, and the save before another maintenance
// stores them.
TEST_F(MaintenanceWindowTest, ARemarkTypedOnAChamberTabSurvivesTheOpenCommandsOfThePlantWindow) {
    const int anlId =
        test::valueOf(*admin,
                      "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" HAVING COUNT(*) > 1")
            .toInt();
    // Activates the first three chambers in the plant's maintenances, so that the third tab can be
    // clicked whatever the data said before.
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_vk\" SET \"IstAktiv\" = 1 WHERE \"VKNummer\" <= 3 AND "
                               "\"WrtID\" IN (SELECT \"WrtID\" FROM \"tblwrt\" WHERE \"AnlID\" = ?)",
                               {anlId}));
    // NULL is turned into a marker text, so a remark never written can be told from an empty one.
    const auto remarks = [&](int wrtId) {
        return test::valueOf(
            *admin, "SELECT COALESCE(\"BehobeneMaengel\", '<NULL>') FROM \"tblwrt\" WHERE \"WrtID\" = ?",
            {wrtId});
    };
    main->SelectedAnlID = QString::number(anlId);
    plantWindow = dynamic_cast<TfrmAnlagen*>(main->OpenChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(plantWindow.data(), nullptr);
    plants::MaintenanceListSection& list = plantWindow->maintenances();
    // Returns the number in the row clicked, not the one the window shows afterwards. When the
    // gate refuses, the two differ, and the test relies on that.
    const auto openRow = [&](int row) {
        list.asgWartungen1->setCurrentCell(row, 0);
        list.agbWartungOeffnen1->click();
        QApplication::processEvents();
        return list.asgWartungen1->cellText(row, 3).toInt();
    };
    const int first = openRow(1);
    QPointer<TfrmWartungen> window = frmWartungen();
    ASSERT_NE(window.data(), nullptr);
    ASSERT_EQ(window->shownMaintenanceId(), first);
    // Taken before anything is typed, as the measure for whether something was saved.
    const QString storedFirst = remarks(first);
    window->setRatingIndex(0);
    // Mouse and key events need a window that is really shown.
    window->show();
    QTabBar* chamberTabs = window->apcVKs->findChild<QTabBar*>();
    // Clicks the tab as a user does instead of setting the index. Index 2 is chamber 3.
    QTest::mouseClick(chamberTabs, Qt::LeftButton, {}, chamberTabs->tabRect(2).center());
    ASSERT_EQ(window->apcVKs->currentIndex(), 2);
    ui::NotesMemo* typedIn = window->chamber(3).remarks();
    typedIn->setFocus();
    QTest::keyClicks(typedIn, QStringLiteral("Kammer drei "));
    // Read back from the memo, since it may already have held a loaded remark to which the keys
    // were added.
    const QString typed = typedIn->text();
    ASSERT_TRUE(typed.contains(QStringLiteral("Kammer drei")));
    // Turned to the opposite of what was loaded, so a silent reload would show whichever state the
    // database holds.
    window->checklistGrid("asgVK1")->setChecked(1, 1, !window->checklistGrid("asgVK1")->isChecked(1, 1));
    const bool ticked = window->checklistGrid("asgVK1")->isChecked(1, 1);

    // The maintenance shown, opened again: forward as it is, on the first page.
    EXPECT_EQ(openRow(1), first);
    ASSERT_EQ(frmWartungen(), window.data());
    EXPECT_EQ(window->shownMaintenanceId(), first);
    EXPECT_EQ(window->apcVKs->currentIndex(), 0);
    // Typed on chamber 3 and read on chamber 1: the chambers share one remark, and turning back to
    // the first page must carry it along.
    EXPECT_EQ(window->chamber(1).remarks()->text(), typed);
    EXPECT_EQ(window->checklistGrid("asgVK1")->isChecked(1, 1), ticked);
    // Nothing is written when the same maintenance is opened again; the edits live on in the
    // window alone.
    EXPECT_EQ(remarks(first), storedFirst);
    EXPECT_TRUE(services->dialogs.empty());

    // Another one while the gate refuses: the shown one stays with the remark.
    window->setRatingIndex(-1);
    services->dialogAnswers.push_back(1); // "Wartung nicht gespeichert"
    // The number of the row asked for, though the refused gate keeps the first maintenance in the
    // window.
    const int second = openRow(2);
    ASSERT_NE(second, first);
    EXPECT_EQ(window->shownMaintenanceId(), first);
    // Exactly one dialog: the refusal is reported once and the queued answer is used up.
    EXPECT_EQ(services->dialogCaptions().size(), 1);
    for (int chamber : {1, 3})
        EXPECT_EQ(window->chamber(chamber).remarks()->text(), typed) << chamber;
    EXPECT_EQ(remarks(first), storedFirst);

    // Rated: the remark is saved with the first, and the second is shown.
    window->setRatingIndex(1);
    // The same row again, now past the gate. The first is written before the second is loaded, so
    // the typed text is in the database when this returns.
    EXPECT_EQ(openRow(2), second);
    EXPECT_EQ(remarks(first), typed);
    EXPECT_EQ(window->shownMaintenanceId(), second);
    const QString storedSecond = remarks(second);
    // A remark that is NULL in the database shows as an empty memo, so the marker is translated
    // back.
    EXPECT_EQ(window->chamber(1).remarks()->text(),
              storedSecond == QLatin1String("<NULL>") ? QString() : storedSecond);
}

// A database error while another maintenance is loaded stops the load: the
// window shows none, saves none and gives back the customer lock.
TEST_F(MaintenanceWindowTest, ADatabaseErrorWhileReloadingStopsTheLoadAndSavesNothing) {
    const int anlId =
        test::valueOf(*admin,
                      "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" HAVING COUNT(*) > 1")
            .toInt();
    // Smallest and largest number are different maintenances, because the plant was chosen to have
    // more than one.
    const int first =
        test::valueOf(*admin, "SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    const int second =
        test::valueOf(*admin, "SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    const int kundenId =
        test::valueOf(*admin, "SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {first}).toInt();
    const auto lockFlag = [&] {
        return test::valueOf(*admin, "SELECT \"LockWa\" FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                             {kundenId});
    };
    TfrmWartungen& window = open(first);
    window.setRatingIndex(0);
    // Starts from a maintenance that can be saved and whose customer is locked, so that the 0 and
    // the refused save below are effects of the failed load.
    ASSERT_TRUE(window.SaveShown());
    ASSERT_EQ(lockFlag(), "1");
    const auto names = [&](int wrtId) {
        return test::valueOf(
            *admin, "SELECT COALESCE(\"Nachname\", '') FROM \"tblwrt_anl_betreiber\" WHERE \"WrtID\" = ?",
            {wrtId});
    };
    const QString secondName = names(second);
    // Renaming a column that the state list reads makes the load fail at the database, without
    // touching the rows or the connection.
    ASSERT_TRUE(
        admin->execute("ALTER TABLE \"tbldef_bundeslaender\" ALTER COLUMN \"Kuerzel\" TO \"KuerzelWeg\""));

    main->SelectedWrtID = QString::number(second);
    services->dialogAnswers.push_back(1); // "Wartung nicht geladen"
    // The error has to end in the dialog inside ReBuildForm; an exception passing through would
    // reach the event loop.
    EXPECT_NO_THROW(window.ReBuildForm());
    ASSERT_EQ(services->dialogCaptions().size(), 1);
    EXPECT_TRUE(services->dialogCaptions()[0].endsWith(QString::fromUtf8("Wartung nicht geladen")));
    // Number 0 stands for no maintenance shown. Together with the read-only mode it keeps
    // half-loaded fields from being written over a row.
    EXPECT_EQ(window.shownMaintenanceId(), 0);
    EXPECT_TRUE(ReadOnlyMode);
    EXPECT_EQ(lockFlag(), "0");

    // The schema is whole again, so the refused save that follows is due to the window's state and
    // not to another database error.
    ASSERT_TRUE(
        admin->execute("ALTER TABLE \"tbldef_bundeslaender\" ALTER COLUMN \"KuerzelWeg\" TO \"Kuerzel\""));
    control<QLineEdit>("edtBetrNachname")->setText(QStringLiteral("Nicht gespeichert"));
    EXPECT_EQ(window.WriteForm().outcome, SaveResult::Outcome::ReadOnly);
    // Both maintenances are checked, the one shown before and the one whose load failed, as either
    // could be the wrong target of a save.
    EXPECT_NE(names(first), "Nicht gespeichert");
    EXPECT_EQ(names(second), secondName);
}

// A second request while the window is being built (a second click on
// "Öffnen") finds the window being built and makes no other.
TEST_F(MaintenanceWindowTest, ASecondRequestWhileTheWindowIsBuiltMakesNoSecondWindow) {
    main->SelectedWrtID = QString::number(anyMaintenance());
    // A timer of zero fires as soon as events are processed. If the building below does so, the
    // second request arrives in the middle of it.
    QTimer::singleShot(0, main.get(), [this] { main->OpenChildWindow(ChildWindow::Wartungen); });
    main->OpenChildWindow(ChildWindow::Wartungen);
    // At the latest here the timer has fired, so the count below includes the second request in
    // either case.
    QApplication::processEvents();
    int windows = 0;
    for (QMdiSubWindow* child : main->mdiMain->subWindowList())
        windows += dynamic_cast<TfrmWartungen*>(child) ? 1 : 0;
    EXPECT_EQ(windows, 1);
    // Also finds a window that exists as a child of the main window but was not put into the MDI
    // area.
    EXPECT_EQ(main->findChildren<TfrmWartungen*>().size(), 1);
}

// A window destroyed without closing (the program ends) gives back its lock.
TEST_F(MaintenanceWindowTest, AWindowDestroyedWithoutClosingGivesBackItsLock) {
    const int wrtId = anyMaintenance();
    const int kundenId =
        test::valueOf(*admin, "SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
    // Puts the lock into a known free state, so the row after the destruction can be compared in
    // full.
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblkunden\" SET \"IPAdresse\" = '-', \"LockAn\" = 0, \"LockWa\" = 0 WHERE \"KundenID\" = ?",
        {kundenId}));
    // Holder, plant flag and maintenance flag in one text, joined by bars, so one comparison
    // covers the whole lock.
    const auto lockRow = [&] {
        return test::valueOf(*admin,
                             "SELECT \"IPAdresse\" || '|' || \"LockAn\" || '|' || \"LockWa\" FROM "
                             "\"tblkunden\" WHERE \"KundenID\" = ?",
                             {kundenId});
    };
    open(wrtId);
    ASSERT_EQ(lockRow(), OwnLockHolder() + "|0|1");
    // Goes around close() and with it the save gate; the destructor alone has to release the lock.
    delete frmWartungen();
    EXPECT_EQ(lockRow(), "-|0|0");
    EXPECT_FALSE(main->WartungenOpen);
}

// " Seite 2 " of a chamber: the columns of the measurement are headed, and
// every field names its unit beside it.
TEST_F(MaintenanceWindowTest, TheMeasurementOfAChamberHeadsItsColumnsAndNamesTheUnits) {
    TfrmWartungen& window = open(anyMaintenance());
    // One column of the measurement table, with patterns for the names of its four fields.
    struct Column {
        const char* heading;
        const char* field; // "%1" the chamber, "%2" the chamber part
        // Null where no unit belongs beside the field, as with the check box.
        const char* unit;
    };
    const Column columns[] = {
        {"n.E.*", "chkVK%1Schlammspiegelmess%2nE", nullptr},
        {"Wassertiefe", "aseVK%1Wassertiefe%2", "cm"},
        {"Bodenschlamm", "aseVK%1Bodenschlamm%2", "cm"},
        {"Schwimmschlamm", "aseVK%1Schwimmschlamm%2", "cm"},
        {"Schlammanteil", "edtVK%1SchlammWasser%2", "%"},
    };
    // The first, one in the middle and the last chamber stand for the twelve.
    for (int chamber : {1, 4, 12}) {
        QWidget* tab = window.chamber(chamber).tab();
        const auto* first = tab->findChild<QWidget*>(QStringLiteral("aseVK%1Wassertiefe1").arg(chamber));
        ASSERT_NE(first, nullptr);
        QGridLayout* table = nullptr;
        // The tab may hold several grid layouts. The one wanted is the one that directly contains
        // a known field; indexOf gives -1 for the others.
        for (QGridLayout* grid : tab->findChildren<QGridLayout*>())
            if (grid->indexOf(first) >= 0)
                table = grid;
        ASSERT_NE(table, nullptr) << chamber;
        // Row and column of a widget in the table, or -1 for both when it is not in it. That keeps
        // labels elsewhere on the tab from passing as a heading in row 0.
        const auto cellOf = [table](const QWidget* widget) {
            int row = -1, column = -1, rows = 0, columns = 0;
            const int index = table->indexOf(widget);
            if (index >= 0)
                table->getItemPosition(index, &row, &column, &rows, &columns);
            return std::pair{row, column};
        };
        // An empty cell or one without a label gives an empty text, so a missing unit fails as a
        // comparison and not as a crash.
        const auto labelAt = [table](int row, int column) -> QString {
            QLayoutItem* item = table->itemAtPosition(row, column);
            const auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
            return label ? label->text() : QString();
        };
        for (const Column& expected : columns) {
            const std::string name = std::string(expected.heading) + " VK" + std::to_string(chamber);
            int headingColumn = -1;
            for (QLabel* label : tab->findChildren<QLabel*>())
                if (label->text() == QString::fromUtf8(expected.heading) && cellOf(label).first == 0)
                    headingColumn = cellOf(label).second;
            // Above 0 and not merely found, since column 0 belongs to the row captions.
            ASSERT_GT(headingColumn, 0) << name;
            for (int part = 1; part <= 4; ++part) {
                // The chamber fills the first place and the part the second: for chamber 4 and
                // part 2, "aseVK%1Wassertiefe%2" becomes "aseVK4Wassertiefe2".
                const auto* field =
                    tab->findChild<QWidget*>(QString::fromLatin1(expected.field).arg(chamber).arg(part));
                ASSERT_NE(field, nullptr) << name << " " << part;
                const auto [row, column] = cellOf(field);
                EXPECT_EQ(column, headingColumn) << name << " " << part;
                EXPECT_EQ(labelAt(row, 0), QString::fromUtf8("Schlammspiegelmessung %1. Kammer").arg(part));
                if (expected.unit) {
                    // The unit has a column of its own directly to the right of the field.
                    EXPECT_EQ(labelAt(row, column + 1), QString::fromUtf8(expected.unit))
                        << name << " " << part;
                }
            }
        }
        // The share of the whole chamber group has the same name without a part number and sits in
        // a row of its own.
        const auto [row, column] =
            cellOf(tab->findChild<QWidget*>(QStringLiteral("edtVK%1SchlammWasser").arg(chamber)));
        EXPECT_EQ(labelAt(row, 0), QString::fromUtf8("Schlammanteil der gesamten Vorklärung:"));
        EXPECT_EQ(labelAt(row, column + 1), "%");
    }
}

TEST_F(MaintenanceWindowTest, AnInvalidHandOverShowsTheMessageAndClosesWithoutTheSaveGate) {
    // A blank is no number, so the window has nothing to load.
    main->SelectedWrtID = QStringLiteral(" ");
    services->messageBoxAnswers.push_back(0x00000400);
    QPointer<QWidget> window = main->OpenChildWindow(ChildWindow::Wartungen);
    // ASSERT, because the next line reads the first element.
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text,
              QString::fromUtf8("Die übergebene Wartungsnummer ist ungültig!"));
    // Closing and destroying take separate steps, and processEvents does not by itself carry out a
    // deferred delete queued here. The limit of five rounds ends the test with a failure if the
    // window stays.
    for (int round = 0; round < 5 && window; ++round) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->WartungenOpen);
    // The gate would have shown a dialog about the missing rating; an empty list proves it was not
    // asked.
    EXPECT_TRUE(services->dialogs.empty());
}

TEST_F(MaintenanceWindowTest, ClosesOnlyWithARatingAndReleasesItsShareOfTheCustomerLock) {
    const int wrtId = anyMaintenance();
    const int kundenId =
        test::valueOf(*admin, "SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
    const QString holder = OwnLockHolder();
    ASSERT_FALSE(holder.isEmpty());
    const auto lockRow = [&] {
        return test::valueOf(*admin,
                             "SELECT \"IPAdresse\" || '|' || \"LockAn\" || '|' || \"LockWa\" FROM "
                             "\"tblkunden\" WHERE \"KundenID\" = ?",
                             {kundenId});
    };
    // Writes the lock row from outside the window. The maintenance flag is always 1, so its
    // release can be seen each time.
    const auto setLock = [&](const QString& address, int plant) {
        admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = ?, \"LockWa\" = 1 WHERE "
                       "\"KundenID\" = ?",
                       {address, plant, kundenId});
    };
    ASSERT_FALSE(lockRow().trimmed().isEmpty()) << "the maintenance's customer has a row";

    TfrmWartungen& opened = open(wrtId);
    QPointer<TfrmWartungen> window = &opened;
    // The demo maintenance is rated; without a rating the save gate asks for one.
    window->setRatingIndex(-1);
    // Queued before the click, since the dialog is raised and answered within it.
    services->dialogAnswers.push_back(1);
    window->agbSchliessen->click();
    QApplication::processEvents();
    // The refused close has to leave the window standing, with the open flag still set.
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith(QStringLiteral("Wartung nicht gespeichert")));
    EXPECT_EQ(services->dialogs[0].text,
              QString::fromUtf8("Bitte die \"Bewertung durch den/die Wartungsbeauftragte(n)\" vergeben."));
    EXPECT_TRUE(main->WartungenOpen);

    // The plant window of this session still holds the customer: only the own flag goes.
    setLock(holder, 1);
    window->setRatingIndex(0);
    window->agbSchliessen->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->WartungenOpen);
    // The holder stays in the row because the plant flag is still 1; just the last figure goes
    // from 1 to 0.
    EXPECT_EQ(lockRow(), holder + "|1|0");

    // Alone it frees the row; a row another session holds stays as it is.
    for (const auto& [address, expected] :
         {std::pair{holder, QStringLiteral("-|0|0")},
          std::pair{QStringLiteral("192.0.2.99 x"), QStringLiteral("192.0.2.99 x|0|1")}}) {
        setLock(address, 0);
        if (address != holder)
            services->dialogAnswers.push_back(1); // "Kundendaten nicht editierbar"
        window = &open(wrtId);
        // Needed in the foreign round as well as the own one to close without a question; which
        // rating it is does not matter here.
        window->setRatingIndex(2);
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(lockRow(), expected);
    }
}

TEST_F(MaintenanceWindowTest, TheDebugSwitchShowsTheHiddenKeysAndTheResetButton) {
    // Keys, their labels and the reset button from several pages, which normal use does not show.
    const char* shownWithSwitch[] = {"aedWartungenID", "lblKundenID",     "btnClear",
                                     "aedVK12ID",      "lblAnlagenVK3ID", "edtVK1vk4",
                                     "aedWrtBioID2",   "lblDefAnlTyp4",   "aedWrtWeitgbID3"};
    for (const bool debug : {false, true}) {
        // Set before the window is opened, so that it is in force while the controls are built,
        // and kept until the window is gone.
        test::ScopedEnvironment environment("KLARION4_DEBUG", debug ? "1" : "0");
        TfrmWartungen& window = open(anyMaintenance());
        for (const char* name : shownWithSwitch)
            EXPECT_EQ(!control<QWidget>(QString::fromLatin1(name))->isHidden(), debug) << name;
        // The chamber volumes are shown for the first chamber only.
        EXPECT_TRUE(control<QWidget>("edtVK2vk1")->isHidden());
        window.setRatingIndex(0);
        window.close();
        // The window must be gone before the next round, or open() would reuse it with the
        // visibility of the old switch.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MaintenanceWindowTest, ClearFormEmptiesTheWindowForTheNextLoad) {
    TfrmWartungen& window = open(anyMaintenance());
    // From here to the click the window is filled with values that differ from the cleared state,
    // apart from a few that must be kept.
    tickEveryRow(window);
    window.checklistGrid("asgBio2")->setCellText(12, 4, "815");
    window.checklistGrid("asgSonstKE")->setCellText(3, 4, "7");
    // Ticks boxes of all pages, which also sets off whatever is tied to them, such as the shares
    // of the chambers.
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(true);
    for (QLineEdit* edit : {window.edtBetreiber, window.edtVerfahren})
        edit->setText("x");
    window.dtpWartungstermin->setDateText("15.07.2010");
    window.acbBeauftragter->setEditText("Muster, Max");
    control<ui::SpinEdit>("aseVK4Wassertiefe2")->setValueText("120");
    control<ui::SpinEdit>("aseVK4Angeschlossen")->setValueText("6");
    control<ui::SpinEdit>("aseVK9LetzteFaekalMonat")->setValueText("5");
    control<QLineEdit>("edtVK4SchlammWasser")->setText("12,5");
    control<ui::NotesMemo>("memVK4Sonstige")->setText("Rest");
    control<ui::NotesMemo>("memIntern")->setText("intern");
    control<ui::SpinEdit>("aseProbenCSB")->setValueText("80");
    control<ui::SpinEdit>("aseProbenBio2TSGehalt")->setValueText("3,5");
    control<ui::SpinEdit>("aseProbenErlKeime")->setValueText("2,5");
    control<ui::SpinEdit>("aseProbenErlKeimeExponent")->setValueText("4");
    // Index 0, because clearing chooses index 1 in these lists and the change has to be seen.
    for (const char* list : {"acbProbenAnalyse", "acbProbenWetter1", "acbProbenWetter2"})
        control<QComboBox>(QString::fromLatin1(list))->setCurrentIndex(0);
    control<QComboBox>("acbProbenAnalyseverfahren")->setCurrentIndex(1);
    control<QLineEdit>("edtWFEmail")->setText("info@example.org");
    control<QComboBox>("cmbBetrAnrede")->setEditText("Frau");
    window.setRatingIndex(1);
    window.aedKundenID->setText("42");

    // Remembered before clearing, as the position depends on the maintenance loaded.
    const int loadedState = window.ccbWFBundesland->currentIndex();

    // The button is hidden without the debug switch, yet click() works on a hidden button as long
    // as it is enabled.
    window.btnClear->click();

    EXPECT_EQ(countCells(window).ticked, 0);
    EXPECT_TRUE(window.checklistGrid("asgBio2")->cellText(12, 4).isEmpty());
    EXPECT_TRUE(window.checklistGrid("asgSonstKE")->cellText(3, 4).isEmpty());
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(window.edtBetreiber->text().isEmpty());
    EXPECT_TRUE(window.edtVerfahren->text().isEmpty());
    // The date field has no empty state here; this date is what it shows after clearing.
    EXPECT_EQ(window.dtpWartungstermin->dateText(), "01.01.1900");
    EXPECT_TRUE(window.acbBeauftragter->currentText().isEmpty());
    // Fields that may stay empty mostly become empty, while the number of connected persons goes
    // to 0. The year of the last removal could be empty too but is also set to 0, so the two kinds
    // cannot be told apart by allowEmpty.
    EXPECT_TRUE(control<ui::SpinEdit>("aseVK4Wassertiefe2")->isEmpty());
    EXPECT_EQ(control<ui::SpinEdit>("aseVK4Angeschlossen")->valueText(), "0");
    EXPECT_EQ(control<ui::SpinEdit>("aseVK9LetzteFaekalMonat")->valueText(), "0");
    EXPECT_EQ(control<ui::SpinEdit>("aseVK9LetzteFaekalJahr")->valueText(), "0");
    // Unticking the later chambers' "not required" boxes recomputes every share.
    EXPECT_EQ(control<QLineEdit>("edtVK4SchlammWasser")->text(), "    0,00");
    // The twelfth is the last chamber, so no later box refills its share after it was emptied.
    EXPECT_TRUE(control<QLineEdit>("edtVK12SchlammWasser")->text().isEmpty());
    EXPECT_TRUE(control<ui::NotesMemo>("memVK4Sonstige")->text().isEmpty());
    EXPECT_TRUE(control<ui::NotesMemo>("memIntern")->text().isEmpty());
    EXPECT_TRUE(control<ui::SpinEdit>("aseProbenCSB")->isEmpty());
    EXPECT_TRUE(control<ui::SpinEdit>("aseProbenBio2TSGehalt")->isEmpty());
    // Mantissa and exponent of the germ count are left as they were, unlike the other sample
    // values.
    EXPECT_EQ(control<ui::SpinEdit>("aseProbenErlKeime")->valueText(), "2,5");
    EXPECT_EQ(control<ui::SpinEdit>("aseProbenErlKeimeExponent")->valueText(), "4");
    for (const char* list : {"acbProbenAnalyse", "acbProbenWetter1", "acbProbenWetter2"})
        EXPECT_EQ(control<QComboBox>(QString::fromLatin1(list))->currentIndex(), 1) << list;
    EXPECT_EQ(control<QComboBox>("acbProbenAnalyse")->currentText(), "Fremdlabor, nicht zertifiziert");
    EXPECT_EQ(control<QComboBox>("acbProbenAnalyseverfahren")->currentIndex(), 1);
    EXPECT_TRUE(control<QLineEdit>("edtWFEmail")->text().isEmpty());
    EXPECT_TRUE(control<QComboBox>("cmbBetrAnrede")->currentText().isEmpty());
    // No rating, so a window just cleared would not pass the save gate.
    EXPECT_EQ(window.ratingIndex(), -1);
    // Clearing leaves the customer number alone, though it empties the fields around it.
    EXPECT_EQ(window.aedKundenID->text(), "42");
    // The federal state stays as the load chose it.
    EXPECT_EQ(window.ccbWFBundesland->currentIndex(), loadedState);
}
