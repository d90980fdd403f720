/*
 * Checks the settings window: taking and releasing its lock, showing stored values, and saving
 * them. Values live in two places, the backup reminder in the shared database and the rest in the
 * workstation's configuration file, and the tests read both directly instead of trusting the
 * window. Creating the window reads the values, showing it takes the lock, and closing it saves
 * changes and frees the lock, so several tests step in between these moments to play another
 * workstation. Dialog answers are queued before the step that asks for them.
 */
#include "core/uFormEinstellungen.h"
#include "core/CoreWindowRegistration.h"
#include "core/RecordLocks.h"
#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/SpinEdit.h"

#include "support/FileWriteLimit.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include "CoreWindowTest.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// The window compares the stored holder with the address of the services, so switching
// services->address between these two turns the same process into another workstation.
const QString kOwn = "192.0.2.10";
const QString kOther = "192.0.2.20";
const QString kLockedTitle = "Klarion 4.0  |  Einstellungen nicht editierbar";

class SettingsWindow : public CoreWindowTest {
protected:
    // Gives the file known values after the base class has set up the program folder. The numbers
    // lie inside the ranges of the input fields, so a test that needs an unusual value sets it
    // itself.
    void SetUp() override {
        CoreWindowTest::SetUp();
        services->address = kOwn;
        for (const auto& [section, key, value] : std::initializer_list<std::tuple<QString, QString, QString>>{
                 {"Origins", "MainX", "10"},
                 {"Origins", "MainY", "20"},
                 {"Origins", "MainWidth", "1024"},
                 {"Origins", "MainHeight", "768"},
                 {"Origins", "Maximized", "0"},
                 {"ClientOrigins", "ReturnToPosition", "Enabled"},
                 {"Paths", "ImportPath", "/daten/import/"}})
            setConfiguration(section, key, value);
    }

    void setConfiguration(const QString& section, const QString& key, const QString& value) {
        k4::sys::IniFile ini(ConfigurationPath());
        // Loading first keeps the other keys; saving a fresh object would leave the file with this
        // one value.
        ini.load();
        ini.setValue(section, key, value);
        ASSERT_TRUE(ini.save());
    }
    // Reads the file anew on each call, so the result is what was really stored and not what the
    // window holds in memory.
    static QString configuration(const QString& section, const QString& key) {
        k4::sys::IniFile ini(ConfigurationPath());
        ini.load();
        return ini.value(section, key);
    }
    // Writes the lock holder directly: "-" frees the lock, another address hands it to that
    // workstation.
    void setHolder(const QVariant& holder) {
        ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? "
                                   "WHERE \"Beschreibung\" = 'Einstellungen'",
                                   {holder}));
    }
    QString holder() {
        return k4::test::valueOf(
            *admin, "SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'Einstellungen'");
    }
    // Looks the reminder up by its key alone, since one test moves it to a different section.
    QString saveAlert() {
        k4::db::Transaction transaction(*admin);
        return k4::db::select(
                   transaction,
                   "SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = 'SaveAlert'")
            .field(0, 0)
            .asString();
    }

    // The window as the main window's command opens it.
    QPointer<TfrmEinstellungen> open() {
        // Several tests close the window and open it again; pending deletions are carried out
        // first.
        flushDeletes();
        main->menuItem("Einstellungen1")->trigger();
        return dynamic_cast<TfrmEinstellungen*>(main->FindChildWindow(ChildWindow::Einstellungen));
    }
    // Read-only has four signs that must agree: the window's own state, no lock held, a disabled
    // save button and a dark red background.
    static bool readOnly(const TfrmEinstellungen& window) {
        return window.isReadOnly() && !window.holdsLock() && !window.agbSpeichern->isEnabled() &&
               window.widget()->palette().color(QPalette::Window) == QColor(128, 0, 0);
    }

    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
};

} // namespace

