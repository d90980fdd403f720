/*
 * Drives the maintenance list of the plant window against a test database: listing, opening,
 * creating and deleting maintenances, and creating and deleting plants. A test prepares rows
 * through the admin connection, opens the window, queues dialog answers and clicks; it then
 * compares the grid, the recorded dialogs and the tables. TestMaintenanceWindow takes the place of
 * the window that shows one maintenance and logs the calls it receives. Answers must be queued
 * before the click that raises the dialog, and database changes made behind an open window show up
 * after FillGrids.
 */
#include "PlantFixture.h"
#include "PlantWindowFixture.h"

#include "plants/MaintenanceListSection.h"
#include "plants/uFormAnlagen.h"

#include "core/MaintenanceWindowInterface.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "store/MaintenanceStore.h"

#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <utility>

using namespace k4::core;

using namespace k4;
using namespace k4::plants;
using k4::store::MaintenanceListEntry;
using k4::store::MaintenanceStore;

namespace {

const QString kOwnAddress = "192.0.2.10";

// The page controls of the maintenance window.
const std::array<const char*, 18> kMaintenancePageControls = {
    "apcWartungen", "apcVK1",        "apcVK2",    "apcVK3",       "apcVK4",         "apcVK5",
    "apcVK6",       "apcVK7",        "apcVK8",    "apcVK9",       "apcVK10",        "apcVK11",
    "apcVK12",      "apcBiologisch", "apcWeitgb", "apcSonstiges", "apcProbennahme", "apcProbeBio"};
const char* const kMaintenanceChamberTabs = "apcVKs";

// Stands in for the maintenance window: keeps its flag, shows the maintenance
// of SelectedWrtID and records what the plant window does with its pages.
class TestMaintenanceWindow : public ui::MdiChild, public IMaintenanceWindow {
public:
    // Takes over the selected id once, at construction. A later selection reaches shownId through
    // ReBuildForm, so a test can tell a refreshed window from one that was merely left open.
    explicit TestMaintenanceWindow(TfrmMain& main)
        : MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Wartungen"))})
        , m_main(main)
        , shownId(main.SelectedWrtID) {
        main.WartungenOpen = true;
        auto* layout = new QVBoxLayout(body());
        QStringList names{QString::fromLatin1(kMaintenanceChamberTabs)};
        for (const char* name : kMaintenancePageControls)
            names << QString::fromLatin1(name);
        for (const QString& name : names) {
            // Two tabs are the minimum for a page change to be visible. They are added before the
            // signal is connected, because adding the first tab to an empty QTabWidget already
            // emits currentChanged, and that would put an entry in pageChanges that no caller
            // caused.
            auto* control = new ui::PageControl(body());
            control->addTab(new QWidget, QStringLiteral("1"));
            control->addTab(new QWidget, QStringLiteral("2"));
            layout->addWidget(control);
            m_pages.insert(name, control);
            QObject::connect(control, &QTabWidget::currentChanged, control, [this, name](int index) {
                pageChanges << name + QLatin1Char(':') + QString::number(index);
            });
        }
    }

    int shownMaintenanceId() const override { return shownId.trimmed().toInt(); }
    // Goes to page 1 first and then back to 0, since QTabWidget emits nothing when the index stays
    // the same. A control already on page 0 would otherwise leave no trace in pageChanges.
    void showFirstPages() override {
        for (int page : {1, 0}) {
            for (ui::PageControl* control : std::as_const(m_pages))
                control->setCurrentIndex(page);
        }
    }
    ui::PageControl* pageControl(const QString& name) const { return m_pages.value(name); }
    // Reads the selection again and logs itself in the same list as the page changes, which lets a
    // test compare the order of the two.
    void ReBuildForm() override {
        shownId = m_main.SelectedWrtID;
        ++rebuilds;
        pageChanges << QStringLiteral("ReBuildForm");
    }

