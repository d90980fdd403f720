// Loading the pages after the chamber tabs: the biological stages, the further
// treatments, the other checks, the sample, the rating, the operator and firm
// and the internal notes, on the demo maintenances and on cases arranged in
// the database.

#include "maintenance/uFormWartungen.h"

#include "maintenance/MaintenancePageFields.h"
#include "maintenance/PageSupport.h"
#include "maintenance/SamplePages.h"
#include "maintenance/TreatmentPages.h"

#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/RowValues.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include "MaintenanceWindowFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;
using store::RowValues;
using text::s;

namespace {

// A row of a table as the database gives it: column → text as the database
// layer shows it (decimal comma, no trailing zeros), NULL as a null QVariant.
using ShownRow = QHash<QString, QVariant>;

// Drives the real maintenance window against the test database and compares what its controls show
// with the stored rows. A test first arranges rows through `exec`, then loads the window through
// `open`, then checks single controls or calls the compare methods. Those read the expected values
// over `admin` themselves, so the window's own reading is checked against a second one. `rows`
// keeps what it has read until `exec` empties it, which is why changes to the database have to go
// through `exec` to be seen by a later comparison.
class MaintenancePagesLoadTest : public test::MaintenanceWindowFixture {
protected:
    void SetUp() override { startMainWindow(QStringLiteral("192.0.2.10")); }
    // The window is destroyed before the main connection closes. A test that left no window is
    // covered too, since deleting a null pointer does nothing.
    void TearDown() override {
        delete frmWartungen();
        dbMain().disconnect();
    }