TEST_F(SettingsWindow, FreeOrOwnLockIsTakenAndReleasedOnClose) {
    // The own address as holder, as left behind when the lock was not released, must be taken over
    // like a free lock and without a question.
    for (const QString& before : {QString("-"), kOwn}) {
        SCOPED_TRACE(before.toStdString());
        setHolder(before);
        QPointer<TfrmEinstellungen> window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isReadOnly());
        EXPECT_TRUE(window->holdsLock());
        EXPECT_TRUE(window->agbSpeichern->isEnabled());
        EXPECT_EQ(holder(), kOwn);
        EXPECT_TRUE(services->dialogs.empty());
        window->close();
        EXPECT_EQ(holder(), "-");
    }
}

TEST_F(SettingsWindow, SecondWorkstationOpensReadOnlyAndWritesNothing) {
    QPointer<TfrmEinstellungen> first = open();
    ASSERT_TRUE(first->holdsLock());

    // The second workstation's window.
    services->address = kOther;
    services->dialogAnswers.push_back(1);
    // Created directly and not through the menu, as the first window is still open in the same
    // main window.
    QPointer<TfrmEinstellungen> second = new TfrmEinstellungen(*main);
    main->mdiMain->addSubWindow(second);
    second->show();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, kLockedTitle);
    EXPECT_TRUE(
        services->dialogs[0].text.startsWith("Die Einstellungen werden zur Zeit von einem anderen Benutzer"));
    EXPECT_TRUE(readOnly(*second));

    second->chkDBSicherung->setChecked(false);
    second->asbMainX->setValue(300);
    // Saving is called directly because the button is disabled; the refusal must come from the
    // method itself and not just from the user interface.
    EXPECT_EQ(second->WriteForm().outcome, SaveResult::Outcome::ReadOnly);
    second->close();
    // Closing the second window must not free a lock it never held.
    EXPECT_EQ(holder(), kOwn);
    EXPECT_EQ(saveAlert(), "1");
    EXPECT_EQ(configuration("Origins", "MainX"), "10");
    first->close();
    EXPECT_EQ(holder(), "-");
}

TEST_F(SettingsWindow, UnknownOwnAddressOrMissingLockRowOpensReadOnly) {
    // Without an address of its own the workstation takes no lock, even a free one.
    services->address = "";
    setHolder("-");
    services->dialogAnswers.push_back(1);
    QPointer<TfrmEinstellungen> window = open();
    EXPECT_TRUE(readOnly(*window));
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, kLockedTitle);
    window->close();
    EXPECT_EQ(holder(), "-");
    // Emptied so that the count of one below covers the second opening alone.
    services->dialogs.clear();

    services->address = kOwn;
    // With the row gone there is nothing to take the lock in. That must end read-only too, and not
    // count as a free lock.
    ASSERT_TRUE(admin->execute("DELETE FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'Einstellungen'"));
    services->dialogAnswers.push_back(1);
    window = open();
    EXPECT_TRUE(readOnly(*window));
    EXPECT_EQ(services->dialogs.size(), 1u);
    window->close();
}

TEST_F(SettingsWindow, ClosingWithoutChangeKeepsStoredValuesOutsideTheRanges) {
    setConfiguration("Origins", "MainX", "-5");
    setConfiguration("Origins", "MainWidth", "5000");
    setConfiguration("Origins", "MainHeight", "abc");
    QPointer<TfrmEinstellungen> window = open();
    // The fields can show only values in their range: -5 appears as 0 and 5000 as 2560. Writing
    // the shown values back on closing would overwrite what is stored, so an untouched field must
    // not be saved.
    EXPECT_EQ(window->asbMainX->valueText(), "0");
    EXPECT_EQ(window->asbWidth->valueText(), "2560");
    window->close();
    EXPECT_EQ(configuration("Origins", "MainX"), "-5");
    EXPECT_EQ(configuration("Origins", "MainWidth"), "5000");
    EXPECT_EQ(configuration("Origins", "MainHeight"), "abc");

    window = open();
    // One real change is saved by closing, while MainX beside it keeps its stored -5.
    window->asbWidth->setValue(1280);
    window->close();
    EXPECT_EQ(configuration("Origins", "MainWidth"), "1280");
    EXPECT_EQ(configuration("Origins", "MainX"), "-5");
}