    TfrmMain& m_main;
    QString shownId;
    int rebuilds = 0;
    QStringList pageChanges;

protected:
    void FormClose() override { m_main.WartungenOpen = false; }

private:
    // The controls belong to the body widget through Qt's parent relation; the map just finds them
    // by name. Its iteration order is unspecified, so tests look entries up by name and not by
    // position.
    QHash<QString, ui::PageControl*> m_pages;
};

class MaintenanceListTest : public PlantWindowFixture {
protected:
    MaintenanceListTest()
        : PlantWindowFixture(test::TestDatabase::Content::Seeded) {}
    // The maintenance window holds a reference to the main window, so it goes before the base
    // fixture is torn down. If no window was created, or it is gone already, the QPointer is null
    // and the delete does nothing.
    void TearDown() override {
        delete maintenanceWindow.data();
        PlantWindowFixture::TearDown();
    }

    // Makes the maintenance window available to the main window. The factory also keeps the new
    // window in a QPointer, so a test can inspect it, or see from a null pointer that none was
    // created.
    void registerMaintenanceWindow() {
        main->RegisterChildWindow(ChildWindow::Wartungen, [this](TfrmMain& host) {
            maintenanceWindow = new TestMaintenanceWindow(host);
            return maintenanceWindow.data();
        });
    }
    MaintenanceListSection& list() { return window->maintenances(); }
    // Starts at row 1 because row 0 holds the headings. The four columns are joined with '|', so
    // the blank row of an empty list reads "|||".
    QStringList listed() {
        QStringList rows;
        for (int row = 1; row < list().asgWartungen1->rowCount(); ++row)
            rows << list().asgWartungen1->rowTexts(row).join(QLatin1Char('|'));
        return rows;
    }
    // Keeps the part of the caption after the last separator; a caption without a separator is
    // returned whole. The dialogs pile up until a test clears them, so the result covers
    // everything since the last clear.
    QStringList dialogTitles() const {
        QStringList titles;
        for (const sys::DialogRequest& request : services->dialogs)
            titles << request.caption.section(QStringLiteral("  |  "), -1);
        return titles;
    }
    int maintenances(int anlId) {
        return valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    }
    // Picks a plant with at least two maintenances, so there is an order to check and a second row
    // to select. The plant is marked active because a new maintenance is refused for an inactive
    // one. Call it before open(), as the window has to load the changed row.
    int plantWithMaintenances() {
        loadDemoData(database);
        const int anlId =
            valueOf(*admin, "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" HAVING COUNT(*) > 1")
                .toInt();
        run(*admin, "UPDATE \"tblanl\" SET \"IstAktiv\" = 1 WHERE \"AnlID\" = ?", {anlId});
        return anlId;
    }

    QPointer<TestMaintenanceWindow> maintenanceWindow;
};

TEST_F(MaintenanceListTest, ListsTheMaintenancesNewestFirstAndHandsTheSelectedOneToTheMaintenanceWindow) {
    const int anlId = plantWithMaintenances();
    std::vector<MaintenanceListEntry> expected;
    {
        // The block ends this transaction before the window opens and reads the same rows itself.
        db::Transaction transaction(*admin);
        expected = MaintenanceStore::list(transaction, anlId);
    }
    ASSERT_GE(expected.size(), 2u);
    open(anlId);
    QStringList rows;
    for (const MaintenanceListEntry& entry : expected)
        rows << QStringList{entry.date, entry.technician, entry.rating, QString::number(entry.wrtId)}.join(
            '|');
    EXPECT_EQ(listed(), rows);
    EXPECT_EQ(list().asgWartungen1->cellText(0, 1), "Wartungsbeauftragte(r)");
    // The fourth column carries the maintenance id at width 0: the user does not see it, but
    // cellText(row, 3) still returns it.
    EXPECT_EQ(list().asgWartungen1->gridColumnWidth(3), 0);
    EXPECT_TRUE(list().agbWartungLoeschen1->isEnabled());
    // Without a maintenance window, opening stays disabled.
    EXPECT_FALSE(list().agbWartungOeffnen1->isEnabled());

    registerMaintenanceWindow();
    // Registering the window does not by itself update the button; refilling the grids does.
    window->FillGrids();
    ASSERT_TRUE(list().agbWartungOeffnen1->isEnabled());
    // Grid row 2 corresponds to expected[1], since the heading takes row 0 and the vector counts
    // from 0.
    list().asgWartungen1->setCurrentCell(2, 0);
    list().agbWartungOeffnen1->click();
    ASSERT_NE(maintenanceWindow.data(), nullptr);
    EXPECT_TRUE(main->WartungenOpen);
    EXPECT_EQ(maintenanceWindow->shownId, QString::number(expected[1].wrtId));
    // Even a window created by this very click is rebuilt once, so creating and reusing it follow
    // the same sequence.
    EXPECT_EQ(maintenanceWindow->rebuilds, 1);
    // Every page control went to its second page and back before the rebuild.
    const QStringList& changes = maintenanceWindow->pageChanges;
    // indexOf returns -1 if no rebuild was logged and 0 if nothing came before it; the check rules
    // out both.
    const qsizetype rebuild = changes.indexOf("ReBuildForm");
    ASSERT_GT(rebuild, 0);
    for (const char* name : kMaintenancePageControls) {
        // The search for ":0" begins at the position of ":1", so it finds the way back and not
        // some earlier visit to the first page. A missing entry gives -1 and fails the comparison
        // with second.
        const qsizetype second = changes.indexOf(QString::fromLatin1(name) + ":1");
        EXPECT_GE(second, 0) << name;
        EXPECT_GT(changes.indexOf(QString::fromLatin1(name) + ":0", second), second) << name;
        EXPECT_LT(changes.indexOf(QString::fromLatin1(name) + ":0", second), rebuild) << name;
    }
    EXPECT_EQ(maintenanceWindow->pageControl("apcWartungen")->currentIndex(), 0);
    EXPECT_EQ(maintenanceWindow->pageControl("apcVKs")->currentIndex(), 0);

    // A double click opens the selected row in the existing window.
    list().asgWartungen1->setCurrentCell(1, 0);
    Q_EMIT list().asgWartungen1->cellDoubleClicked(1, 0);
    EXPECT_EQ(maintenanceWindow->shownId, QString::number(expected[0].wrtId));
    EXPECT_EQ(maintenanceWindow->rebuilds, 2);
    EXPECT_TRUE(services->dialogs.empty()) << dialogTitles().join(", ").toStdString();
}

TEST_F(MaintenanceListTest, NewCopiesTheLatestMaintenanceOnYesAndOpensTheNewOne) {
    const int anlId = plantWithMaintenances();
    registerMaintenanceWindow();
    const int before = maintenances(anlId);
    // The dates are stored as text, so the cast is needed to sort them by calendar; sorted as
    // text, "1.7.2011" would rank above "05.3.2012".
    const QString latestTechnician = valueOf(*admin,
                                             "SELECT FIRST 1 \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE "
                                             "\"AnlID\" = ? ORDER BY CAST(\"Wartungstermin\" "
                                             "AS DATE) DESC",
                                             {anlId});
    TfrmAnlagen& form = open(anlId);
    // Unsaved: stage 2 present in the window, the new maintenance takes it as it stands.
    qobject_cast<QCheckBox*>(form.control("chkBio2Vorhanden"))->setChecked(true);
    services->dialogAnswers = {1};
    list().agbWartungNeu1->click();

    EXPECT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Wartungsdaten übernehmen")});
    ASSERT_EQ(maintenances(anlId), before + 1);
    const int wrtId =
        valueOf(*admin, "SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    // The new row shows where its values come from: its own date, the technician copied from the
    // latest maintenance, and the mark for a maintenance created by hand.
    EXPECT_EQ(
        valueOf(*admin,
                "SELECT \"Wartungstermin\" || '|' || \"Wartungsbeauftragter\" || '|' || \"ManuellAngelegt\" "
                "FROM \"tblwrt\" WHERE \"WrtID\" = ?",
                {wrtId}),
        "17.12.2026|" + latestTechnician + "|1");
    EXPECT_EQ(listed().size(), before + 1);
    // The next maintenance is counted from the new row dated 17.12.2026 and therefore falls in the
    // following year.
    EXPECT_EQ(list().edtDatumNaechsteWartungJahr->text(), "2027");
    ASSERT_NE(maintenanceWindow.data(), nullptr);
    EXPECT_EQ(maintenanceWindow->shownId, QString::number(wrtId));

    // The open window shows the new, unrated maintenance: "Neu" refuses.
    services->dialogs.clear();
    services->dialogAnswers = {1};
    list().agbWartungNeu1->click();
    EXPECT_EQ(dialogTitles(), QStringList{"Wartung nicht erstellt"});
    EXPECT_EQ(services->dialogs[0].text,
              QString::fromUtf8("Bitte die \"Bewertung durch den/die Wartungsbeauftragte(n)\" vergeben."));
    EXPECT_EQ(maintenances(anlId), before + 1);

    // Deleting is refused while the maintenance window is open.
    services->dialogs.clear();
    services->dialogAnswers = {1};
    list().agbWartungLoeschen1->click();
    EXPECT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Wartung nicht gelöscht")});
    EXPECT_EQ(maintenances(anlId), before + 1);
}

TEST_F(MaintenanceListTest, TheFirstMaintenanceOfAPlantAsksNothingAndDeletingNeedsAYes) {
    loadDemoData(database);
    const int anlId = valueOf(*admin, "SELECT MAX(\"AnlID\") FROM \"tblanl\"").toInt();
    // With its maintenances removed the plant has nothing to copy from, and as an inactive plant
    // it must first be refused a new one.
    run(*admin, "DELETE FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId});
    run(*admin, "UPDATE \"tblanl\" SET \"IstAktiv\" = 0 WHERE \"AnlID\" = ?", {anlId});
    TfrmAnlagen& form = open(anlId);
    EXPECT_EQ(listed(), QStringList{"|||"});
    EXPECT_FALSE(list().agbWartungOeffnen1->isEnabled());
    EXPECT_FALSE(list().agbWartungLoeschen1->isEnabled());
    EXPECT_EQ(list().edtDatumNaechsteWartungMonat->text(), "--");
    EXPECT_FALSE(list().agbDatumUebernehmen->isEnabled());

    services->dialogAnswers = {1};
    list().agbWartungNeu1->click();
    EXPECT_EQ(dialogTitles(), QStringList{"Wartung nicht erstellt"});
    EXPECT_EQ(maintenances(anlId), 0);

    services->dialogs.clear();
    // Ticking the box without saving is enough: the check goes by what the window shows, while the
    // table still says inactive.
    qobject_cast<QCheckBox*>(form.control("chkIstAktiv"))->setChecked(true);
    // The second entry means every six months: December 2026 plus six gives month 6 of 2027.
    // Taking the date over sets the first of that month, 01.06.2027.
    form.cmbWartungshaeufigkeit->setCurrentIndex(1);
    list().agbWartungNeu1->click();
    EXPECT_TRUE(services->dialogs.empty()) << dialogTitles().join(", ").toStdString();
    EXPECT_EQ(maintenances(anlId), 1);
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(list().edtDatumNaechsteWartungMonat->text(), "6");
    EXPECT_EQ(list().edtDatumNaechsteWartungJahr->text(), "2027");
    list().agbDatumUebernehmen->click();
    EXPECT_EQ(qobject_cast<ui::DateEdit*>(form.control("dtpDatumNaechsteWartung"))->dateText(), "01.06.2027");

    // Answer 7 declines and the row must survive; the same click with answer 1 then deletes it.
    services->dialogAnswers = {7};
    list().agbWartungLoeschen1->click();
    EXPECT_EQ(maintenances(anlId), 1);
    // The id is read from the hidden column while the row still exists; it is needed afterwards to
    // check that the chamber rows went along with the maintenance.
    const int wrtId = list().asgWartungen1->cellText(1, 3).toInt();
    services->dialogAnswers = {1};
    list().agbWartungLoeschen1->click();
    EXPECT_EQ(maintenances(anlId), 0);
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_vk\" WHERE \"WrtID\" = ?", {wrtId}), "0");
    EXPECT_EQ(listed(), QStringList{"|||"});
    EXPECT_EQ(list().edtDatumNaechsteWartungMonat->text(), "--");
}

TEST_F(MaintenanceListTest, NewAndDeletePlantFromThePlantWindow) {
    const int withMaintenances = plantWithMaintenances();
    TfrmAnlagen& form = open(withMaintenances);
    const int plants = valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\"").toInt();