    // Takes one of three paths: no window yet creates one through the main window, the same id
    // reads the shown window again, another id rebuilds it. A second call with the same id
    // therefore tests a reload over the values of the first, not a fresh window. The selected id
    // is set before any of these loads starts.
    TfrmWartungen& open(int wrtId) {
        main->SelectedWrtID = QString::number(wrtId);
        if (TfrmWartungen* shown = frmWartungen()) {
            // The one shown is read again as stored ("Einlesen"), another one loaded as the plant window
            // does.
            if (shown->shownMaintenanceId() == wrtId)
                shown->agbEinlesenClick();
            else
                shown->ReBuildForm();
            return *shown;
        }
        auto* window =
            test::withEveryPage(dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen)));
        // Lets Qt deliver the pending events of the newly created window, so that the checks don't
        // run against a half-finished layout.
        QApplication::processEvents();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // The first maintenance of the demo plant whose further treatment is of `process`.
    int maintenanceOfTreatment(int process) {
        // Only treatment number 1 is looked at, and it must be marked present in the plant's
        // record. MIN makes the choice repeatable and always gives one row, holding NULL if
        // nothing matches.
        return test::valueOf(
                   *admin,
                   "SELECT MIN(w.\"WrtID\") FROM \"tblwrt\" w JOIN \"tblanl_weitgb\" t ON t.\"AnlID\" = "
                   "w.\"AnlID\" AND t.\"WeitgbNummer\" = 1 WHERE t.\"Vorhanden\" = 1 AND t.\"Verfahren\" = ?",
                   {process})
            .toInt();
    }
    int anyMaintenance() {
        return test::valueOf(*admin, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\"")).toInt();
    }
    int plantOf(int wrtId) {
        return test::valueOf(*admin, "SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
    }

    // The kept rows are dropped before the statement runs, so they are gone even if it fails.
    // ASSERT_TRUE leaves only this function: after a failed statement the test is marked as
    // failed, but its body goes on.
    void exec(const QString& sql, const db::Params& params = {}) {
        readRows.clear();
        ASSERT_TRUE(admin->execute(sql, params)) << sql.toStdString();
    }
    void exec(const char* sql, const db::Params& params = {}) { exec(QString::fromUtf8(sql), params); }

    // Read once per table and key; a change made through exec reads them again.
    std::vector<ShownRow> rows(const QString& table, const QString& keyColumn, int key) {
        // Table, column and key together identify a reading, for example "tblwrt_bio|WrtID|5". The
        // separators keep neighbouring parts from running into each other.
        const QString cacheKey =
            table + QLatin1Char('|') + keyColumn + QLatin1Char('|') + QString::number(key);
        const auto cached = readRows.constFind(cacheKey);
        if (cached != readRows.constEnd())
            return cached.value();
        db::Transaction transaction(*admin, db::TransactionOptions::forReading());
        // Table and column names can't be bound as parameters, so they are quoted into the text;
        // only the key is bound.
        const db::Dataset data =
            db::select(transaction,
                       QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                           .arg(db::quoteIdentifier(table), db::quoteIdentifier(keyColumn)),
                       {key});
        std::vector<ShownRow> result;
        for (int row = 0; row < data.rowCount(); ++row) {
            ShownRow shown;
            for (int column = 0; column < data.columnCount(); ++column) {
                const db::Field field = data.field(row, column);
                // NULL stays apart from an empty text here, because the comparisons expect
                // different things for NULL and for a stored value such as 0.
                shown.insert(data.columns()[column].name,
                             field.isNull() ? QVariant() : QVariant(field.asString()));
            }
            result.push_back(shown);
        }
        transaction.commit();
        return readRows.insert(cacheKey, result).value();
    }
    // A missing row comes back as an empty hash, and looking up a column in it gives a null
    // QVariant. To the comparisons, no row and a row full of NULLs are therefore the same. The
    // query has no order, so this suits tables with one row per key; the others go through
    // `numbered`.
    ShownRow row(const QString& table, const QString& keyColumn, int key) {
        const std::vector<ShownRow> found = rows(table, keyColumn, key);
        return found.empty() ? ShownRow() : found.front();
    }
    // Picks the row whose number column holds `number`, or an empty row if there is none. A NULL
    // number converts to 0, which the callers' numbers from 1 upwards don't match.
    ShownRow numbered(const std::vector<ShownRow>& found, const char* numberColumn, int number) {
        for (const ShownRow& candidate : found)
            if (candidate.value(QString::fromLatin1(numberColumn)).toInt() == number)
                return candidate;
        return {};
    }

    // findChild searches the whole tree below the window and matches name and type together, so a
    // control that exists under this name but has another type also fails here. The failure is
    // only recorded, and the null pointer is returned to the caller.
    template <typename Control> Control* control(const QString& name) const {
        auto* found = frmWartungen()->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    template <typename Control> Control* control(const char* name) const { return control<Control>(s(name)); }
    ui::StringGrid& grid(const QString& name) const { return *frmWartungen()->checklistGrid(name); }
    ui::StringGrid& grid(const char* name) const { return grid(QString::fromLatin1(name)); }
    // Tab indexes start at 0, while stages, treatments and shafts are numbered from 1; callers
    // pass `number - 1`.
    bool tabShown(const char* pages, int index) const {
        return control<ui::PageControl>(pages)->isPageVisible(index);
    }
    int activeTab(const char* pages) const { return control<ui::PageControl>(pages)->currentIndex(); }
    // A grid row counts as hidden when its height is 0; there is no separate flag to ask.
    bool rowShown(const char* gridName, int row) const { return grid(gridName).gridRowHeight(row) > 0; }

    void compareGrids(int wrtId);
    void compareFields(int wrtId);
    void comparePagesAndRows(int wrtId);

    // Rows already read, by the key built in `rows`. The field comparison asks for the same row
    // once per field, and this keeps that from becoming a query each time.
    QHash<QString, std::vector<ShownRow>> readRows;
};

// The text an entry cell shows for a column as the database layer gives it.
QString shownEntry(const TChecklistOptionRecord& option, const QVariant& stored) {
    // NULL leaves the cell blank, which differs from a stored 0: under the one-decimal rule that
    // shows as "0,0".
    if (stored.isNull())
        return {};
    // The stored text is turned into a number and written with one place, so "1234,56" becomes
    // "1234,6". Entries under another rule appear exactly as stored.
    if (option.EntryRule == store::ChecklistEntryRule::OneDecimal)
        return text::formatFixedComma(text::numberOrZero(stored.toString()), 1);
    return stored.toString();
}

// Every checklist grid outside the chambers against its row: the row of the
// grid's number for the stages and treatments, the maintenance's only row else.
void MaintenancePagesLoadTest::compareGrids(int wrtId) {
    for (const ChecklistGrid& built : frmWartungen()->checklistGrids()) {
        const ChecklistFamilyRecord& family = *built.family;
        if (family.Family == ChecklistFamily::VK)
            continue;
        const std::vector<ShownRow> found = rows(family.TableName, QStringLiteral("WrtID"), wrtId);
        // If the maintenance has no such row, `values` is empty, and the loop below then expects
        // blank entry cells and no ticks.
        const ShownRow values =
            family.RowNumberColumn.isEmpty()
                ? (found.empty() ? ShownRow() : found.front())
                : numbered(found, family.RowNumberColumn.toLatin1().constData(), built.number);
        for (const TChecklistItemRecord& item : family.Items) {
            for (const TChecklistOptionRecord& option : item.Options) {
                const QVariant stored = values.value(item.columnName(option));
                const std::string where = QStringLiteral("%1 %2 (WrtID %3)")
                                              .arg(built.grid->objectName(), item.columnName(option))
                                              .arg(wrtId)
                                              .toStdString();
                // An option is either a text entry or a tick. A tick is expected for a stored 1
                // only; NULL, 2 or -1 leave the cell unticked.
                if (option.isEntry())
                    EXPECT_EQ(built.grid->cellText(item.Row, option.Col), shownEntry(option, stored))
                        << where;
                else
                    EXPECT_EQ(built.grid->isChecked(item.Row, option.Col),
                              stored.toString() == QLatin1String("1"))
                        << where;
            }
        }
    }
}

// Every field of the sample, rating, operator, firm and notes tables against its column.
void MaintenancePagesLoadTest::compareFields(int wrtId) {
    for (const std::vector<MaintenanceField>* table :
         {&sampleFields(), &sampleStageFields(), &ratingFields(), &operatorFields(), &firmFields(),
          &internalNotesFields()}) {
        for (const MaintenanceField& field : *table) {
            // Controls that aren't bound, or have no column, hold nothing that could be compared
            // with a stored value.
            if (field.control != MaintenanceControl::Bound || field.data.column.isEmpty())
                continue;
            // The table comes from the field itself, so one list of fields may draw on several
            // tables, as long as they are keyed by "WrtID".
            const QVariant stored =
                row(field.data.table, QStringLiteral("WrtID"), wrtId).value(field.data.column);
            const QString name = field.data.control;
            const std::string where =
                (name + QStringLiteral(" (WrtID ") + QString::number(wrtId) + QLatin1Char(')')).toStdString();
            switch (field.data.kind) {
            case ui::FieldKind::Number: {
                const QString shown = control<ui::SpinEdit>(name)->valueText();
                // An empty number field stands for NULL. Comparing numerically alone would let an
                // empty field pass as 0.
                if (stored.isNull()) {
                    EXPECT_TRUE(shown.isEmpty()) << where;
                } else {
                    // Half a unit of the last place shown, plus a little for binary fractions.
                    // With two decimals this is 0.005, so the shown number may be rounded either
                    // way at a tie but may not be off by a whole step.
                    const double tolerance = 0.5 * std::pow(10.0, -field.data.decimals) + 1e-9;
                    EXPECT_NEAR(text::numberOrZero(shown), text::numberOrZero(stored.toString()), tolerance)
                        << where;
                    // Counts the digits after the comma, which the numeric comparison can't see:
                    // "1,5" and "1,50" are equal as numbers. A field without decimals shows no
                    // comma, and the missing section has length 0.
                    EXPECT_EQ(shown.section(QLatin1Char(','), 1).size(), field.data.decimals) << where;
                }
                break;
            }
            // The column holds the item's index. NULL converts to 0, so a list without a stored
            // value is expected on its first item, not on none.
            case ui::FieldKind::List:
                EXPECT_EQ(control<QComboBox>(name)->currentIndex(), stored.toInt()) << where;
                break;
            case ui::FieldKind::Flag:
                EXPECT_EQ(control<QCheckBox>(name)->isChecked(), stored.toString() == QLatin1String("1"))
                    << where;
                break;
            // The rating is a group of buttons and not one named control, so it is asked from the
            // window. Unlike a list, NULL means that nothing is chosen, shown as -1.
            case ui::FieldKind::Radio:
                EXPECT_EQ(frmWartungen()->ratingIndex(), stored.isNull() ? -1 : stored.toInt()) << where;
                break;
            // NULL becomes an empty text here, which matches the empty id of a list without a
            // choice.
            case ui::FieldKind::IdList:
                EXPECT_EQ(control<ui::ColumnComboBox>(name)->currentId(), stored.toString()) << where;
                break;
            case ui::FieldKind::Memo:
                EXPECT_EQ(control<ui::NotesMemo>(name)->text(), stored.toString()) << where;
                break;
            case ui::FieldKind::EditableList:
                EXPECT_EQ(control<QComboBox>(name)->currentText(), stored.toString()) << where;
                break;
            default:
                EXPECT_EQ(control<QLineEdit>(name)->text(), stored.toString()) << where;
            }
        }
    }
    // The tax number is one column spread over three fields, so it is checked apart from the field
    // tables. Joining "12", "345" and "678" must give back "12/345/678". This works only for
    // stored numbers of three parts; shorter ones have their own test below.
    QStringList taxNumber;
    for (int part = 1; part <= 3; ++part)
        taxNumber << control<ui::SpinEdit>(QStringLiteral("aseWFSteuernr%1").arg(part))->valueText();
    EXPECT_EQ(taxNumber.join(QLatin1Char('/')),
              row(QStringLiteral("tblwrt_firmen"), QStringLiteral("WrtID"), wrtId)
                  .value(QStringLiteral("StNr"))
                  .toString());
}

// The tabs, pages, grids, rows, keys and remarks the plant's records call for.
void MaintenancePagesLoadTest::comparePagesAndRows(int wrtId) {
    // The plant's tables are keyed by "AnlID", the maintenance's by "WrtID". Process types,
    // composting and shafts come from the plant, while whether a stage or treatment is present
    // comes from the maintenance.
    const int anlId = plantOf(wrtId);
    const std::vector<ShownRow> plantStages =
        rows(QStringLiteral("tblanl_bio"), QStringLiteral("AnlID"), anlId);
    const std::vector<ShownRow> stages = rows(QStringLiteral("tblwrt_bio"), QStringLiteral("WrtID"), wrtId);
    const ShownRow maintenance = row(QStringLiteral("tblwrt"), QStringLiteral("WrtID"), wrtId);
    // One column feeds three memos, on the biological, the treatment and the sample page; each is
    // compared with this text below.
    const QString remarks = maintenance.value(QStringLiteral("BehobeneMaengel")).toString();
    // 4 stands for "no stage found yet" and is also the expected tab index if none is present, one
    // past the four stage tabs 0 to 3.
    int firstStage = 4;
    bool composting = false;
    for (int number = 1; number <= 4; ++number) {
        const ShownRow plantStage = numbered(plantStages, "BioNummer", number);
        const ShownRow stage = numbered(stages, "BioNummer", number);
        const QString type = plantStage.value(QStringLiteral("DefAnlTypenID")).toString();
        const bool present = stage.value(QStringLiteral("Vorhanden")).toString() == QLatin1String("1");
        // One composting stage is enough, and the stage need not be present in this maintenance.
        composting =
            composting || plantStage.value(QStringLiteral("SchlammKompost")).toString() == QLatin1String("1");
        // Only the first present stage sets the index. With stages 2 and 3 present, number 2 sets
        // it to 1, and number 3 no longer finds it at 4.
        if (present && firstStage == 4)
            firstStage = number - 1;
        const QString bio = QStringLiteral("asgBio%1").arg(number);
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("aedDefAnlTyp%1").arg(number))->text(), type);
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("aedWrtBioID%1").arg(number))->text(),
                  stage.value(QStringLiteral("WrtBioID")).toString());
        // The process pages and the sample pages each have a tab per stage, and both sets must
        // follow the same flag.
        EXPECT_EQ(tabShown("apcBiologisch", number - 1), present) << number;
        EXPECT_EQ(tabShown("apcProbeBio", number - 1), present) << number;
        // isHidden() tells the grid's own state, whatever the tab around it does, so the check
        // also holds for stages whose tab isn't shown.
        EXPECT_EQ(grid(bio).isHidden(), type == QLatin1String("1")) << number;
        const QString rowList = test::valueOf(
            *admin, "SELECT \"BioFelder\" FROM \"tbldef_anl_typen\" WHERE \"DefAnlTypenID\" = ?",
            {type.toInt()});
        // The type's row list is a text of keys that each end in "|". An item's key loses its
        // first two characters and gains the separator before it is searched; without the
        // separator, "Stossbesch" would be found inside "Stossbesch1|". Listed rows must have
        // height 32, the others 0.
        for (const TChecklistItemRecord& item : ChecklistCatalogue::family(ChecklistFamily::Bio).Items)
            EXPECT_EQ(grid(bio).gridRowHeight(item.Row),
                      rowList.contains(item.ItemKey.mid(2) + QLatin1Char('|')) ? 32 : 0)
                << bio.toStdString() << " row " << item.Row;
    }
    EXPECT_EQ(activeTab("apcBiologisch"), firstStage);
    EXPECT_EQ(control<ui::NotesMemo>("memBiologischSonstige")->text(), remarks);

    const std::vector<ShownRow> plantTreatments =
        rows(QStringLiteral("tblanl_weitgb"), QStringLiteral("AnlID"), anlId);
    const std::vector<ShownRow> treatments =
        rows(QStringLiteral("tblwrt_weitgb"), QStringLiteral("WrtID"), wrtId);
    bool anyTreatment = false;
    for (int number = 1; number <= 3; ++number) {
        const ShownRow treatment = numbered(treatments, "WeitgbNummer", number);
        const bool present = treatment.value(QStringLiteral("Vorhanden")).toString() == QLatin1String("1");
        anyTreatment = anyTreatment || present;
        EXPECT_EQ(tabShown("apcWeitgb", number - 1), present) << number;
        EXPECT_EQ(control<QLineEdit>(QStringLiteral("aedWrtWeitgbID%1").arg(number))->text(),
                  treatment.value(QStringLiteral("WrtWeitgbID")).toString());
        // The process number comes from the plant's treatment of the same number. The result is
        // empty for a process without a tab of its own.
        const std::optional<int> kind = treatmentKindTab(
            numbered(plantTreatments, "WeitgbNummer", number).value(QStringLiteral("Verfahren")).toInt());
        auto* kinds = control<ui::PageControl>(QStringLiteral("apcWB%1").arg(number));
        // An empty `kind` equals no tab number, so for a treatment without a kind this loop
        // expects all four tabs to be hidden.
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ(kinds->isPageVisible(tab), kind == tab) << number << " kind tab " << tab;
        // Without a kind, the load leaves the current page as it was, so there is no index to
        // expect.
        if (kind) {
            EXPECT_EQ(kinds->currentIndex(), *kind);
        }
    }
    // The whole treatment page goes when none of the three treatments is present.
    EXPECT_EQ(tabShown("apcWartungen", 2), anyTreatment);
    EXPECT_EQ(control<ui::NotesMemo>("memWBSonstige")->text(), remarks);

    bool anyShaft = false;
    const std::vector<ShownRow> shafts = rows(QStringLiteral("tblanl_ps"), QStringLiteral("AnlID"), anlId);
    for (int number = 1; number <= 3; ++number) {
        // Any value other than 0 counts as a shaft, whereas the buffer tank and composting need
        // exactly 1.
        const bool present =
            numbered(shafts, "PSNummer", number).value(QStringLiteral("Vorhanden")).toInt() != 0;
        anyShaft = anyShaft || present;
        // Each shaft owns three neighbouring rows: shaft 1 has rows 1 to 3, shaft 2 rows 4 to 6,
        // shaft 3 rows 7 to 9.
        for (int row = 3 * number - 2; row <= 3 * number; ++row)
            EXPECT_EQ(rowShown("asgSonstPS", row), present) << "shaft " << number;
    }
    EXPECT_EQ(tabShown("apcSonstiges", 0), anyShaft);
    EXPECT_EQ(tabShown("apcSonstiges", 1),
              row(QStringLiteral("tblanl_pufbehaelter"), QStringLiteral("AnlID"), anlId)
                      .value(QStringLiteral("PBVorhanden"))
                      .toString() == QLatin1String("1"));
    EXPECT_EQ(tabShown("apcSonstiges", 2), composting);
    EXPECT_TRUE(tabShown("apcSonstiges", 3));
    // The last tab depends on no record, so it can be the active one for every plant.
    EXPECT_EQ(activeTab("apcSonstiges"), 3);
    const ShownRow discharge = row(QStringLiteral("tblanl_einleitung"), QStringLiteral("AnlID"), anlId);
    // The expected rows come from the same rule function the program offers, so this checks that
    // the grid follows the rule; the rule's own results are checked with fixed values in the
    // discharge test below. NULL columns enter it as 0.
    const std::array<RowVisibility, 14> dischargeRows =
        dischargeRowVisibility(discharge.value(QStringLiteral("EinlEinleitungIn")).toInt(),
                               discharge.value(QStringLiteral("K4Grundwasser")).toInt());
    // Grid rows count from 1 and the array from 0. Any result other than Shown is taken here as a
    // row of height 0.
    for (int row = 1; row <= 14; ++row)
        EXPECT_EQ(rowShown("asgSonstKE", row),
                  dischargeRows[static_cast<std::size_t>(row - 1)] == RowVisibility::Shown)
            << "discharge row " << row;

    // Read from the control, which was compared with the plant's record in the stage loop above.
    // An empty text is neither "1" nor "2" and so expects the sample page to be shown.
    const QString firstType = control<QLineEdit>("aedDefAnlTyp1")->text();
    EXPECT_EQ(tabShown("apcWartungen", 4),
              firstType != QLatin1String("1") && firstType != QLatin1String("2"));
    EXPECT_EQ(control<ui::NotesMemo>("memProbeBemerkungen")->text(), remarks);
}

} // namespace