TEST_F(SettingsWindow, SavesEverySettingAndTheBackupReminderInAnySection) {
    // The reminder must be found and saved by its key, whatever section it stands in.
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblsys_ini\" SET \"Section\" = 'Anders' WHERE \"SectionKey\" = 'SaveAlert'"));
    QPointer<TfrmEinstellungen> window = open();
    EXPECT_TRUE(window->chkDBSicherung->isChecked());
    EXPECT_EQ(window->adeImportpfad->text(), "/daten/import/");
    window->chkDBSicherung->setChecked(false);
    window->chkUnterfensterPosition->setChecked(false);
    // Entered without a closing slash and saved with one; the storage path below already has its
    // slash and gets no second.
    window->adeImportpfad->setText("/srv/import");
    window->adeAblagepfad->setText("/srv/ablage/");
    window->asbMainY->setValue(40);
    window->agbSpeichern->click();
    EXPECT_EQ(saveAlert(), "0");
    EXPECT_EQ(configuration("ClientOrigins", "ReturnToPosition"), "Disabled");
    EXPECT_EQ(configuration("Paths", "ImportPath"), "/srv/import/");
    EXPECT_EQ(configuration("Paths", "ImportStoragePath"), "/srv/ablage/");
    EXPECT_EQ(configuration("Origins", "MainY"), "40");
    EXPECT_EQ(configuration("Origins", "Maximized"), "0");

    // The file is changed while the window is open, and the read button has to replace the 40
    // still shown. The reminder comes back from the database as saved, unticked.
    setConfiguration("Origins", "MainY", "50");
    window->agbEinlesen->click();
    EXPECT_EQ(window->asbMainY->valueText(), "50");
    EXPECT_FALSE(window->chkDBSicherung->isChecked());
    window->close();
}

// A maximized main window has no place or size of its own to set, so the four fields are disabled.
// Closing must still leave the stored "1" alone.
TEST_F(SettingsWindow, MaximizedDisablesTheMainWindowFields) {
    setConfiguration("Origins", "Maximized", "1");
    QPointer<TfrmEinstellungen> window = open();
    EXPECT_TRUE(window->chkMaximiert->isChecked());
    for (auto* field : {window->asbMainX, window->asbMainY, window->asbWidth, window->asbHeight})
        EXPECT_FALSE(field->isEnabled());
    window->close();
    EXPECT_EQ(configuration("Origins", "Maximized"), "1");
}

TEST_F(SettingsWindow, ResetMovesTheChildWindowsButNotTheEvaluation) {
    setConfiguration("ClientOrigins", "AnlagenX", "120");
    setConfiguration("ClientOrigins", "DatensperrungY", "80");
    setConfiguration("ClientOrigins", "AuswertungX", "33");
    QPointer<TfrmEinstellungen> window = open();
    window->agbUnterfensterZuruecksetzen->click();
    EXPECT_EQ(configuration("ClientOrigins", "AnlagenX"), "0");
    EXPECT_EQ(configuration("ClientOrigins", "DatensperrungY"), "0");
    // AuswertungX stands in the same section as the two reset keys but is not part of the reset.
    EXPECT_EQ(configuration("ClientOrigins", "AuswertungX"), "33");
    window->close();
}

