/*
 * Checks the window that lists held record locks and clears them. A second, administrative
 * connection plants customers with their plants, writes lock columns as another workstation would,
 * and reads back what the window has committed. The window is opened through the main menu and
 * worked through its buttons, with the answers to its dialogs queued beforehand. A lock belongs to
 * a customer and not to a single plant, which explains most of the row counts: one held customer
 * brings all of its plants into the grid, and clearing one plant frees them all.
 */
#include "core/uFormDatensperrung.h"
#include "core/CoreWindowRegistration.h"
#include "core/RecordLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Workstation.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include "CoreWindowTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

constexpr int kFirstCustomer = 501;
constexpr int kSecondCustomer = 502;

class DataLockWindow : public CoreWindowTest {
protected:
    // The base class prepares the main window and database first. The two customers start free,
    // with "-" as holder and both flags 0, but with LockKu 1, so that the tests can tell that
    // clearing a lock leaves that column alone.
    void SetUp() override {
        CoreWindowTest::SetUp();
        for (const int customer : {kFirstCustomer, kSecondCustomer})
            ASSERT_TRUE(
                admin->execute("INSERT INTO \"tblkunden\" (\"KundenID\", \"Nachname\", \"IPAdresse\", "
                               "\"LockAn\", \"LockWa\", \"LockKu\") VALUES (?, 'Kunde', '-', 0, 0, 1)",
                               {customer}));
        plant(kFirstCustomer, "ERL-1", "Abensberg");
        plant(kFirstCustomer, "ERL-2", "Abensberg");
        plant(kSecondCustomer, "ERL-3", "Kelheim");
    }

    // Adds one plant with its permit and its municipality row. The generated AnlID is fetched with
    // RETURNING because both dependent rows need it.
    void plant(int customer, const QString& permit, const QString& town) {
        k4::db::Transaction transaction(*admin);
        const int anlId =
            k4::db::select(transaction,
                           "INSERT INTO \"tblanl\" (\"KundenID\", \"Ort\", \"Strasse\", \"HausNr\") "
                           "VALUES (?, ?, 'Hauptstraße', '1') RETURNING \"AnlID\"",
                           {customer, town})
                .field(0, 0)
                .asInt();
        k4::db::exec(transaction,
                     "INSERT INTO \"tblanl_erlaubnis\" (\"AnlID\", \"ErlaubnisNr\") VALUES (?, ?)",
                     {anlId, permit});
        k4::db::exec(transaction,
                     "INSERT INTO \"tblanl_vk\" (\"AnlID\", \"VKNummer\", \"KennNrGemeinde\") VALUES (?, 1, "
                     "'09273111')",
                     {anlId});
        // The window reads through another session, which sees none of the three rows before this
        // commit.
        transaction.commit();
    }
    // Sets holder and flags directly, past the program's own locking functions, so any address can
    // appear as the holder.
    void hold(int customer, const QString& address, int plantFlag, int maintenanceFlag) {
        ASSERT_TRUE(
            admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = ?, \"LockWa\" = ? "
                           "WHERE \"KundenID\" = ?",
                           {address, plantFlag, maintenanceFlag, customer}));
    }
    // Returns holder, LockAn, LockWa and LockKu in that order. A new transaction for each call
    // makes sure that changes committed by the window since the last call are seen.
    QStringList lockRow(int customer) {
        k4::db::Transaction transaction(*admin);
        const k4::db::Dataset row = k4::db::select(transaction,
                                                   "SELECT \"IPAdresse\", \"LockAn\", \"LockWa\", \"LockKu\" "
                                                   "FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                                                   {customer});
        QStringList texts;
        for (int column = 0; column < 4; ++column)
            texts.append(row.field(0, column).asString());
        return texts;
    }
    // The settings lock is one text in a status row: "-" means free, and anything else means held,
    // even an empty text.
    void setSettingsHolder(const QString& holder) {
        ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? "
                                   "WHERE \"Beschreibung\" = 'Einstellungen'",
                                   {holder}));
    }
    // The window as the main window's command opens it.
    QPointer<TfrmDatensperrung> open() {
        // Some tests open the window twice, so deletions still pending are carried out before the
        // menu command runs.
        flushDeletes();
        // Each opening uses up one queued answer, and the warning shows up in services->dialogs
        // too. Tests that count dialogs have to include it.
        services->dialogAnswers.push_back(1); // the warning on creation
        main->menuItem("Datensperrung1")->trigger();
        return dynamic_cast<TfrmDatensperrung*>(main->FindChildWindow(ChildWindow::Datensperrung));
    }
    QStringList permits(const TfrmDatensperrung& window) {
        QStringList result;
        // Row 0 holds the headings, so plants start at row 1. The result is sorted to make the
        // comparisons independent of the order in the grid.
        for (int row = 1; row < window.asgAnlagen->rowCount(); ++row)
            result.append(window.asgAnlagen->cellText(row, 1));
        result.sort();
        return result;
    }
    // Leaves the current cell as it was when the permit is not listed.
    void selectPermit(TfrmDatensperrung& window, const QString& permit) {
        for (int row = 1; row < window.asgAnlagen->rowCount(); ++row) {
            if (window.asgAnlagen->cellText(row, 1) == permit)
                window.asgAnlagen->setCurrentCell(row, 1);
        }
    }

    // Initialised after the base class is constructed and before SetUp runs, which already needs
    // it for planting.
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
};

} // namespace