// All maintenances pass through one window: the first creates it, each later one rebuilds it. A
// value or tab left over from the previous maintenance therefore shows up as a difference in the
// next.
TEST_F(MaintenancePagesLoadTest, EveryControlOfThePagesShowsTheDatabaseForEveryDemoMaintenance) {
    db::Transaction transaction(*admin, db::TransactionOptions::forReading());
    const db::Dataset maintenances =
        db::select(transaction, QStringLiteral("SELECT \"WrtID\" FROM \"tblwrt\" ORDER BY \"WrtID\""));
    transaction.commit();
    // Without a minimum, an empty demo database would let the loop run zero times and the test
    // pass.
    ASSERT_GE(maintenances.rowCount(), 10);
    for (int index = 0; index < maintenances.rowCount(); ++index) {
        const int wrtId = static_cast<int>(maintenances.field(index, 0).asInteger());
        open(wrtId);
        // A load that stops early leaves the window read-only. The comparisons would then report
        // one difference after another, so the test ends here instead.
        ASSERT_FALSE(ReadOnlyMode) << wrtId;
        compareGrids(wrtId);
        compareFields(wrtId);
        comparePagesAndRows(wrtId);
    }
    // Checked once after the loop: no load may have asked or told the user anything.
    EXPECT_TRUE(services->dialogs.empty());
}