    // An active plant with maintenances stays.
    services->dialogAnswers = {1};
    form.agbAnlageLoeschen->click();
    ASSERT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Anlage nicht gelöscht")});
    EXPECT_EQ(
        services->dialogs[0].text,
        QString::fromUtf8("Anlagen können nicht gelöscht werden, wenn zugehörige Wartungen (Anzahl: %1) "
                          "existieren oder die Anlage als aktiv gekennzeichnet ist.")
            .arg(maintenances(withMaintenances)));

    services->dialogs.clear();
    // Answer 2 cancels, so the number of plants stays the same. Answer 7 below goes on without
    // saving the shown plant and creates the new one.
    services->dialogAnswers = {2};
    form.agbAnlageNeu->click();
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\"").toInt(), plants);
    services->dialogAnswers = {7};
    form.agbAnlageNeu->click();
    ASSERT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\"").toInt(), plants + 1);
    // The window moves to the new plant by itself, so its id field supplies the key for the checks
    // on the defaults and for the deletion further down.
    const int created = form.aedAnlagenID->text().toInt();
    EXPECT_EQ(created, valueOf(*admin, "SELECT MAX(\"AnlID\") FROM \"tblanl\"").toInt());
    EXPECT_EQ(form.cmbWartungshaeufigkeit->currentText(), "1 (alle 12  Monate)");
    EXPECT_EQ(form.ccbBundesland->currentId(), "9");
    EXPECT_EQ(form.apcAnlagen->currentIndex(), 0);

    // Read-only: deleting is refused.
    services->dialogs.clear();
    form.AnlagenReadOnly = true;
    services->dialogAnswers = {1};
    // The handler is called directly because click() does nothing on a disabled button. This way
    // the refusal inside the handler is tested, whatever state the button is in.
    form.agbAnlageLoeschenClick();
    EXPECT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Anlage nicht gelöscht")});
    form.AnlagenReadOnly = false;

    services->dialogs.clear();
    services->dialogAnswers = {1};
    // The new plant has no maintenances and is not marked active, so neither ground for refusal
    // applies. Its chamber rows must go too, and the window stays open on another plant.
    form.agbAnlageLoeschen->click();
    EXPECT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Anlage löschen")});
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\" WHERE \"AnlID\" = ?", {created}), "0");
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk\" WHERE \"AnlID\" = ?", {created}), "0");
    ASSERT_FALSE(window.isNull());
    EXPECT_NE(form.aedAnlagenID->text().toInt(), created);
}