TEST_F(DataLockWindow, WarnsOnCreationAndTheCommandShowsTheFirstPage) {
    QPointer<TfrmDatensperrung> window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0  |  Datenkonsistenz");
    EXPECT_TRUE(main->DatensperrungOpen);
    EXPECT_EQ(window->apcDatensperrung->currentIndex(), 0);
    EXPECT_EQ(window->agbHilfe->toolTip(), "Hilfe zu Datensperrung");
    // No held lock row: one empty row, both plant buttons disabled.
    EXPECT_EQ(window->asgAnlagen->rowCount(), 2);
    EXPECT_EQ(window->asgAnlagen->rowTexts(1).join(""), "");
    EXPECT_FALSE(window->agbAEntsperren->isEnabled());
    EXPECT_FALSE(window->agbAAlleKEntsperren->isEnabled());
    EXPECT_EQ(window->lblEinstellungen->text(), "NICHT GESPERRT");
    EXPECT_FALSE(window->agbEEntsperren->isEnabled());
    window->close();
    EXPECT_FALSE(main->DatensperrungOpen);
}

TEST_F(DataLockWindow, ListsEveryPlantOfAHeldCustomerAndClearsOneCustomer) {
    hold(kFirstCustomer, "192.0.2.20", 1, 0);
    hold(kSecondCustomer, "192.0.2.30", 0, 1);
    QPointer<TfrmDatensperrung> window = open();
    // One heading row and three plants: the first customer's single lock brings in both ERL-1 and
    // ERL-2.
    ASSERT_EQ(window->asgAnlagen->rowCount(), 4);
    EXPECT_EQ(permits(*window), QStringList({"ERL-1", "ERL-2", "ERL-3"}));
    for (int row = 1; row < 4; ++row) {
        const bool first = window->asgAnlagen->cellText(row, 1) != "ERL-3";
        EXPECT_EQ(window->asgAnlagen->cellText(row, 6), first ? "192.0.2.20" : "192.0.2.30");
        EXPECT_EQ(window->asgAnlagen->cellText(row, 2), "09273111");
        // Columns 7 and 8 show LockAn and LockWa. The first customer was held with 1 and 0, the
        // second with 0 and 1, so exactly one box is ticked in each row.
        EXPECT_EQ(window->asgAnlagen->isChecked(row, 7), first);
        EXPECT_EQ(window->asgAnlagen->isChecked(row, 8), !first);
    }
    // The column exists but is hidden by its width, which is why the visible permit sits in column
    // 1.
    EXPECT_EQ(window->asgAnlagen->columnWidth(0), 0);

    selectPermit(*window, "ERL-2");
    // Result 7 declines the question, and the lock row must come through unchanged.
    services->dialogAnswers.push_back(7); // "&Nein"
    window->agbAEntsperren->click();
    EXPECT_EQ(lockRow(kFirstCustomer), QStringList({"192.0.2.20", "1", "0", "1"}));

    selectPermit(*window, "ERL-2");
    services->dialogAnswers.push_back(1);
    window->agbAEntsperren->click();
    // The three are the warning on opening, the declined question and the accepted one, so index 2
    // is the last.
    ASSERT_EQ(services->dialogs.size(), 3u);
    EXPECT_EQ(services->dialogs[2].caption, "Klarion 4.0  |  Anlage entsperren");
    EXPECT_TRUE(
        services->dialogs[2].text.startsWith("Wollen Sie diese Anlage wirklich entsperren?\n\nBitte machen"));
    EXPECT_FALSE(services->dialogs[2].buttons[2].visible);
    EXPECT_EQ(lockRow(kFirstCustomer), QStringList({"-", "0", "0", "1"}));
    // Only ERL-2 was selected, yet ERL-1 is gone as well, because both hang on the lock of the
    // same customer.
    EXPECT_EQ(permits(*window), QStringList({"ERL-3"}));

    services->dialogAnswers.push_back(1);
    window->agbAAlleKEntsperren->click();
    EXPECT_EQ(lockRow(kSecondCustomer), QStringList({"-", "0", "0", "1"}));
    // The record with KundenID -1 is not one that SetUp adds; it too must be free after everything
    // has been cleared.
    EXPECT_EQ(lockRow(-1), QStringList({"-", "0", "0", "0"}));
    EXPECT_EQ(window->asgAnlagen->rowCount(), 2);
    // The empty row keeps nothing of the plant listed there before, not even its ticks.
    EXPECT_EQ(window->asgAnlagen->rowTexts(1).join(""), "");
    for (const int column : {7, 8})
        EXPECT_FALSE(window->asgAnlagen->hasCheckBox(1, column)) << column;
    EXPECT_FALSE(window->agbAEntsperren->isEnabled());
    window->close();
}

