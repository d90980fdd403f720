/*
 * Checks how the maintenance window turns its controls into stored values, and what happens to the
 * data, the dialogs and the lock when a save fails. The window tests share a fixture that opens
 * the real window on one maintenance of a demo database, edits controls by object name and saves
 * through SaveShown, the main window's command or closing. Results are read back over a separate
 * admin connection, as single columns or as a dump of the maintenance taken before and after.
 * Dialogs are scripted: answers are queued before the action and the dialogs shown are inspected
 * afterwards. The global ReadOnlyMode is shared state, so the fixture puts it back after each
 * test.
 */
#include "maintenance/MaintenanceWriteValues.h"
#include "maintenance/uFormWartungen.h"

#include "MaintenanceWindowFixture.h"

#include "core/RecordLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "plants/MaintenanceListSection.h"
#include "plants/uFormAnlagen.h"
#include "store/MaintenanceWriteStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;
using k4::plants::TfrmAnlagen;
using k4::store::MaintenanceWriteStore;

namespace {

using test::differences;
using test::dumpMaintenance;
using test::MaintenanceDump;

// Holds one test's database, scripted services, main window and the ids of the maintenance under
// test. A test calls open() before control(), because controls are looked up in the current
// maintenance window.
class MaintenanceSaveTest : public ::testing::Test {
protected:
    // The order matters: the test database is activated before dbMain() connects, and the windows
    // are registered before a test asks the main window to open one.
    void SetUp() override {
        database.activate();
        services->address = QStringLiteral("192.0.2.10");
        main = std::make_unique<TfrmMain>();
        plants::RegisterPlantWindows(*main);
        RegisterMaintenanceWindows(*main);
        main->show();
        dbMain().connect(DatabaseConnectParams());
        // The smallest WrtID makes the choice repeatable. The customer and the plant are then read
        // from that same row, so the three ids belong together.
        wrtId = test::valueOf(*admin, QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\"")).toInt();
        kundenId =
            test::valueOf(*admin, "SELECT \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
        anlId =
            test::valueOf(*admin, "SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
        // Clears the customer's lock, so that open() gets a window that can write. A lock left in
        // the demo data would open it read-only and let the save tests fail for the wrong reason.
        ASSERT_TRUE(admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = '-', \"LockAn\" = 0, \"LockWa\" "
                                   "= 0 WHERE \"KundenID\" = ?",
                                   {kundenId}));
    }
    void TearDown() override {
        ReadOnlyMode = true; // the windows go without saving
        // Both windows go before the main connection is closed. Deleting a null pointer does
        // nothing, so a window a test has already closed needs no special case here.
        delete frmWartungen();
        delete plantWindow.data();
        // The flag is global and would otherwise make the next test's window read-only.
        ReadOnlyMode = false;
        dbMain().disconnect();
    }

    // The window on the maintenance, holding its customer's lock.
    TfrmWartungen& open() {
        // OpenChildWindow receives just the kind of window, so the maintenance has to be selected
        // beforehand.
        main->SelectedWrtID = QString::number(wrtId);
        auto* window =
            test::withEveryPage(dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen)));
        QApplication::processEvents();
        EXPECT_NE(window, nullptr);
        EXPECT_FALSE(ReadOnlyMode);
        return *window;
    }

    // Finds a control by object name and type in the current window. A wrong name or type is
    // reported with the name that was searched for.
    template <typename Control> Control* control(const QString& name) const {
        auto* found = frmWartungen()->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Returns one column as text. NULL comes back as "<NULL>", which keeps it apart from an empty
    // string, and decimals keep the places of their column, so 850 reads "850.0000". A keyValue of
    // 0 stands for the maintenance's own id; tables with a key of their own need both key
    // arguments.
    QString stored(const char* table, const char* column, const char* key = "WrtID", int keyValue = 0) {
        return test::valueOf(
            *admin,
            QStringLiteral("SELECT COALESCE(CAST(\"%2\" AS VARCHAR(200)), '<NULL>') FROM \"%1\" "
                           "WHERE \"%3\" = ?")
                .arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)),
            {keyValue ? keyValue : wrtId});
    }
    // Entries are named "table/row key/column", a form the tests split and match, so a change of
    // that form reaches them too.
    MaintenanceDump dump() { return dumpMaintenance(*admin, wrtId); }

    // Members are built in this order and destroyed in reverse: admin needs the database to exist,
    // and the main window is gone before the connection and the database.
    test::TestDatabase database{test::TestDatabase::Content::Demo};
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
    // Stands in for the user. dialogAnswers supplies the replies in order, and dialogs collects
    // what was shown over the whole test, so its indexes and size keep growing from step to step.
    test::ScopedScriptedServices services;
    std::unique_ptr<TfrmMain> main;
    // A QPointer, because the window can be deleted elsewhere; it then turns null and TearDown
    // does not delete it twice.
    QPointer<TfrmAnlagen> plantWindow;
    int wrtId = 0;
    int kundenId = 0;
    int anlId = 0;
};

} // namespace