// ---- Biological stages -------------------------------------------------------------

TEST_F(MaintenancePagesLoadTest, EveryStageShowsTheRowsItsProcessTypeListsWithTheSeparator) {
    const int wrtId = anyMaintenance();
    // Type 15 gets a short list of its own, so the expected rows don't depend on the demo data.
    exec("UPDATE \"tbldef_anl_typen\" SET \"BioFelder\" = '|Stossbesch1|AblDichtigk1|FuellKpFestbett|' "
         "WHERE \"DefAnlTypenID\" = 15");
    // There is no condition on the stage number, so all four stages of the plant get this type and
    // the loop can expect the same rows in each grid.
    exec("UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = 15 WHERE \"AnlID\" = ?", {plantOf(wrtId)});
    open(wrtId);
    for (int stage = 1; stage <= 4; ++stage) {
        const QByteArray name = QStringLiteral("asgBio%1").arg(stage).toLatin1();
        // The first number of each pair is a row the list names, the second a row it doesn't.
        // Checking both directions rules out a grid that simply shows or hides everything.
        for (const auto& [shown, hidden] : {std::pair{38, 6}, std::pair{39, 4}, std::pair{14, 37}}) {
            EXPECT_TRUE(rowShown(name.constData(), shown)) << name.constData() << " row " << shown;
            EXPECT_FALSE(rowShown(name.constData(), hidden)) << name.constData() << " row " << hidden;
        }
        EXPECT_FALSE(grid(name.constData()).isHidden());
    }
}