TEST_F(MaintenanceListTest, ANewMaintenanceTakesTheChambersActiveFlagsAsTheWindowShowsThem) {
    const int anlId = plantWithMaintenances();
    // Both chambers start active in the database, so a difference between them in the new
    // maintenance can come only from the window.
    run(*admin, "UPDATE \"tblanl_vk\" SET \"IstAktiv\" = 1 WHERE \"AnlID\" = ? AND \"VKNummer\" IN (3, 4)",
        {anlId});
    TfrmAnlagen& form = open(anlId);
    auto* third = form.findChild<QCheckBox*>("chkVK3IstAktiv");
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(third->isChecked());
    services->dialogAnswers = {1};
    third->setChecked(false); // the window's note on the maintenances' chambers
    // Declines the copy. The flags then come from the plant window and not from an older
    // maintenance, which gives 3:0 for the unticked chamber and 4:1 for the untouched one.
    services->dialogAnswers = {7};
    list().agbWartungNeu1->click();
    const int wrtId =
        valueOf(*admin, "SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    EXPECT_EQ(
        valueOf(
            *admin,
            "SELECT LIST(\"VKNummer\" || ':' || \"IstAktiv\", ',') FROM (SELECT * FROM \"tblwrt_vk\" WHERE "
            "\"WrtID\" = ? AND \"VKNummer\" IN (3, 4) ORDER BY \"VKNummer\")",
            {wrtId}),
        "3:0,4:1");
    // Not saved: the plant keeps chamber 3 active.
    EXPECT_EQ(valueOf(*admin,
                      "SELECT \"IstAktiv\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 3",
                      {anlId}),
              "1");
}