// Checks the conversion of entry cells alone, without window or database.
TEST(MaintenanceWriteValues, EntryCellsFollowTheirRule) {
    using Rule = store::ChecklistEntryRule;
    struct Case {
        Rule rule;
        const char* text;
        QVariant expected;
    };
    // Comma and point both count as the decimal sign. Ties go to the even digit: 0,25 gives 0.2,
    // 0,45 gives 0.4 and 2,5 gives 2, while 7,6 becomes 8. Empty text is NULL under each rule, but
    // unreadable text under OneDecimal is 0.0. TypedText changes the decimal sign without rounding
    // or padding, so 80 stays 80.
    const Case cases[] = {
        {Rule::OneDecimal, "1234,56", "1234.6"}, {Rule::OneDecimal, "1234.56", "1234.6"},
        {Rule::OneDecimal, "", QVariant()},      {Rule::OneDecimal, "abc", "0.0"},
        {Rule::OneDecimal, "0,45", "0.4"},       {Rule::OneDecimal, "0,25", "0.2"},
        {Rule::OneDecimal, "12", "12.0"},        {Rule::OneDecimal, "-2,25", "-2.2"},
        {Rule::WholeNumber, "7,6", "8"},         {Rule::WholeNumber, "2,5", "2"},
        {Rule::WholeNumber, "", QVariant()},     {Rule::TypedText, "80", "80"},
        {Rule::TypedText, "80,5", "80.5"},       {Rule::TypedText, "", QVariant()},
    };
    for (const Case& c : cases) {
        store::TChecklistOptionRecord option;
        option.Kind = store::ChecklistOptionKind::Entry;
        option.EntryRule = c.rule;
        const QVariant value = checklistEntryValue(option, QString::fromUtf8(c.text));
        // Compared on its own because a null value and an empty string both turn into "" in the
        // text comparison below.
        EXPECT_EQ(value.isNull(), c.expected.isNull()) << c.text;
        EXPECT_EQ(value.toString(), c.expected.toString()) << c.text;
    }
}

// Every option of one grid per family ticked (entry cells given 1): exactly
// the family's columns of exactly that row hold 1, every other checklist
// column of the maintenance 0 or NULL.
TEST_F(MaintenanceSaveTest, EachGridWritesExactlyItsFamilysColumnsOfItsRow) {
    TfrmWartungen& window = open();
    window.ClearForm();
    window.setRatingIndex(0);
    // Collects the names of the checklist columns that hold 1. The catalogue lookup drops other
    // columns, such as ids or numbers, that may happen to hold 1 as well.
    const auto ones = [&] {
        std::set<QString> found;
        for (const auto& [name, value] : dump()) {
            const QString table = name.section('/', 0, 0);
            const QString column = name.section('/', 2);
            if (store::ChecklistCatalogue::findTableColumn(table, column) && value == QLatin1String("1"))
                found.insert(name);
        }
        return found;
    };
    // A saved empty form must leave no ones behind. Without this baseline, a tick from the demo
    // data could be mistaken for one written by a grid below.
    ASSERT_TRUE(window.SaveShown());
    ASSERT_TRUE(ones().empty());
    for (const ChecklistGrid& grid : window.checklistGrids()) {
        // The last grid of each family, so that a numbered row is told from the first.
        if (grid.number != grid.family->GridNames.size())
            continue;
        std::set<QString> expected;
        const QString table = grid.family->TableName;
        const QString key = MaintenanceWriteStore::keyColumn(table);
        // Builds the row part of the dump name. A table keyed by WrtID has the maintenance's id
        // there; a table with numbered rows has its own key, looked up by the grid's number.
        const QString row =
            key == QLatin1String("WrtID")
                ? QString::number(wrtId)
                : test::valueOf(*admin,
                                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"WrtID\" = ? AND \"%3\" = ?")
                                    .arg(key, table, grid.family->RowNumberColumn),
                                {wrtId, grid.number});
        // Fills the grid and builds the expected names from the same catalogue entries, so a
        // column added to a family is covered without a change here.
        for (const TChecklistItemRecord& item : grid.family->Items)
            for (const TChecklistOptionRecord& option : item.Options) {
                if (option.isEntry())
                    grid.grid->setCellText(item.Row, option.Col, QStringLiteral("1"));
                else
                    grid.grid->setChecked(item.Row, option.Col, true);
                expected.insert(table + "/" + row + "/" + item.columnName(option));
            }
        ASSERT_TRUE(window.SaveShown());
        // Comparing whole sets finds both kinds of error: a column that was not written, and one
        // written in another table or row.
        EXPECT_EQ(ones(), expected) << grid.grid->objectName().toStdString();
        // Empties the grid again, so that the next round's save takes its ones back and the next
        // set holds just the next grid's columns.
        untickChecklistGrid(grid);
        clearEntryCells(grid);
    }
}