TEST_F(SettingsWindow, DeletingScreenshotsCountsTheFilesThatWereThere) {
    const QString images = k4::sys::programPath("daten/img");
    // Deletes the link and not the images behind it. Otherwise the button would work on the folder
    // shared by the tests.
    QFile::remove(images); // the test folder's link to the shared images
    ASSERT_TRUE(QDir().mkpath(images));
    QFile host(images + "/RavekScreenShotHost.bmp");
    ASSERT_TRUE(host.open(QIODevice::WriteOnly));
    // Opening for writing has created the file; it can stay empty, because what counts is that it
    // exists.
    host.close();

    QPointer<TfrmEinstellungen> window = open();
    // One answer for each click. The first click finds the one file and reports 1; the second
    // finds none and gives the other message.
    services->dialogAnswers = {1, 1};
    window->agbScreenshotLoeschen->click();
    window->agbScreenshotLoeschen->click();
    ASSERT_EQ(services->dialogs.size(), 2u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0  |  Screenshots gelöscht");
    EXPECT_EQ(services->dialogs[0].text, "1 Screenshot(s) gelöscht.");
    EXPECT_EQ(services->dialogs[1].caption, "Klarion 4.0  |  Screenshots nicht gelöscht");
    EXPECT_EQ(services->dialogs[1].text, "Es sind keine Screenshots vorhanden.");
    window->close();
}

TEST_F(SettingsWindow, StandardAndBrowseFillTheFolderFields) {
    QPointer<TfrmEinstellungen> window = open();
    window->agbAblagepfadStandard->click();
    EXPECT_EQ(window->adeAblagepfad->text(), "/");
    // The second, empty answer stands for a cancelled file dialog.
    services->fileAnswers = {"/home/import", ""};
    // Starts with some button so that the pointer is not null; the loop then settles on the first
    // one labelled for browsing, which belongs to the import path.
    auto* browse = window->findChildren<QPushButton*>().at(0);
    for (QPushButton* each : window->findChildren<QPushButton*>()) {
        if (each->text() == "Durchsuchen...") {
            browse = each;
            break;
        }
    }
    browse->click();
    EXPECT_EQ(window->adeImportpfad->text(), "/home/import");
    browse->click(); // cancelled: the field keeps its text
    EXPECT_EQ(window->adeImportpfad->text(), "/home/import");
    ASSERT_EQ(services->fileDialogs.size(), 2u);
    EXPECT_EQ(services->fileDialogs[0].caption, "Standard-Importpfad wählen");
    window->close();
}

// Taking and applying must be exact opposites. If one counted the window frame and the other did
// not, the window would grow or wander a little with each round, which is why the pair runs three
// times against the same expected numbers.
TEST_F(SettingsWindow, TakeAndApplyTheMainWindowsPlaceAndSizeWithoutDrift) {
    // The values the main window starts with are the values "Übernehmen" takes.
    setConfiguration("Origins", "MainX", "30");
    setConfiguration("Origins", "MainY", "40");
    setConfiguration("Origins", "MainWidth", "900");
    setConfiguration("Origins", "MainHeight", "700");
    main->setSize();
    // Lets the pending move and resize events take effect before the outer rectangle is recorded
    // as the reference.
    QCoreApplication::processEvents();
    const QRect outer = main->frameGeometry();
    QPointer<TfrmEinstellungen> window = open();
    const auto fields = [&window] {
        return QStringList{window->asbMainX->valueText(), window->asbMainY->valueText(),
                           window->asbWidth->valueText(), window->asbHeight->valueText()};
    };
    for (int round = 0; round < 3; ++round) {
        window->agbWerteUebernehmen->click();
        EXPECT_EQ(fields(), QStringList({"30", "40", "900", "700"})) << round;
        window->agbWerteAnwenden->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(main->frameGeometry(), outer) << round;
    }

    window->asbWidth->setValue(1000);
    window->asbHeight->setValue(760);
    window->agbWerteAnwenden->click();
    // Width and height mean the area inside the frame, while the position is the corner of the
    // frame itself.
    EXPECT_EQ(main->geometry().size(), QSize(1000, 760));
    EXPECT_EQ(main->frameGeometry().topLeft(), outer.topLeft());
    // Applying changes the main window only; the file still has the value set at the start of the
    // test.
    EXPECT_EQ(configuration("Origins", "MainWidth"), "900"); // nothing saved
    window->close();
}

TEST_F(SettingsWindow, ALockTakenBetweenReadingAndShowingKeepsTheWindowReadOnly) {
    // The window reads "-" when created; another workstation takes the lock before it is shown.
    QPointer<TfrmEinstellungen> window = new TfrmEinstellungen(*main);
    // The constructor has read the holder but has not taken the lock yet. The free state it saw is
    // out of date after the next line, so showing the window must check the holder again.
    ASSERT_EQ(window->aedIPAdresse->text(), "-");
    setHolder(kOther);
    services->dialogAnswers.push_back(1);
    main->mdiMain->addSubWindow(window);
    window->show();
    EXPECT_TRUE(readOnly(*window));
    EXPECT_EQ(services->dialogs.size(), 1u);
    window->close();
    EXPECT_EQ(holder(), kOther);
}

// The data-lock window clears the settings lock while the window is open and
// another workstation takes it: neither the save button, nor the main
// window's save command, nor closing writes anything or frees the new lock.
TEST_F(SettingsWindow, ALockTakenAwaySavesNothingAndSaysSo) {
    QPointer<TfrmEinstellungen> window = open();
    ASSERT_TRUE(window->holdsLock());
    // The window still believes that it holds the lock. The check therefore has to be made against
    // the database at the moment of saving.
    setHolder(kOther);
    window->chkDBSicherung->setChecked(false);
    window->asbMainX->setValue(300);

    services->dialogAnswers.push_back(1);
    window->agbSpeichern->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0  |  " + LockLostTitle());
    EXPECT_EQ(services->dialogs[0].text, LockLostText());

    services->dialogAnswers.push_back(1);
    // The main window's save command works on the active child window. Its message puts the name
    // of the window in front of the text that the button shows alone.
    main->mdiMain->setActiveSubWindow(window);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 2u);
    EXPECT_EQ(services->dialogs[1].text, "Einstellungen nicht gespeichert: " + LockLostText());

    services->dialogAnswers.push_back(1);
    // Closing tries to save once more and brings the third dialog. The new holder must stay, since
    // closing may free the lock only while it is still the window's own.
    window->close();
    EXPECT_EQ(services->dialogs.size(), 3u);
    EXPECT_EQ(holder(), kOther);
    EXPECT_EQ(saveAlert(), "1");
    EXPECT_EQ(configuration("Origins", "MainX"), "10");
}