TEST_F(MaintenanceListTest, WithoutAFrequencyTheNextMonthIsNotComputedBeforeAnyDateIsRead) {
    const int anlId = plantWithMaintenances();
    // A frequency the list has no entry for, and a date the database reads but the window does not.
    run(*admin, "UPDATE \"tblanl_erlaubnis\" SET \"Wartungshaeufigkeit\" = 5 WHERE \"AnlID\" = ?", {anlId});
    // The cast in the database accepts this spelling, but the window rejects it. The bad date thus
    // stays unnoticed until the window has a reason to read it.
    run(*admin,
        "UPDATE \"tblwrt\" SET \"Wartungstermin\" = '2009-02-01' WHERE \"WrtID\" = "
        "(SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?)",
        {anlId});
    TfrmAnlagen& form = open(anlId);
    // Index -1 means no frequency is chosen. The calculation stops there, so opening raises no
    // dialog although one date is unreadable.
    ASSERT_EQ(form.cmbWartungshaeufigkeit->currentIndex(), -1);
    EXPECT_TRUE(services->dialogs.empty()) << dialogTitles().join(", ").toStdString();
    for (QLineEdit* field :
         {list().edtDatumNaechsteWartungMonat, list().edtDatumNaechsteWartungJahr, list().aedLetzteWartung})
        EXPECT_EQ(field->text(), "--") << field->objectName().toStdString();
    EXPECT_FALSE(list().agbDatumUebernehmen->isEnabled());

    // With a frequency chosen the dates are read, and the unreadable one is reported.
    services->dialogAnswers = {1};
    form.cmbWartungshaeufigkeit->setCurrentIndex(0);
    // Setting the index in code does not emit activated, which QComboBox sends for a choice by the
    // user, so the test emits it itself.
    Q_EMIT form.cmbWartungshaeufigkeit->activated(0);
    EXPECT_EQ(dialogTitles(), QStringList{QString::fromUtf8("Ungültiges Datum")});
    EXPECT_EQ(list().edtDatumNaechsteWartungMonat->text(), "--");
}