TEST_F(MaintenanceSaveTest, WritesThePagesByTheirValueRules) {
    TfrmWartungen& window = open();
    // An emptied name is stored as a single blank, neither NULL nor "", as the first expected row
    // shows.
    window.acbBeauftragter->setEditText(QString());
    ASSERT_TRUE(window.dtpWartungstermin->setDateText("05.03.2010"));
    // The quote, semicolon, dashes and double quotes would upset a statement pasted together from
    // text. The value has to come back character for character.
    control<QLineEdit>("edtBetrNachname")->setText("O'Neill; --\"x\"");
    control<ui::SpinEdit>("aseProbenNO3")->setValueText("12,5");
    control<ui::SpinEdit>("aseProbenBio1Leitfaehigkeit")->setValueText("850");
    // An emptied number field is stored as NULL, not as 0.
    control<ui::SpinEdit>("aseProbenNges")->setValueText(QString());
    control<QComboBox>("acbProbenAnalyse")->setCurrentIndex(2);
    // These lists store their index, and no selection is stored as -1 rather than NULL.
    control<QComboBox>("acbProbenWetter1")->setCurrentIndex(-1);
    control<QCheckBox>("chkProbenGefroren")->setChecked(true);
    // The three parts are joined with slashes, and a zero counts as a value: 12, 0 and 345 give
    // "12/0/345".
    control<ui::SpinEdit>("aseWFSteuernr1")->setValueText("12");
    control<ui::SpinEdit>("aseWFSteuernr2")->setValueText("0");
    control<ui::SpinEdit>("aseWFSteuernr3")->setValueText("345");
    window.ccbWFBundesland->setCurrentIndex(1);
    // The state is stored by its id, not by its place in the list, so the id is kept here for the
    // comparisons below.
    const QString state = window.ccbWFBundesland->currentId();
    control<QCheckBox>("chkWFZugelassen")->setChecked(true);
    control<QCheckBox>("chkWFDWA")->setChecked(false);
    control<ui::NotesMemo>("memIntern")->setText("Vermerk");
    // The two remark memos get different texts because both pages feed the one column
    // BehobeneMaengel; the stored text then tells which memo was used.
    control<ui::NotesMemo>("memSonstigesBemerkungen")->setText("Sonstiges");
    control<ui::NotesMemo>("memProbeBemerkungen")->setText("Probe");
    ActivePageKind = 4;
    control<ui::SpinEdit>("aseVK2FaekalQuartal")->setValueText(QString());
    control<ui::SpinEdit>("aseVK2FaekalJahr")->setValueText(QString());
    control<ui::SpinEdit>("aseVK2Wassertiefe1")->setValueText("120");
    // The cells are found by column name through the catalogue, not by fixed positions. The two
    // texts follow different rules: 7,6 is rounded to 8 and 1234.56 to 1234.6.
    for (const auto& [column, text] :
         {std::pair{"B_BelKompressor_Kohle", "7,6"}, std::pair{"B_Beschickung_ZS", "1234.56"}}) {
        const store::ChecklistCell cell =
            store::ChecklistCatalogue::findColumn(ChecklistFamily::Bio, QString::fromLatin1(column));
        window.checklistGrid("asgBio1")->setCellText(cell.Item->Row, cell.Option->Col, text);
    }
    window.setRatingIndex(1);
    ASSERT_TRUE(window.SaveShown());
    // SaveShown is silent on success; the message that the data was saved belongs to the main
    // window's command.
    EXPECT_TRUE(services->dialogs.empty());

    // Looks up the key of the row numbered 1, since tables with several rows per maintenance
    // cannot be read by WrtID alone.
    const auto firstRow = [&](const char* table, const char* key, const char* number) {
        return test::valueOf(*admin,
                             QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"WrtID\" = ? AND \"%3\" = ?")
                                 .arg(QLatin1String(key), QLatin1String(table), QLatin1String(number)),
                             {wrtId, 1})
            .toInt();
    };
    const int bioRow = firstRow("tblwrt_bio", "WrtBioID", "BioNummer");
    // Number 2 matches the aseVK2 controls filled above; another chamber's row would not show
    // their values.
    const int vkRow =
        test::valueOf(
            *admin, "SELECT \"WrtVKID\" FROM \"tblwrt_vk\" WHERE \"WrtID\" = ? AND \"VKNummer\" = 2", {wrtId})
            .toInt();
    // Rows that leave out the key take the defaults, and stored() then reads by the maintenance's
    // id.
    struct Expected {
        const char* table;
        const char* column;
        QString value;
        const char* key = "WrtID";
        int keyValue = 0;
    };
    const Expected expected[] = {
        {"tblwrt", "Wartungsbeauftragter", " "},
        {"tblwrt", "Wartungstermin", "05.03.2010"},
        {"tblwrt", "BehobeneMaengel", "Sonstiges"},
        {"tblwrt", "InterneVermerke", "Vermerk"},
        {"tblwrt_anl_betreiber", "Nachname", "O'Neill; --\"x\""},
        {"tblwrt_probe", "P_NO3", "12.5000"},
        {"tblwrt_probe", "B_Leitfaehigkeit", "850.0000"},
        {"tblwrt_probe", "P_Nges", "<NULL>"},
        {"tblwrt_probe", "P_Analyse", "2"},
        {"tblwrt_probe", "P_Wetter1", "-1"},
        {"tblwrt_probe", "P_Transport_gefroren", "1"},
        {"tblwrt_firmen", "StNr", "12/0/345"},
        {"tblwrt_firmen", "DefBundeslaenderID", state},
        {"tblwrt_firmen", "ZugelassenerFachbetrieb", "1"},
        {"tblwrt_firmen", "ZertFachunt", "0"},
        {"tblwrt_sonst", "Bewertung", "1"},
        {"tblwrt_bio", "B_BelKompressor_Kohle", "8.0000", "WrtBioID", bioRow},
        {"tblwrt_bio", "B_Beschickung_ZS", "1234.6000", "WrtBioID", bioRow},
        {"tblwrt_vk", "FaekalSchlAbfErf_TermQuartal", "<NULL>", "WrtVKID", vkRow},
        {"tblwrt_vk", "FaekalSchlAbfErf_TermJahr", "<NULL>", "WrtVKID", vkRow},
        {"tblwrt_vk", "SchlSpiegelMessgK1_WT", "120.0000", "WrtVKID", vkRow},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(stored(e.table, e.column, e.key, e.keyValue), e.value) << e.table << "." << e.column;

    // Remarks from the memo of the page shown last; emptied notes are stored
    // empty; an empty state list keeps the stored state.
    window.apcWartungen->setCurrentIndex(0);
    // Page indexes start at 0, so index 2 shows the third chamber, whose memo is filled next.
    window.apcVKs->setCurrentIndex(2);
    control<ui::NotesMemo>("memVK3Sonstige")->setText("Kammer drei");
    control<ui::NotesMemo>("memIntern")->setText(QString());
    window.ccbWFBundesland->clearEntries();
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(stored("tblwrt", "BehobeneMaengel"), "Kammer drei");
    EXPECT_EQ(stored("tblwrt", "InterneVermerke"), "");
    EXPECT_EQ(stored("tblwrt_firmen", "DefBundeslaenderID"), state);
    // On the pages without remarks the sample page's memo is saved.
    window.apcWartungen->setCurrentIndex(7);
    control<ui::NotesMemo>("memProbeBemerkungen")->setText("Probe");
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(stored("tblwrt", "BehobeneMaengel"), "Probe");
}