TEST_F(MaintenancePagesLoadTest, StageTabsFollowTheMaintenancesStagesAndTheFirstPresentIsActive) {
    // The demo plants' stages 2 to 4 are of type 1: present, such a stage shows its tab without the grid.
    struct Case {
        // The flags as stored, for stages 1 to 4. They are numbers and not booleans, because the
        // last case stores a 2.
        std::array<int, 4> present;
        std::array<bool, 4> tabs;
        int active;
    };
    // Stored 2 doesn't count as present: in the last case stage 1 has no tab, and stage 4, at
    // index 3, becomes the active one. With no stage at all, the index is 4.
    const Case cases[] = {
        {{0, 1, 0, 0}, {false, true, false, false}, 1},
        {{0, 0, 0, 0}, {false, false, false, false}, 4},
        {{1, 0, 1, 1}, {true, false, true, true}, 0},
        {{2, 0, 0, 1}, {false, false, false, true}, 3},
    };
    const int wrtId = anyMaintenance();
    // From the second case on, the same window is read again, so tabs hidden by one case must come
    // back in the next.
    for (const Case& c : cases) {
        for (int stage = 1; stage <= 4; ++stage)
            exec("UPDATE \"tblwrt_bio\" SET \"Vorhanden\" = ? WHERE \"WrtID\" = ? AND \"BioNummer\" = ?",
                 {c.present[static_cast<std::size_t>(stage - 1)], wrtId, stage});
        open(wrtId);
        for (int stage = 1; stage <= 4; ++stage) {
            EXPECT_EQ(tabShown("apcBiologisch", stage - 1), c.tabs[static_cast<std::size_t>(stage - 1)])
                << stage;
            EXPECT_EQ(tabShown("apcProbeBio", stage - 1), c.tabs[static_cast<std::size_t>(stage - 1)])
                << stage;
        }
        EXPECT_EQ(activeTab("apcBiologisch"), c.active);
    }
    // Stage 2 of type 1: no grid, its rows from the type's row list all the same.
    EXPECT_TRUE(grid("asgBio2").isHidden());
    // These checks use the window as the last case left it. Stage 1 isn't marked present there,
    // yet its grid isn't hidden, because only the type decides about the grid.
    EXPECT_FALSE(grid("asgBio1").isHidden());
    EXPECT_TRUE(rowShown("asgBio2", 4));
    EXPECT_FALSE(rowShown("asgBio2", 5));
}

TEST_F(MaintenancePagesLoadTest, StageCellsShowOneDecimalRoundedTheCarbonAsStoredAndTickOnlyForOne) {
    const int wrtId = anyMaintenance();
    // A tie is expected downwards, 0.45 as "0,4". A stored 0 shows as "0,0", and NULL after it
    // must empty the cell again.
    const std::pair<QVariant, const char*> cases[] = {
        {QStringLiteral("1234.56"), "1234,6"}, {QStringLiteral("0.45"), "0,4"}, {0, "0,0"}, {QVariant(), ""}};
    for (const auto& [stored, shown] : cases) {
        // The other four columns get the same values in each pass, so they can be checked once
        // after the loop. The 3 goes to an entry without the one-decimal rule; 2, -1 and 1 go to
        // tick columns.
        exec("UPDATE \"tblwrt_bio\" SET \"B_Beschickung_ZS\" = ?, \"B_BelKompressor_Kohle\" = 3, "
             "\"B_Lueftung_iO\" = 2, \"B_Lueftung_nE\" = -1, \"B_Korrosion_stark\" = 1 "
             "WHERE \"WrtID\" = ? AND \"BioNummer\" = 1",
             {stored, wrtId});
        open(wrtId);
        EXPECT_EQ(grid("asgBio1").cellText(7, 6), QString::fromLatin1(shown));
    }
    // Shown as stored, "3" and not "3,0".
    EXPECT_EQ(grid("asgBio1").cellText(15, 5), QStringLiteral("3"));
    // The catalogue gives the cell for a column name, so the test needn't repeat row and column
    // numbers for the ticks.
    const store::ChecklistCell ticked =
        ChecklistCatalogue::findColumn(ChecklistFamily::Bio, QStringLiteral("B_Korrosion_stark"));
    EXPECT_TRUE(grid("asgBio1").isChecked(ticked.Item->Row, ticked.Option->Col));
    for (const char* column : {"B_Lueftung_iO", "B_Lueftung_nE"}) {
        const store::ChecklistCell cell =
            ChecklistCatalogue::findColumn(ChecklistFamily::Bio, QString::fromLatin1(column));
        EXPECT_FALSE(grid("asgBio1").isChecked(cell.Item->Row, cell.Option->Col)) << column;
    }
}