// Another workstation saves the backup reminder and gives the lock back
// between this window's reading and its taking the lock: the window shows
// and later saves the value it now holds the lock for.
TEST_F(SettingsWindow, TheSharedSettingIsReadAgainOnceTheLockIsTaken) {
    QPointer<TfrmEinstellungen> window = new TfrmEinstellungen(*main);
    ASSERT_TRUE(window->chkDBSicherung->isChecked());
    // Falls between reading and taking the lock: the box is ticked from the earlier reading while
    // the database already says '0'.
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblsys_ini\" SET \"SectionValue\" = '0' WHERE \"SectionKey\" = 'SaveAlert'"));
    main->mdiMain->addSubWindow(window);
    window->show();
    ASSERT_TRUE(window->holdsLock());
    EXPECT_FALSE(window->chkDBSicherung->isChecked());
    window->close();
    // Had the window kept its first reading, closing could have written the old "1" over the other
    // workstation's choice.
    EXPECT_EQ(saveAlert(), "0");
}

TEST_F(SettingsWindow, AConfigurationFileThatCannotBeWrittenIsSaidOnSavingAndClosing) {
    QPointer<TfrmEinstellungen> window = open();
    window->chkUnterfensterPosition->setChecked(false);
    // One answer more than the two failures the test insists on, so a further message would not
    // find the queue empty.
    services->dialogAnswers = {1, 1, 1};
    {
        // Writing to files fails until this object goes out of scope at the end of the block.
        k4::test::FileWriteLimit refusingDisk;
        window->agbSpeichern->click();
        // The failed save leaves the change pending, so closing tries again and has to report the
        // failure a second time.
        window->close();
    }
    const QStringList captions = services->dialogCaptions();
    ASSERT_GE(captions.size(), 2);
    const QString said = "Einstellungen nicht gespeichert: Die Konfigurationsdatei \"" + ConfigurationPath() +
                         "\" kann nicht geschrieben werden.";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(captions[i], "Klarion 4.0  |  Daten nicht gespeichert");
        EXPECT_EQ(services->dialogs[i].text, said);
    }
    // The failed attempts must not cost the old content: the file can still be read and has its
    // earlier value.
    EXPECT_EQ(configuration("ClientOrigins", "ReturnToPosition"), "Enabled");
}