TEST_F(MaintenanceSaveTest, AShareIsWrittenWithoutItsBlanksAndEmptyAsNull) {
    TfrmWartungen& window = open();
    auto* share = control<QLineEdit>("edtVK3SchlammWasser2");
    (void)window;
    // Picks the field description by its control pattern, in which %1 takes the chamber number,
    // and binds it by hand to chamber 3. The conversion can then be checked without a save.
    for (const MaintenanceField& field : ChamberTab::fieldTable()) {
        if (field.data.control != QLatin1String("edtVK%1SchlammWasser2"))
            continue;
        const BoundMaintenanceField bound{&field, 3, share, nullptr};
        // The leading blanks go, the comma becomes a point and the trailing zero is dropped: "
        // 12,50" gives "12.5".
        share->setText("   12,50");
        EXPECT_EQ(maintenanceFieldValue(bound)->toString(), "12.5");
        share->setText(QString());
        EXPECT_TRUE(maintenanceFieldValue(bound)->isNull());
        return;
    }
    // Reached when no field has that control pattern; without it, a renamed control would let the
    // test pass having checked nothing.
    FAIL() << "no share field";
}

// A statement that fails in the middle of a save: nothing of the save is
// stored, the window stays open with its edits and tells why; the main
// window's save command says so too.
TEST_F(MaintenanceSaveTest, AFailureInTheMiddleLeavesTheDatabaseUnchanged) {
    // The division by zero is raised only for the value 999, so the test decides which save fails
    // by what it types into the sample field.
    ASSERT_TRUE(admin->execute("CREATE TRIGGER \"tblwrt_probe_TEST\" FOR \"tblwrt_probe\" BEFORE UPDATE AS "
                               "BEGIN IF (NEW.\"P_CSB\" = 999) THEN NEW.\"P_CSB\" = 1 / 0; END"));
    TfrmWartungen& window = open();
    QPointer<TfrmWartungen> shown = &window;
    const MaintenanceDump before = dump();
    // The edits are spread over several tables. Whatever the save wrote before the failing
    // statement has to be undone, or it shows up in the dump.
    control<QLineEdit>("edtBetrNachname")->setText("Nicht gespeichert");
    window.checklistGrid("asgSonstKE")->setChecked(1, 1, true);
    window.checklistGrid("asgVK1")->setChecked(1, 1, true);
    control<ui::SpinEdit>("aseProbenCSB")->setValueText("999");
    window.setRatingIndex(2);

    // Closing after the failed save asks whether to close without saving; "Nein" keeps the window.
    services->dialogAnswers = {1, 1, 7};
    // Three actions, three dialogs in this order: the direct save, the main window's command and
    // the attempt to close. The first two are acknowledged with 1, the last is refused with 7.
    EXPECT_FALSE(window.SaveShown());
    main->mdiMain->setActiveSubWindow(&window);
    main->menuItem("Speichern1")->trigger();
    EXPECT_FALSE(window.close());
    QApplication::processEvents();
    ASSERT_FALSE(shown.isNull());
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(services->dialogs.size(), 3u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Wartung nicht gespeichert"));
    EXPECT_TRUE(services->dialogs[0].text.startsWith("Die Wartungsdaten wurden nicht gespeichert."));
    EXPECT_TRUE(services->dialogs[1].text.startsWith("Wartungsdaten nicht gespeichert: In der Datenbank"));
    EXPECT_TRUE(services->dialogs[2].caption.endsWith(QString::fromUtf8("Ohne Speichern schließen?")));
    EXPECT_EQ(differences(before, dump()), "");
    EXPECT_EQ(control<QLineEdit>("edtBetrNachname")->text(), "Nicht gespeichert");
    // The failed save keeps the customer's lock, so the user can correct the entry and save again.
    EXPECT_EQ(
        test::valueOf(*admin, "SELECT \"LockWa\" FROM \"tblkunden\" WHERE \"KundenID\" = ?", {kundenId}),
        "1");
    EXPECT_FALSE(ReadOnlyMode);
}

TEST_F(MaintenanceSaveTest, AReadOnlyWindowWritesNothing) {
    TfrmWartungen& window = open();
    const MaintenanceDump before = dump();
    // Set after opening, because open() expects a window that can write.
    ReadOnlyMode = true;
    control<QLineEdit>("edtBetrNachname")->setText("Nicht gespeichert");
    window.checklistGrid("asgBio1")->setChecked(1, 1, true);
    window.setRatingIndex(2);
    // True although nothing is written: read-only is not a failed save. The count of one dialog
    // below shows that this call stayed silent and that the message came from the main window's
    // command.
    EXPECT_TRUE(window.SaveShown());
    services->dialogAnswers = {1};
    main->mdiMain->setActiveSubWindow(&window);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].text.startsWith("Wartungsdaten nicht gespeichert: Das Fenster zeigt"));
    EXPECT_EQ(differences(before, dump()), "");
}