TEST_F(MaintenanceListTest, DatesAsTheImportWritesThemAreReadAndADateThatIsNoDateIsListedAsItStands) {
    const int anlId = plantWithMaintenances();
    run(*admin, "UPDATE \"tblanl_erlaubnis\" SET \"Wartungshaeufigkeit\" = 2 WHERE \"AnlID\" = ?", {anlId});
    const QStringList ids =
        valueOf(*admin,
                "SELECT LIST(\"WrtID\", ',') FROM (SELECT \"WrtID\" FROM \"tblwrt\" WHERE \"AnlID\" = ? "
                "ORDER BY \"WrtID\")",
                {anlId})
            .split(',');
    ASSERT_GE(ids.size(), 2);
    // The lowest id gets the older date and the next one the newer; further rows fall back to 2001
    // and sort below both. Sorting by text would put "1.7.2011" on top, so the expected order
    // proves that the values are compared as dates.
    const QStringList dates = {"1.7.2011", "05.3.2012"};
    for (qsizetype i = 0; i < ids.size(); ++i)
        run(*admin, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = ? WHERE \"WrtID\" = ?",
            {dates.value(i, "1.1.2001"), ids[i].toInt()});
    open(anlId);
    EXPECT_TRUE(services->dialogs.empty()) << dialogTitles().join(", ").toStdString();
    EXPECT_EQ(list().asgWartungen1->cellText(1, 0), "05.3.2012");
    EXPECT_EQ(list().asgWartungen1->cellText(2, 0), "1.7.2011");
    EXPECT_EQ(list().edtDatumNaechsteWartungMonat->text(), "9"); // every six months from March 2012
    EXPECT_EQ(list().edtDatumNaechsteWartungJahr->text(), "2012");
    // The grid keeps the stored spelling "05.3.2012", while this field shows the parsed date with
    // two-digit day and month.
    EXPECT_EQ(list().aedLetzteWartung->text(), "05.03.2012");

    // A date that is no date: the row is listed last, as it stands.
    run(*admin, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = 'bald' WHERE \"WrtID\" = ?", {ids[0].toInt()});
    window->FillGrids();
    EXPECT_EQ(listed().size(), ids.size());
    // With the headings in row 0, the number of maintenances is also the index of the last row.
    EXPECT_EQ(list().asgWartungen1->cellText(static_cast<int>(ids.size()), 0), "bald");
    EXPECT_EQ(list().asgWartungen1->cellText(static_cast<int>(ids.size()), 3), ids[0]);
}