TEST_F(DataLockWindow, UnlockingWithoutAClickTakesTheFirstPlantAndSaysWhenNoneIsSelected) {
    hold(kSecondCustomer, "192.0.2.30", 0, 1);
    QPointer<TfrmDatensperrung> window = open();
    // No cell is chosen after opening, so the click acts on the row the window made current by
    // itself.
    services->dialogAnswers.push_back(1);
    window->agbAEntsperren->click();
    EXPECT_EQ(services->dialogCaptions().last(), "Klarion 4.0  |  Anlage entsperren");
    EXPECT_EQ(lockRow(kSecondCustomer).first(), "-");

    hold(kSecondCustomer, "192.0.2.30", 0, 1);
    // The lock was set behind the window's back, and the grid has to be read again before it lists
    // the plant.
    window->agbEinlesen->click();
    // Takes the current cell away altogether. The click then brings a notice instead of the
    // question, and the lock stays although the queued answer is 1.
    window->asgAnlagen->setCurrentCell(-1, -1);
    services->dialogAnswers.push_back(1);
    window->agbAEntsperren->click();
    EXPECT_EQ(services->dialogCaptions().last(),
              QString::fromUtf8("Klarion 4.0  |  Keine Anlage ausgewählt"));
    EXPECT_EQ(lockRow(kSecondCustomer).first(), "192.0.2.30");
    window->close();
}

TEST_F(DataLockWindow, ShowsAndClearsTheSettingsLock) {
    setSettingsHolder("192.0.2.40");
    QPointer<TfrmDatensperrung> window = open();
    EXPECT_EQ(window->lblEinstellungen->text(), "GESPERRT");
    EXPECT_EQ(window->edtEinstellungen->text(), "192.0.2.40");
    ASSERT_TRUE(window->agbEEntsperren->isEnabled());

    services->dialogAnswers.push_back(1);
    window->agbEEntsperren->click();
    EXPECT_EQ(services->dialogs.back().caption, "Klarion 4.0  |  Einstellungen entsperren");
    EXPECT_EQ(window->lblEinstellungen->text(), "NICHT GESPERRT");
    EXPECT_EQ(window->edtEinstellungen->text(), "-");
    EXPECT_FALSE(window->agbEEntsperren->isEnabled());
    window->close();

    // An empty holder is not the same as "-": the settings count as locked, with nothing to show
    // in the address field.
    setSettingsHolder("");
    window = open();
    EXPECT_EQ(window->lblEinstellungen->text(), "GESPERRT");
    EXPECT_EQ(window->edtEinstellungen->text(), "");
    window->close();
}

// Every test attachment comes from 127.0.0.1: the window's own session holds
// the first customer's lock under its attachment's address and user; the
// second customer's holder has the same address but another user and no
// session, as after a crash.
TEST_F(DataLockWindow, ShowsWhetherEachHolderIsStillConnected) {
    // Address and user have to be set before the locks are taken, because together they form the
    // holder that is later compared with the live attachments. The user is the real one of this
    // process, as its database session reports that name.
    services->address = "127.0.0.1";
    services->user = k4::sys::osUserName();
    ASSERT_TRUE(TakeCustomerLock(kFirstCustomer, LockKind::Plant));
    ASSERT_TRUE(TakeSettingsLock());
    // Same address, different user: if the window compared addresses alone, this holder would
    // wrongly appear as connected.
    hold(kSecondCustomer, "127.0.0.1 schulz", 1, 0);

    QPointer<TfrmDatensperrung> window = open();
    ASSERT_EQ(window->asgAnlagen->rowCount(), 4);
    EXPECT_EQ(window->asgAnlagen->cellText(0, 9), "Verbindung");
    for (int row = 1; row < 4; ++row) {
        // ERL-1 and ERL-2 belong to the customer locked by the running session; ERL-3 belongs to
        // the one whose holder has no session.
        const bool live = window->asgAnlagen->cellText(row, 1) != "ERL-3";
        EXPECT_EQ(window->asgAnlagen->cellText(row, 9), live ? "besteht" : "keine") << row;
    }
    EXPECT_EQ(window->lblEinstellungenVerbindung->text(), "Verbindung: besteht");

    setSettingsHolder("127.0.0.1 schulz");
    window->agbEinlesen->click();
    EXPECT_EQ(window->lblEinstellungenVerbindung->text(), "Verbindung: keine");
    // With no holder there is no connection to judge, so the label is empty and does not say
    // "keine".
    setSettingsHolder("-");
    window->agbEinlesen->click();
    EXPECT_EQ(window->lblEinstellungenVerbindung->text(), "");
    window->close();
}