TEST_F(MaintenanceSaveTest, ALockTakenAwayWritesNothingAndTurnsTheWindowReadOnly) {
    TfrmWartungen& window = open();
    const MaintenanceDump before = dump();
    // Puts another station's address into the lock while the window is open. The window cannot
    // know of this until it saves.
    ASSERT_TRUE(admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = '192.0.2.99' WHERE \"KundenID\" = ?",
                               {kundenId}));
    control<QLineEdit>("edtBetrNachname")->setText("Nicht gespeichert");
    window.setRatingIndex(2);
    services->dialogAnswers = {1};
    // Unlike in the read-only case, this is a failure: the user's edits could not be stored, and
    // the window turns read-only on the spot.
    EXPECT_FALSE(window.SaveShown());
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].text, LockLostText());
    EXPECT_TRUE(ReadOnlyMode);
    EXPECT_FALSE(window.agbSpeichern->isEnabled());
    EXPECT_EQ(differences(before, dump()), "");
    // The other station's lock must still stand; a save that wrote its own address back would take
    // the lock from its new holder.
    EXPECT_EQ(
        test::valueOf(*admin, "SELECT \"IPAdresse\" FROM \"tblkunden\" WHERE \"KundenID\" = ?", {kundenId}),
        "192.0.2.99");
}