TEST_F(MaintenanceListTest, ACopyThatCannotChooseItsSourceLeavesNoNewMaintenanceBehind) {
    const int anlId = plantWithMaintenances();
    registerMaintenanceWindow();
    run(*admin,
        "UPDATE \"tblwrt\" SET \"Wartungstermin\" = 'bald' WHERE \"WrtID\" = "
        "(SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?)",
        {anlId});
    const int before = maintenances(anlId);
    // The highest id across all plants marks the state before the attempt. Any row above it in the
    // dependent tables would be left over from the failed creation.
    const QString highest = valueOf(*admin, "SELECT MAX(\"WrtID\") FROM \"tblwrt\"");
    services->dialogAnswers = {1, 1, 1}; // the date at loading; yes, copy; the copy's message
    open(anlId);
    const QStringList listedBefore = listed();
    list().agbWartungNeu1->click();
    EXPECT_EQ(dialogTitles(), QStringList({QString::fromUtf8("Ungültiges Datum"),
                                           QString::fromUtf8("Wartungsdaten übernehmen"),
                                           QString::fromUtf8("Wartungsdaten nicht übernommen")}));
    ASSERT_EQ(services->dialogs.size(), 3u);
    EXPECT_TRUE(services->dialogs[2].text.contains("bald")) << services->dialogs[2].text.toStdString();
    EXPECT_TRUE(
        services->dialogs[2].text.endsWith(QString::fromUtf8("Die neue Wartung wurde nicht angelegt.")))
        << services->dialogs[2].text.toStdString();
    EXPECT_EQ(maintenances(anlId), before);
    // A new maintenance spreads over several tables, so an unchanged count in tblwrt alone would
    // not show that everything was undone.
    for (const char* table : {"tblwrt_sonst", "tblwrt_probe", "tblwrt_bio", "tblwrt_weitgb", "tblwrt_vk",
                              "tblwrt_anl_betreiber", "tblwrt_firmen"})
        EXPECT_EQ(
            valueOf(
                *admin,
                QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"WrtID\" > ?").arg(QLatin1String(table)),
                {highest.toInt()}),
            "0")
            << table;
    EXPECT_EQ(listed(), listedBefore);
    // A window is registered, so the null pointer shows that the failed creation stopped before
    // opening anything.
    EXPECT_EQ(maintenanceWindow.data(), nullptr);
}