TEST_F(MaintenancePagesLoadTest, AStageWithoutProcessTypeStopsTheLoadReadOnlyWithItsMessage) {
    const int wrtId = anyMaintenance();
    // Stage 3 is chosen so that there are stages before it, whose loading can still be observed.
    exec("UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = NULL WHERE \"AnlID\" = ? AND \"BioNummer\" = 3",
         {plantOf(wrtId)});
    // The answer has to be waiting before the load, because the message comes up while `open` is
    // still running.
    services->dialogAnswers = {1};
    open(wrtId);
    // Must stop the test if it fails, since front() on an empty list is undefined.
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs.front().caption.endsWith(s("Wartung nicht geladen")));
    EXPECT_TRUE(services->dialogs.front().text.contains(QStringLiteral("3")));
    EXPECT_TRUE(ReadOnlyMode);
    // The stages before it got their rows; the pages after the stages were not loaded.
    EXPECT_TRUE(rowShown("asgBio2", 1));
    EXPECT_FALSE(rowShown("asgBio2", 5));
    // -1 is what a new window shows, so the rating page, which comes after the stages, was not
    // filled.
    EXPECT_EQ(frmWartungen()->ratingIndex(), -1);
    // The remarks are expected in the memo even though the stage loop stopped. This relies on the
    // demo maintenance having some.
    EXPECT_FALSE(control<ui::NotesMemo>("memBiologischSonstige")->text().isEmpty());
}

// ---- Further treatment and other checks ---------------------------------------------

TEST_F(MaintenancePagesLoadTest, EachTreatmentShowsTheKindTabOfItsProcessAndAllItsGridsAreLoaded) {
    const int wrtId = maintenanceOfTreatment(1);
    const int anlId = plantOf(wrtId);
    // Process 1 belongs to tab 0, process 4 to tab 1, and 0 to none, as the table below expects.
    // Treatment 2 is the one without a kind.
    for (const auto& [number, process] : {std::pair{1, 1}, std::pair{2, 0}, std::pair{3, 4}})
        exec("UPDATE \"tblanl_weitgb\" SET \"Verfahren\" = ? WHERE \"AnlID\" = ? AND \"WeitgbNummer\" = ?",
             {process, anlId, number});
    // All three treatments get the same flag and value, so each one's grid can be checked for the
    // same text.
    exec("UPDATE \"tblwrt_weitgb\" SET \"Vorhanden\" = 1, \"F_Beschickung_ZS\" = 1234.56 WHERE \"WrtID\" = ?",
         {wrtId});
    open(wrtId);
    const std::array<std::array<bool, 4>, 3> kindTabs = {{
        {true, false, false, false},
        {false, false, false, false},
        {false, true, false, false},
    }};
    for (int number = 1; number <= 3; ++number) {
        EXPECT_TRUE(tabShown("apcWeitgb", number - 1)) << number;
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ(control<ui::PageControl>(QStringLiteral("apcWB%1").arg(number))->isPageVisible(tab),
                      kindTabs[static_cast<std::size_t>(number - 1)][static_cast<std::size_t>(tab)])
                << number << " tab " << tab;
        // Treatment 2 shows no kind tab and treatment 3 shows a different one, yet this grid is
        // filled for both: loading doesn't depend on which tab is visible.
        EXPECT_EQ(grid(QStringLiteral("asgWB%1Filt").arg(number)).cellText(4, 5), QStringLiteral("1234,6"))
            << number;
    }
    EXPECT_EQ(activeTab("apcWB1"), 0);
    EXPECT_EQ(activeTab("apcWB3"), 1);
    // A treatment without a kind keeps the page it had.
    const int kept = activeTab("apcWB2");
    // Reloads the shown window directly, so that the page noted just before has a chance to be
    // changed by the load.
    frmWartungen()->FillForm();
    EXPECT_EQ(activeTab("apcWB2"), kept);
    EXPECT_EQ(activeTab("apcWeitgb"), 0);
    EXPECT_TRUE(tabShown("apcWartungen", 2));
}

TEST_F(MaintenancePagesLoadTest, TreatmentTabsFollowTheMaintenancesFlagsAndThePageGoesWithoutOne) {
    struct Case {
        std::array<int, 3> present;
        int active;
    };
    // The active tab is that of the first present treatment: with only treatment 3 present it is
    // 2. -1 marks the case without any, where the whole page must be hidden and no active tab is
    // checked.
    const Case cases[] = {{{1, 0, 1}, 0}, {{0, 0, 1}, 2}, {{0, 0, 0}, -1}};
    const int wrtId = maintenanceOfTreatment(1);
    for (const Case& c : cases) {
        for (int number = 1; number <= 3; ++number)
            exec(
                "UPDATE \"tblwrt_weitgb\" SET \"Vorhanden\" = ? WHERE \"WrtID\" = ? AND \"WeitgbNummer\" = ?",
                {c.present[static_cast<std::size_t>(number - 1)], wrtId, number});
        open(wrtId);
        for (int number = 1; number <= 3; ++number)
            EXPECT_EQ(tabShown("apcWeitgb", number - 1),
                      c.present[static_cast<std::size_t>(number - 1)] == 1);
        EXPECT_EQ(tabShown("apcWartungen", 2), c.active >= 0);
        if (c.active >= 0) {
            EXPECT_EQ(activeTab("apcWeitgb"), c.active);
        }
    }
}