// The main window's save command and closing the window both save; an open
// plant window lists the new rating at once.
TEST_F(MaintenanceSaveTest, TheMainWindowsSaveAndClosingSaveAndThePlantWindowFollows) {
    // The plant window is opened before any edit, so a new rating in its list can only come from a
    // refresh after the save.
    main->SelectedAnlID = QString::number(anlId);
    plantWindow = dynamic_cast<TfrmAnlagen*>(main->OpenChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(plantWindow.data(), nullptr);
    // Finds the maintenance's row in the plant window's list by the id in column 3, starting below
    // the header row. Without a match the text is empty, and the checks on it fail.
    const auto listedRating = [&] {
        plants::MaintenanceListSection& list = plantWindow->maintenances();
        for (int row = 1; row < list.asgWartungen1->rowCount(); ++row)
            if (list.asgWartungen1->cellText(row, 3).toInt() == wrtId)
                return list.asgWartungen1->rowTexts(row).join('|');
        return QString();
    };
    TfrmWartungen& window = open();
    QPointer<TfrmWartungen> shown = &window;
    window.setRatingIndex(2);
    control<QLineEdit>("edtBetrOrt")->setText("Hamburg");
    services->dialogAnswers = {1};
    // Made the active child first, so that the main window's command meets this window.
    main->mdiMain->setActiveSubWindow(&window);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Daten gespeichert"));
    EXPECT_EQ(services->dialogs[0].text, "Wartungsdaten gespeichert.");
    EXPECT_EQ(stored("tblwrt_sonst", "Bewertung"), "2");
    EXPECT_TRUE(listedRating().contains(QString::fromUtf8("schwere Mängel"))) << listedRating().toStdString();

    window.setRatingIndex(0);
    control<QLineEdit>("edtBetrOrt")->setText("Bremen");
    window.close();
    // Qt holds back deferred deletions until control returns to the event loop, which a test never
    // does. Sending them by hand lets the closed window really disappear before it is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(stored("tblwrt_sonst", "Bewertung"), "0");
    EXPECT_EQ(stored("tblwrt_anl_betreiber", "Ort"), "Bremen");
    EXPECT_TRUE(listedRating().contains(QString::fromUtf8("ohne Mängel"))) << listedRating().toStdString();
}

// The sludge-composting entries go to number columns: their rows take whole
// numbers in the grid, and a stored fraction shown with its decimal comma is
// written back as the same number.
TEST_F(MaintenanceSaveTest, SludgeCompostingEntriesTakeWholeNumbersAndKeepAStoredFraction) {
    TfrmWartungen& window = open();
    ui::StringGrid* grid = window.checklistGrid("asgSonstSK");
    // Rows 1 and 2 keep a text editor; from row 3 on, the editor is a spin box without decimals.
    for (int row = 1; row < grid->rowCount(); ++row) {
        const ui::CellEditor editor = grid->rowEditor(row);
        EXPECT_EQ(editor.kind, row >= 3 ? ui::CellEditor::Kind::Spin : ui::CellEditor::Kind::Text) << row;
        EXPECT_EQ(editor.decimals, 0) << row;
    }
    const auto cell = [&](const char* column) {
        return store::ChecklistCatalogue::findColumn(ChecklistFamily::SK, QString::fromLatin1(column));
    };
    // setCellText goes past the cell editor, so 80,5 can stand in a row that takes whole numbers,
    // as it does after loading. It must be written as 80.5, not rounded, and an empty cell as
    // NULL.
    for (const auto& [column, text] :
         {std::pair{"SK_Fuellgrad_Sep", "80,5"}, std::pair{"SK_Fuellgrad_Komp", "80"},
          std::pair{"SK_EntlSep_Monate", ""}}) {
        const store::ChecklistCell found = cell(column);
        grid->setCellText(found.Item->Row, found.Option->Col, QString::fromLatin1(text));
    }
    window.setRatingIndex(0);
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(stored("tblwrt_sonst", "SK_Fuellgrad_Sep"), "80.5000");
    EXPECT_EQ(stored("tblwrt_sonst", "SK_Fuellgrad_Komp"), "80.0000");
    EXPECT_EQ(stored("tblwrt_sonst", "SK_EntlSep_Monate"), "<NULL>");
}

TEST_F(MaintenanceSaveTest, ATextTheDatabaseCannotHoldIsNamedAndNothingIsSaved) {
    TfrmWartungen& window = open();
    const MaintenanceDump before = dump();
    control<QLineEdit>("edtBetrOrt")->setText("Bremen");
    // The dotless i is the one character at fault. The valid edits of the city and the rating must
    // be held back with it.
    window.acbBeauftragter->setEditText(QString::fromUtf8("Yılmaz"));
    window.setRatingIndex(1);
    services->dialogAnswers = {1};
    EXPECT_FALSE(window.SaveShown());
    ASSERT_EQ(services->dialogs.size(), 1u);
    // The message names the field by its label on the form, not by its control name, and quotes
    // the character.
    EXPECT_EQ(
        services->dialogs[0].text,
        QString::fromUtf8("Das Zeichen 'ı' im Feld \"Beauftragte(r)\" kann nicht gespeichert werden. Es "
                          "wurde nichts gespeichert."));
    EXPECT_EQ(differences(before, dump()), "");
    // A rejected text is no lost lock: the window stays writable, so the name can be corrected.
    EXPECT_FALSE(ReadOnlyMode);
}

// A fully filled maintenance (every checklist column set, entry cells by their
// rule, the sludge-composting percentage a stored fraction) goes through
// load, save, load and save again without a change in any of its eight tables.
TEST_F(MaintenanceSaveTest, ALoadSaveLoadRoundTripChangesNothing) {
    // Counts on across the tables and gives the ticks the pattern 1, 1, 0. Columns swapped or
    // shifted by one are then likely to show, which equal values would hide.
    int column = 0;
    for (const QString& table : MaintenanceWriteStore::tables()) {
        QStringList assignments;
        db::Params values;
        for (const QString& name : store::ChecklistCatalogue::columnNames(table)) {
            const store::ChecklistCell cell = store::ChecklistCatalogue::findTableColumn(table, name);
            assignments << QStringLiteral("\"%1\" = ?").arg(name);
            // The entry values already have the form their rule produces, one decimal, a whole
            // number or the typed number, so saving has nothing to round.
            switch (cell.Option->EntryRule) {
            case store::ChecklistEntryRule::None:
                values.add(++column % 3 == 0 ? 0 : 1);
                break;
            case store::ChecklistEntryRule::OneDecimal:
                values.add(QStringLiteral("1234.5"));
                break;
            case store::ChecklistEntryRule::WholeNumber:
                values.add(8);
                break;
            case store::ChecklistEntryRule::TypedText:
                values.add(QStringLiteral("80.5"));
                break;
            }
        }
        // A table without checklist columns would give an UPDATE with an empty SET list, which is
        // not valid SQL.
        if (assignments.isEmpty())
            continue;
        // Added last because its placeholder follows those of the assignments. In tables with
        // numbered rows, the condition fills all rows of the maintenance alike.
        values.add(wrtId);
        ASSERT_TRUE(admin->execute(
            QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"WrtID\" = ?").arg(table, assignments.join(", ")),
            values))
            << table.toStdString();
    }
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblwrt_anl_betreiber\" SET \"Nachname\" = 'O''Neill' WHERE \"WrtID\" = ?", {wrtId}));
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 1 WHERE \"WrtID\" = ?", {wrtId}));
    const MaintenanceDump stored = dump();

    TfrmWartungen& window = open();
    EXPECT_EQ(window.checklistGrid("asgSonstSK")->cellText(3, 3), "80,5");
    ASSERT_TRUE(window.SaveShown());
    const MaintenanceDump saved = dump();
    // The first save stores only what the window computes anew: the sludge
    // shares of the loaded measurements.
    for (const auto& [name, value] : saved) {
        // Leaves out the derived share columns of the chamber rows; each other column must still
        // hold what was stored before the window opened.
        static const QRegularExpression computed(
            QStringLiteral("^tblwrt_vk/.*/(SchlammWasser|Schlammanteil[1-4])$"));
        if (!computed.match(name).hasMatch()) {
            EXPECT_EQ(stored.at(name), value) << name.toStdString();
        }
    }
    // Reads the maintenance in again. The second save is compared without exceptions, because the
    // shares now come from the same measurements and must come out the same.
    window.agbEinlesenClick();
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(differences(saved, dump()), "");
}