// The user asked to save first: a refused save stops "Neu" with the edits kept.
TEST_F(MaintenanceListTest, ARefusedSaveBeforeANewPlantStopsAndKeepsTheEdits) {
    loadDemoData(database);
    const int shown = firstPlant(*admin);
    const QString permit =
        valueOf(*admin, "SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {shown});
    const QString plants = valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\"");
    TfrmAnlagen& form = open(shown);
    // The emptied permit number makes the save fail; the changed street is the edit that has to
    // outlast the refusal.
    qobject_cast<QLineEdit*>(form.control("edtErlaubnisnummer"))->clear();
    qobject_cast<QLineEdit*>(form.control("edtStrasse"))->setText("Ungespeichert 1");
    // The first answer agrees to save, the second closes the message that the plant was not saved.
    services->dialogAnswers = {1, 1};
    form.agbAnlageNeu->click();
    EXPECT_EQ(dialogTitles(), (QStringList{"Neue Anlage erstellen", "Anlage nicht gespeichert"}));
    EXPECT_EQ(
        valueOf(*admin, "SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {shown}),
        permit);
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\""), plants);
    EXPECT_EQ(form.aedAnlagenID->text().toInt(), shown);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.control("edtStrasse"))->text(), "Ungespeichert 1");

    // Without a save first, "Neu" goes on and the edits are dropped.
    services->dialogAnswers = {7};
    form.agbAnlageNeu->click();
    EXPECT_EQ(form.aedAnlagenID->text(), valueOf(*admin, "SELECT MAX(\"AnlID\") FROM \"tblanl\""));
    EXPECT_NE(valueOf(*admin, "SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {shown}),
              "Ungespeichert 1");
}

TEST_F(MaintenanceListTest, APlantLockedElsewhereOffersOpeningOnly) {
    const int anlId = plantWithMaintenances();
    registerMaintenanceWindow();
    // The lock sits on the customer and not on the plant, so the plant opens read-only because its
    // customer is held under another address.
    run(*admin,
        "UPDATE \"tblkunden\" SET \"IPAdresse\" = '192.0.2.99', \"LockAn\" = 1 WHERE \"KundenID\" = (SELECT "
        "\"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?)",
        {anlId});
    services->dialogAnswers = {1};
    TfrmAnlagen& form = open(anlId);
    ASSERT_TRUE(form.AnlagenReadOnly);
    EXPECT_FALSE(list().agbWartungNeu1->isEnabled());
    EXPECT_FALSE(list().agbWartungLoeschen1->isEnabled());
    EXPECT_FALSE(form.agbAnlageLoeschen->isEnabled());
    // Creating a plant and opening a maintenance stay available, while the buttons that would
    // change or delete data of the locked plant are disabled.
    EXPECT_TRUE(form.agbAnlageNeu->isEnabled());
    EXPECT_TRUE(list().agbWartungOeffnen1->isEnabled());
}

TEST_F(MaintenanceListTest, TheMainWindowCreatesTheFirstPlantThroughTheRegisteredOperation) {
    // The seeded database has no plants until the demo data is loaded, which this test leaves out
    // on purpose of reaching the first-plant path.
    ASSERT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\""), "0");
    services->dialogAnswers = {1, 1};
    main->menuItem("Anlagen1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\""), "1");
    const QString created = valueOf(*admin, "SELECT \"AnlID\" FROM \"tblanl\"");
    // The menu created the window here and not open(), so the fixture's pointer has to be set by
    // hand before the checks use it.
    window = dynamic_cast<TfrmAnlagen*>(main->FindChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(window.data(), nullptr);
    EXPECT_EQ(window->aedAnlagenID->text(), created);
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk\" WHERE \"AnlID\" = ?", {created.toInt()}),
              "12");

    // Deleting the last plant closes the window.
    services->dialogs.clear();
    services->dialogAnswers = {1};
    window->agbAnlageLoeschen->click();
    QApplication::processEvents();
    // processEvents does not carry out deferred deletions requested outside a running event loop,
    // so they are delivered explicitly. Without this the QPointer could still be set when it is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\""), "0");
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->AnlagenOpen);
}

} // namespace