TEST_F(MaintenancePagesLoadTest, ShaftsBufferTankAndCompostingShowAsThePlantHasThem) {
    const int wrtId = anyMaintenance();
    const int anlId = plantOf(wrtId);
    // Shaft 2 gets the value 2, not 1, to show that any value other than 0 makes a shaft present.
    exec("UPDATE \"tblanl_ps\" SET \"Vorhanden\" = IIF(\"PSNummer\" = 2, 2, 0) WHERE \"AnlID\" = ?", {anlId});
    // The same 2 must not show the buffer tank, which is present for 1 only.
    exec("UPDATE \"tblanl_pufbehaelter\" SET \"PBVorhanden\" = 2 WHERE \"AnlID\" = ?", {anlId});
    // Only the last stage composts, so a load that looked at the first stage alone would miss it.
    exec("UPDATE \"tblanl_bio\" SET \"SchlammKompost\" = IIF(\"BioNummer\" = 4, 1, 0) WHERE \"AnlID\" = ?",
         {anlId});
    exec("UPDATE \"tblwrt_sonst\" SET \"SK_Fuellgrad_Sep\" = 75, \"PS2_Pumpe_ZS\" = 0.45 WHERE \"WrtID\" = ?",
         {wrtId});
    open(wrtId);
    EXPECT_TRUE(tabShown("apcSonstiges", 0));
    // Only shaft 2 is present, and its rows are 4 to 6.
    for (int row = 1; row <= 9; ++row)
        EXPECT_EQ(rowShown("asgSonstPS", row), row >= 4 && row <= 6) << row;
    EXPECT_FALSE(tabShown("apcSonstiges", 1));
    EXPECT_TRUE(tabShown("apcSonstiges", 2));
    // The fill level appears as stored, while the pump's 0.45 below follows the one-decimal rule.
    EXPECT_EQ(grid("asgSonstSK").cellText(3, 3), QStringLiteral("75"));
    EXPECT_EQ(grid("asgSonstPS").cellText(5, 5), QStringLiteral("0,4"));
    EXPECT_EQ(activeTab("apcSonstiges"), 3);

    // The second half turns each condition round and reads the same window again, so the tabs must
    // also change back from a state already shown.
    exec("UPDATE \"tblanl_ps\" SET \"Vorhanden\" = 0 WHERE \"AnlID\" = ?", {anlId});
    exec("UPDATE \"tblanl_pufbehaelter\" SET \"PBVorhanden\" = 1 WHERE \"AnlID\" = ?", {anlId});
    exec("UPDATE \"tblanl_bio\" SET \"SchlammKompost\" = 0 WHERE \"AnlID\" = ?", {anlId});
    open(wrtId);
    EXPECT_FALSE(tabShown("apcSonstiges", 0));
    EXPECT_TRUE(tabShown("apcSonstiges", 1));
    EXPECT_FALSE(tabShown("apcSonstiges", 2));
}

TEST_F(MaintenancePagesLoadTest, ControlAndDischargeRowsFollowTheDischarge) {
    // Rows 11 to 14: "Sickergraben", "Sickerschacht", "Sickermulde", "Einleitungsstelle".
    struct Case {
        // A QVariant, so that a case can store NULL.
        QVariant dischargeInto;
        int infiltration;
        bool row6;
        std::array<bool, 4> rows11to14;
    };
    // The last case keeps rows 11 to 13 as the case before it left them.
    const Case cases[] = {
        {QVariant(), 0, false, {false, false, false, true}}, {4, 0, true, {true, false, false, false}},
        {4, 2, true, {false, false, true, false}},           {4, 1, true, {false, true, false, false}},
        {4, 7, true, {false, true, false, false}},
    };
    const int wrtId = anyMaintenance();
    // The order of the cases matters, since they all go through one window. Infiltration 0 shows
    // row 11, 2 shows row 13 and 1 shows row 12; 7 changes none of these three, so it still finds
    // row 12 from the case before. Another case put in front of it would change what it has to
    // expect.
    for (const Case& c : cases) {
        exec("UPDATE \"tblanl_einleitung\" SET \"EinlEinleitungIn\" = ?, \"K4Grundwasser\" = ? WHERE "
             "\"AnlID\" = ?",
             {c.dischargeInto, c.infiltration, plantOf(wrtId)});
        open(wrtId);
        const std::string where =
            c.dischargeInto.toString().toStdString() + "/" + std::to_string(c.infiltration);
        for (int row = 1; row <= 5; ++row)
            EXPECT_TRUE(rowShown("asgSonstKE", row)) << where << " row " << row;
        // Row 6 goes with a discharge of 4 and is hidden for NULL, where row 14 is shown instead.
        EXPECT_EQ(rowShown("asgSonstKE", 6), c.row6) << where;
        for (int row = 11; row <= 14; ++row)
            EXPECT_EQ(rowShown("asgSonstKE", row), c.rows11to14[static_cast<std::size_t>(row - 11)])
                << where << " row " << row;
        EXPECT_TRUE(tabShown("apcSonstiges", 3));
    }
}

// ---- Sample, rating, operator, firm ---------------------------------------------------

TEST_F(MaintenancePagesLoadTest, TheSamplePageIsHiddenForFirstStagesOfType1And2) {
    const int wrtId = anyMaintenance();
    // 12 stands for the types that keep the page. Coming last, it also shows that the hidden page
    // returns.
    for (const auto& [type, shown] : {std::pair{1, false}, std::pair{2, false}, std::pair{12, true}}) {
        exec("UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = ? WHERE \"AnlID\" = ? AND \"BioNummer\" = 1",
             {type, plantOf(wrtId)});
        open(wrtId);
        EXPECT_EQ(tabShown("apcWartungen", 4), shown) << type;
    }
    // Any other text, also the empty one, shows it.
    TfrmWartungen& window = *frmWartungen();
    // An empty type can't be arranged in the database, because a stage without one stops the load.
    // It is therefore set in the control, from which the loader takes the type.
    control<QLineEdit>("aedDefAnlTyp1")->setText(QString());
    const RowValues none;
    // Calls the loader directly with five empty rows, standing for records that don't exist.
    loadSamplePages(SamplePageControls::of(window, window.checklistGrids()), {none, none, none, none, none});
    EXPECT_TRUE(tabShown("apcWartungen", 4));
}