namespace {

// The stored values of one case of the round trip that the controls cannot
// show as they are.
struct StoredCase {
    // A null value in these fields is bound as NULL, so a case can also test a column that was
    // never filled.
    QVariant taxNumber;
    QVariant state;
    QVariant remarks;
};

} // namespace

// Opening a maintenance and closing it without touching anything changes no
// stored value but the sludge shares the window derives: not NULL inhabitants,
// not a tax number the fields cannot show, not a state the list does not
// carry, not the line breaks of the remarks, not the places of a decimal.
TEST_F(MaintenanceSaveTest, OpeningAndClosingChangesNoStoredValueButTheShares) {
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 1 WHERE \"WrtID\" = ?", {wrtId}));
    // The measurements have more decimals than whole-number entries would show; writing back the
    // displayed text instead of the stored value could cut them.
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblwrt_vk\" SET \"AnzahlAngschlEinw\" = NULL, \"SchlSpiegelMessgK1_WT\" = 123.4567, "
        "\"SchlSpiegelMessgK2_BodSchl\" = 7.25 WHERE \"WrtID\" = ?",
        {wrtId}));
    // Comes after the update above, which sets the count to NULL in all chamber rows; in the other
    // order this value would be lost.
    ASSERT_TRUE(
        admin->execute("UPDATE \"tblwrt_vk\" SET \"AnzahlAngschlEinw\" = 64000 WHERE \"WrtID\" = ? AND "
                       "\"VKNummer\" = 2",
                       {wrtId}));
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_probe\" SET \"P_NO2\" = 0.0456, \"P_CSB\" = 87.4321, "
                               "\"B_TSGehalt3\" = 1.005 WHERE \"WrtID\" = ?",
                               {wrtId}));
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_anl_betreiber\" SET \"Titel\" = NULL, \"Ortsteil\" = NULL "
                               "WHERE \"WrtID\" = ?",
                               {wrtId}));
    // The tax numbers do not split into three numbers: letters in a part, no slashes at all, a
    // missing part, or slashes with nothing between them. The remarks mix CR LF, a lone CR and
    // text without a break, which a memo could easily even out.
    const StoredCase cases[] = {
        {QStringLiteral("12/ab/"), QVariant(), QStringLiteral("Zeile eins\r\nZeile zwei\r\n")},
        {QVariant(), 999, QVariant()},
        {QStringLiteral("1234567890123"), QVariant(), QStringLiteral("nur\rCR")},
        {QStringLiteral("a/b"), 999, QStringLiteral("ohne Umbruch")},
        {QStringLiteral("//"), QVariant(), QString()},
    };
    for (const StoredCase& storedCase : cases) {
        const std::string name =
            storedCase.taxNumber.toString().toStdString() + " / " + storedCase.state.toString().toStdString();
        ASSERT_TRUE(admin->execute(
            "UPDATE \"tblwrt_firmen\" SET \"StNr\" = ?, \"DefBundeslaenderID\" = ? WHERE \"WrtID\" = ?",
            {storedCase.taxNumber, storedCase.state, wrtId}));
        ASSERT_TRUE(admin->execute("UPDATE \"tblwrt\" SET \"BehobeneMaengel\" = ? WHERE \"WrtID\" = ?",
                                   {storedCase.remarks, wrtId}));
        const MaintenanceDump before = dump();
        // All cases reuse the same record, so each one needs a new window that loads the values
        // just written; the check below makes sure the old one is gone.
        QPointer<TfrmWartungen> window = &open();
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull()) << name;
        // Closing an untouched window must neither ask nor report anything.
        EXPECT_TRUE(services->dialogs.empty()) << name;
        const MaintenanceDump after = dump();
        for (const auto& [column, value] : after) {
            static const QRegularExpression derived(
                QStringLiteral("^tblwrt_vk/.*/(SchlammWasser|Schlammanteil[1-4])$"));
            if (!derived.match(column).hasMatch()) {
                EXPECT_EQ(before.at(column), value) << name << ": " << column.toStdString();
            }
        }
        // Compares the remarks directly with the text put in, including their line breaks, and
        // keeps NULL apart from empty text.
        EXPECT_EQ(stored("tblwrt", "BehobeneMaengel"),
                  storedCase.remarks.isNull() ? QStringLiteral("<NULL>") : storedCase.remarks.toString())
            << name;
    }
}

// Edited tax-number parts are joined with the parts the user left as stored.
TEST_F(MaintenanceSaveTest, AnEditedTaxNumberPartKeepsTheOtherPartsAsStored) {
    // The middle part is not a number and the last is empty, so the number fields cannot give back
    // the whole text on their own.
    ASSERT_TRUE(
        admin->execute("UPDATE \"tblwrt_firmen\" SET \"StNr\" = '12/ab/' WHERE \"WrtID\" = ?", {wrtId}));
    TfrmWartungen& window = open();
    window.setRatingIndex(0);
    auto* first = control<ui::SpinEdit>("aseWFSteuernr1");
    EXPECT_EQ(first->text(), "12");
    first->setValueText("34");
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(stored("tblwrt_firmen", "StNr"), "34/ab/");
    // The second edit builds on the result of the first save: "34/ab/" becomes "34/ab/5", and the
    // part "ab" survives both.
    control<ui::SpinEdit>("aseWFSteuernr3")->setValueText("5");
    ASSERT_TRUE(window.SaveShown());
    EXPECT_EQ(stored("tblwrt_firmen", "StNr"), "34/ab/5");
}

// A save that keeps failing traps neither the window nor the program: closing
// and ending the program offer "Ohne Speichern schließen?".
TEST_F(MaintenanceSaveTest, AFailingSaveOffersToCloseWithoutSaving) {
    // Fails on each update of this table whatever the values, so no correction in the window could
    // make the save succeed.
    ASSERT_TRUE(admin->execute("CREATE TRIGGER \"tblwrt_firmen_TEST\" FOR \"tblwrt_firmen\" BEFORE UPDATE AS "
                               "BEGIN NEW.\"Ort\" = 1 / 0; END"));
    TfrmWartungen& window = open();
    QPointer<TfrmWartungen> shown = &window;
    const MaintenanceDump before = dump();
    window.setRatingIndex(2);
    control<QLineEdit>("edtWFOrt")->setText("Nicht gespeichert");

    // Ending the program: "Nein" keeps the program and the window.
    services->dialogAnswers = {7};
    // Ending the program tries to save first. The single dialog carries both the failure and the
    // question, so no separate error message comes before it.
    main->close();
    QApplication::processEvents();
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith(QString::fromUtf8("Ohne Speichern schließen?")));
    EXPECT_TRUE(services->dialogs[0].text.contains("nicht gespeichert"))
        << services->dialogs[0].text.toStdString();
    EXPECT_TRUE(main->WartungenOpen);

    // Closing the window: "Ja" closes it without saving and gives back the lock.
    services->dialogAnswers = {1};
    window.close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    // The list still holds the dialog from the attempt to end the program, so closing the window
    // added exactly one.
    ASSERT_EQ(services->dialogs.size(), 2u);
    EXPECT_TRUE(services->dialogs[1].caption.endsWith(QString::fromUtf8("Ohne Speichern schließen?")));
    EXPECT_EQ(differences(before, dump()), "");
    EXPECT_EQ(
        test::valueOf(*admin, "SELECT \"LockWa\" FROM \"tblkunden\" WHERE \"KundenID\" = ?", {kundenId}),
        "0");
}