TEST_F(MaintenancePagesLoadTest, WithoutASampleRowTheListsShowTheirFirstItemsAndNothingElse) {
    const int wrtId = anyMaintenance();
    exec("DELETE FROM \"tblwrt_probe\" WHERE \"WrtID\" = ?", {wrtId});
    open(wrtId);
    // These are the items at index 0, which a missing value selects.
    const std::pair<const char*, const char*> lists[] = {
        {"acbProbenAnalyse", "Fremdlabor, zertifiziert"},
        {"acbProbenAnalyseverfahren", "nach DIN"},
        {"acbProbenWetter1", "Trocken"},
        {"acbProbenWetter2", "Temperatur < 10° C"},
    };
    // The item texts go through `s` because one of them contains a degree sign, which isn't plain
    // ASCII.
    for (const auto& [name, item] : lists)
        EXPECT_EQ(control<QComboBox>(name)->currentText(), s(item)) << name;
    for (const std::vector<MaintenanceField>* table : {&sampleFields(), &sampleStageFields()})
        for (const MaintenanceField& field : *table)
            if (field.data.kind == ui::FieldKind::Number) {
                EXPECT_TRUE(control<ui::SpinEdit>(field.data.control)->valueText().isEmpty())
                    << field.data.control.toStdString();
            }
    // Walks the whole grid and not just the cells that hold options, so a tick in an unexpected
    // place is noticed too.
    const ui::StringGrid& findings = grid("asgProben");
    for (int row = 0; row < findings.rowCount(); ++row)
        for (int column = 0; column < findings.columnCount(); ++column)
            EXPECT_FALSE(findings.isChecked(row, column)) << row << "/" << column;
}

TEST_F(MaintenancePagesLoadTest, SampleValuesShowTheirFieldsPlacesWithoutRoundingFirst) {
    const int wrtId = anyMaintenance();
    // The three fields have 3, 0 and 2 places. Rounding 0.0456 to two places first would give
    // "0,050" in place of "0,046". 1.005 shows as "1,00" because the nearest double lies just
    // below it.
    exec("UPDATE \"tblwrt_probe\" SET \"P_NO2\" = 0.0456, \"P_CSB\" = 87.4, \"B_TSGehalt3\" = 1.005 "
         "WHERE \"WrtID\" = ?",
         {wrtId});
    open(wrtId);
    EXPECT_EQ(control<ui::SpinEdit>("aseProbenNO2")->text(), QStringLiteral("0,046"));
    EXPECT_EQ(control<ui::SpinEdit>("aseProbenCSB")->text(), QStringLiteral("87"));
    EXPECT_EQ(control<ui::SpinEdit>("aseProbenBio3TSGehalt")->text(), QStringLiteral("1,00"));
    // The field still shows 87 from the first load, so this also proves that NULL clears an old
    // value.
    exec("UPDATE \"tblwrt_probe\" SET \"P_CSB\" = NULL WHERE \"WrtID\" = ?", {wrtId});
    open(wrtId);
    EXPECT_TRUE(control<ui::SpinEdit>("aseProbenCSB")->text().isEmpty());
}

TEST_F(MaintenancePagesLoadTest, TheRatingChoosesNothingForNullAndBelowZeroAndTheLastItemAboveIt) {
    const int wrtId = anyMaintenance();
    // The items are 0 to 2. A stored 7 is brought down to the last one, whereas -3 isn't raised to
    // the first but chooses nothing, like NULL.
    for (const auto& [stored, item] : {std::pair{QVariant(), -1}, std::pair{QVariant(1), 1},
                                       std::pair{QVariant(7), 2}, std::pair{QVariant(-3), -1}}) {
        exec("UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = ? WHERE \"WrtID\" = ?", {stored, wrtId});
        open(wrtId);
        EXPECT_EQ(frmWartungen()->ratingIndex(), item) << stored.toString().toStdString();
    }
}

TEST_F(MaintenancePagesLoadTest, TheTaxNumberFillsTheFieldsItHasPartsFor) {
    open(anyMaintenance());
    TfrmWartungen& window = *frmWartungen();
    const SamplePageControls controls = SamplePageControls::of(window, window.checklistGrids());
    const RowValues none;
    // The last part goes to the third field and the parts before it fill from the left. "12/345"
    // gives 12 and 345 to the outer fields and leaves the middle one alone; "1234" reaches the
    // third field only.
    const std::pair<const char*, std::array<const char*, 3>> cases[] = {
        {"12/345/678", {"12", "345", "678"}},
        {"12/345", {"12", "8", "345"}},
        {"1234", {"7", "8", "1234"}},
    };
    for (const auto& [stored, shown] : cases) {
        // Fills the fields with 7, 8 and 9 before each case, so that a field the loader doesn't
        // touch can be told from one it empties.
        for (int part = 1; part <= 3; ++part)
            control<ui::SpinEdit>(QStringLiteral("aseWFSteuernr%1").arg(part))
                ->setValueText(QString::number(6 + part));
        // Only this column is given; the firm's row is the fifth the loader takes.
        const RowValues firm = {{QStringLiteral("StNr"), QString::fromLatin1(stored)}};
        loadSamplePages(controls, {none, none, none, none, firm});
        for (int part = 1; part <= 3; ++part)
            EXPECT_EQ(control<ui::SpinEdit>(QStringLiteral("aseWFSteuernr%1").arg(part))->valueText(),
                      QString::fromLatin1(shown[static_cast<std::size_t>(part - 1)]))
                << stored << " part " << part;
    }
}

TEST_F(MaintenancePagesLoadTest, AFederalStateNoEntryCarriesChoosesNone) {
    const int wrtId = anyMaintenance();
    open(wrtId);
    auto* states = control<ui::ColumnComboBox>("ccbWFBundesland");
    const QString stored = test::valueOf(
        *admin, "SELECT \"DefBundeslaenderID\" FROM \"tblwrt_firmen\" WHERE \"WrtID\" = ?", {wrtId});
    // The test has to start from a chosen state. If none were stored, the empty results below
    // would prove nothing.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(states->currentId(), stored);
    // Read again as the reload does (opening the window anew fills the list anew).
    // Unknown or none: no state is chosen (and the save keeps the stored id).
    for (const QVariant& unknown : {QVariant(999), QVariant()}) {
        exec("UPDATE \"tblwrt_firmen\" SET \"DefBundeslaenderID\" = ? WHERE \"WrtID\" = ?", {unknown, wrtId});
        frmWartungen()->FillForm();
        EXPECT_EQ(states->currentId(), QString()) << unknown.toString().toStdString();
    }
}
