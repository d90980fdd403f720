/*
 * Runs the main window's commands through its real menu items, tool-bar buttons and shortcuts,
 * with a test database behind it and scripted services that record dialogs, shell calls and print
 * dialogs. Tests register factories for child windows, trigger an action by its object name, and
 * then read the open flags, the MDI area's window list and the recorded dialogs. The fixture
 * activates the database before it builds the main window. Answers to dialogs must be queued in
 * the services before the command that asks for them.
 */
#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/db/DbError.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"
#include "platform/sys/ProgramFolder.h"

#include "support/FileWriteLimit.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace k4::core;

using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

namespace {

// A child window as the later folders build them: it keeps its flag in the
// main window, can refuse to close, and has data that the save command writes.
class TestChild : public k4::ui::MdiChild, public ISaveableChild {
public:
    // The flag is a pointer to a bool member of the main window, so one class can play several
    // kinds of window. A null flag means the window can be recognised by its caption alone.
    // ChildCaption adds the program prefix: "Anlagen" becomes "Klarion 4.0  |  Anlagen".
    TestChild(TfrmMain& main, const QString& name, bool TfrmMain::*flag, const QString& positionName = {})
        : MdiChild(main, {.caption = main.ChildCaption(name),
                          .positionName = positionName,
                          .helpPage = QStringLiteral("anlagen.html"),
                          .helpHint = QStringLiteral("Hilfe zu Anlagen")})
        , m_main(main)
        , m_flag(flag) {
        // The flag goes up during construction, so it is already true when the factory returns the
        // window. FormClose lowers the same flag; the two must stay paired or the main window
        // would believe a closed window is still open.
        if (m_flag)
            m_main.*m_flag = true;
        resize(300, 200);
    }

    // Read at the moment of closing, so a test can change it on an open window and try again.
    bool refuseClose = false;
    // When false, FormOkay refuses and shows its own dialog, before any result of the write
    // function may be reported.
    bool gateOpen = true;
    // Replaced by tests to return another result or to throw. The default reports success, so a
    // test that leaves it alone gets the plain "saved" path.
    std::function<SaveResult()> write = [] { return SaveResult::written(); };
    // A counter rather than a bool, so a test notices a second call as well as a missing one.
    int firstPageShown = 0;

    QString SavedDataName() const override { return QStringLiteral("Anlagendaten"); }
    // The check reports its own reason for refusing. The save test expects exactly one dialog in
    // that case, so the save command must stay silent after a false result.
    bool FormOkay() override {
        if (!gateOpen)
            ShowDialog(QStringLiteral("Anlage nicht gespeichert"), QStringLiteral("Bitte prüfen."),
                       {true, QStringLiteral("&Ok"), QStringLiteral("Okay")});
        return gateOpen;
    }
    SaveResult WriteForm() override { return write(); }
    void ShowFirstPage() override { ++firstPageShown; }

protected:
    // A false result keeps the window open, and FormClose then does not run, so the open flag
    // stays true.
    bool FormCloseQuery() override { return !refuseClose; }
    void FormClose() override {
        if (m_flag)
            m_main.*m_flag = false;
    }

private:
    TfrmMain& m_main;
    bool TfrmMain::*m_flag;
};

// A child window without data to save (the about window).
class PlainChild : public k4::ui::MdiChild {
public:
    // Does not implement ISaveableChild, which is what makes the save command answer that no
    // saveable data is open. It also names no help page, so its help button pointer is null.
    PlainChild(TfrmMain& main, const QString& name)
        : MdiChild(main, {.caption = main.ChildCaption(name), .clientSize = QSize(200, 120)}) {}
};

// Members are destroyed in reverse order of declaration, so the main window is declared after the
// services and the database it works with. Keep that order when adding members.
class MainWindowCommands : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        window = std::make_unique<TfrmMain>();
        window->show();
    }
    // The window goes first, while database and services still exist. Flushing afterwards frees
    // objects whose deletion was merely posted, so nothing leaks into the next test.
    void TearDown() override {
        window.reset();
        flushDeletes();
    }

    // A Qt object released with deleteLater lives until its DeferredDelete event is handled, and a
    // test body has no running event loop to do that. Call this before checking that a QPointer
    // has become null.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Loads the file before changing one key, so that saving keeps the other entries. A failed
    // ASSERT leaves this helper alone; the calling test carries on.
    void setConfiguration(const QString& section, const QString& key, const QString& value) {
        k4::sys::IniFile ini(ConfigurationPath());
        ini.load();
        ini.setValue(section, key, value);
        ASSERT_TRUE(ini.save());
    }

    // Registers a test window for the plant command and returns the windows it
    // creates.
    std::vector<QPointer<TestChild>>& registerPlantWindow() {
        // Registering also enables the menu item and tool-bar button of that window. The factory
        // runs when the command needs a new window, not here, so the returned vector is still
        // empty at first.
        window->RegisterChildWindow(ChildWindow::Anlagen, [this](TfrmMain& main) {
            auto* child = new TestChild(main, QStringLiteral("Anlagen"), &TfrmMain::AnlagenOpen,
                                        QStringLiteral("Anlagen"));
            plantWindows.emplace_back(child);
            return child;
        });
        return plantWindows;
    }

    // With an empty plant table the plant command asks questions instead of opening the window.
    // Tests that just need the window call this before triggering the command.
    void insertPlant() {
        ASSERT_TRUE(admin->execute("INSERT INTO \"tblanl\" (\"AnlagenNr\") VALUES (?)", {"A-1"}));
    }

    QStringList dialogCaptions() const { return services->dialogCaptions(); }

    TestDatabase database;
    // The initialiser uses the database member, so it has to be declared after it.
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    ScopedScriptedServices services;
    std::unique_ptr<TfrmMain> window;
    // Entries are not removed when a window closes; they turn null once the object is deleted. The
    // size therefore counts windows created, not windows open.
    std::vector<QPointer<TestChild>> plantWindows;
};

} // namespace

TEST_F(MainWindowCommands, CtrlATwiceOpensOnePlantWindowAndRestoresItWhenMinimised) {
    // Nothing is registered yet, so both ways to the command are disabled until
    // registerPlantWindow runs.
    EXPECT_FALSE(window->menuItem("Anlagen1")->isEnabled());
    EXPECT_FALSE(window->toolButton("agbAnlagen")->isEnabled());
    registerPlantWindow();
    EXPECT_TRUE(window->menuItem("Anlagen1")->isEnabled());
    EXPECT_TRUE(window->toolButton("agbAnlagen")->isEnabled());
    insertPlant();

    // Qt delivers a shortcut to the active window, so the key press below would do nothing if the
    // window were not active yet.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(plantWindows.size(), 1u);
    EXPECT_TRUE(window->AnlagenOpen);
    // Minimising makes the second Ctrl+A prove that the existing window is restored, not merely
    // left in the list.
    plantWindows[0]->showMinimized();
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(plantWindows.size(), 1u);
    EXPECT_EQ(window->mdiMain->subWindowList().size(), 1);
    EXPECT_FALSE(plantWindows[0]->isMinimized());
    EXPECT_EQ(window->mdiMain->currentSubWindow(), plantWindows[0]);
    // FormDetect compares the whole caption: "Anlage" is a prefix of "Anlagen" and still must not
    // match.
    EXPECT_TRUE(window->FormDetect("Klarion 4.0  |  Anlagen"));
    EXPECT_FALSE(window->FormDetect("Klarion 4.0  |  Anlage"));
    EXPECT_TRUE(services->dialogs.empty());

    // The tool-bar button runs the same command.
    QTest::mouseClick(window->toolButton("agbAnlagen"), Qt::LeftButton);
    EXPECT_EQ(plantWindows.size(), 1u);

    EXPECT_EQ(window->FindChildWindow(ChildWindow::Anlagen), plantWindows[0]);

    // Once closed, the next command creates a new window.
    plantWindows[0]->close();
    // The flag and the lookup change as soon as the window closes, without waiting for
    // flushDeletes to free the object.
    EXPECT_FALSE(window->AnlagenOpen);
    EXPECT_EQ(window->FindChildWindow(ChildWindow::Anlagen), nullptr);
    window->menuItem("Anlagen1")->trigger();
    EXPECT_EQ(plantWindows.size(), 2u);

    // Ctrl+A in a text field of a child window is the plant command too.
    plantWindows[1]->close();
    // The plant window was closed first so that the command shows as a new creation, from 2 to 3.
    // A QLineEdit would normally take Ctrl+A as "select all"; the empty selection shows that the
    // text field did not get the key.
    auto* field = new QLineEdit(QStringLiteral("Text"), window->mdiMain);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(plantWindows.size(), 3u);
    EXPECT_FALSE(field->hasSelectedText());
}

// The search window passes a null flag and the about window has none, so a repeated command can
// find them by caption only.
TEST_F(MainWindowCommands, WindowsWithoutFlagAreFoundByTheirCaption) {
    int created = 0;
    window->RegisterChildWindow(ChildWindow::Suche, [&created](TfrmMain& main) {
        ++created;
        return new TestChild(main, QStringLiteral("Suche"), nullptr);
    });
    window->RegisterChildWindow(ChildWindow::About, [](TfrmMain& main) {
        return new PlainChild(main, QString::fromUtf8("Über Klarion 4.0"));
    });
    window->menuItem("Suche1")->trigger();
    // Opening a second window takes the focus from the search window. The next search command then
    // has to bring the old one back, which leaves the creation count at 1 and the window count at
    // 2.
    window->menuItem("berRavek1")->trigger();
    EXPECT_EQ(window->mdiMain->currentSubWindow()->windowTitle(),
              QString::fromUtf8("Klarion 4.0  |  Über Klarion 4.0"));
    window->menuItem("Suche1")->trigger();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(window->mdiMain->subWindowList().size(), 2);
    EXPECT_EQ(window->mdiMain->currentSubWindow()->windowTitle(), "Klarion 4.0  |  Suche");
}

TEST_F(MainWindowCommands, TheEmptyPlantTableAsksAndCreatesAPlantOnlyWhenTheUserAgrees) {
    registerPlantWindow();
    int created = 0;
    // The callback returns the number of the new plant. It inserts no row here; the command takes
    // the returned number as the selection.
    window->RegisterCreatePlantRecord([&created] {
        ++created;
        return 4711;
    });
    struct Case {
        int answer;
        int plantsCreated;
        std::size_t windows;
    };
    // Answers 7 and 2 both count as refusal and 1 as consent. The counts are totals over the loop,
    // and the consenting case has to come last: it leaves a plant window open, and a later command
    // would find that one instead of asking.
    for (const Case& c : {Case{7, 0, 0}, Case{2, 0, 0}, Case{1, 1, 1}}) {
        services->dialogs.clear();
        // The first answer dismisses the notice about the empty table; the second replies to the
        // question whether to create a plant.
        services->dialogAnswers = {1, c.answer};
        window->menuItem("Anlagen1")->trigger();
        EXPECT_EQ(dialogCaptions(),
                  (QStringList{QString::fromUtf8("Klarion 4.0  |  Anlagenformular nicht geöffnet"),
                               "Klarion 4.0  |  Anlage erstellen"}));
        EXPECT_EQ(created, c.plantsCreated) << c.answer;
        EXPECT_EQ(plantWindows.size(), c.windows) << c.answer;
    }
    // The list was cleared at the start of each round, so these are the dialogs of the last,
    // consenting case.
    EXPECT_EQ(services->dialogs[0].text,
              "Keine Anlagen vorhanden. Bitte importieren Sie Wartungsdaten mit dem Importformular.");
    EXPECT_EQ(services->dialogs[1].text, QString::fromUtf8("Möchten Sie eine Anlage selbst anlegen?"));
    EXPECT_EQ(services->dialogs[1].buttons[0].caption, "&Ja");
    EXPECT_EQ(services->dialogs[1].buttons[0].hint, "Eine erste Anlage selbst erstellen");
    EXPECT_EQ(services->dialogs[1].buttons[1].caption, "&Nein");
    EXPECT_FALSE(services->dialogs[1].buttons[2].visible);
    // The 4711 from the callback arrives as text in the selection, and the new window was sent to
    // its first page once.
    EXPECT_EQ(window->SelectedAnlID, "4711");
    EXPECT_EQ(plantWindows[0]->firstPageShown, 1);
}

TEST_F(MainWindowCommands, TheSaveCommandSaysSavedOnlyWhenTheWindowWroteItsData) {
    const QString notSaved = "Klarion 4.0  |  Daten nicht gespeichert";
    // First stage: no child window is open at all. The second opens one without saveable data, and
    // the third one that can save.
    services->dialogAnswers = {1};
    window->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, notSaved);
    EXPECT_EQ(services->dialogs[0].text, "Es ist kein Unterfenster geöffnet!");

    window->RegisterChildWindow(ChildWindow::About, [](TfrmMain& main) {
        return new PlainChild(main, QString::fromUtf8("Über Klarion 4.0"));
    });
    window->menuItem("berRavek1")->trigger();
    // Recorded dialogs pile up until cleared, and the size checks below expect exactly one.
    services->dialogs.clear();
    services->dialogAnswers = {1};
    window->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, notSaved);
    EXPECT_EQ(services->dialogs[0].text, "Es ist kein Unterfenster mit \"speicherbaren\" Daten geöffnet!");

    registerPlantWindow();
    insertPlant();
    window->menuItem("Anlagen1")->trigger();
    TestChild& plant = *plantWindows.at(0);
    struct Case {
        const char* what;
        bool gateOpen;
        std::function<SaveResult()> write;
        QString caption, text;
    };
    // The thrown DbError must end in a general sentence, without its own text "refused". In the
    // last row the write function would report success, so a command that ignored the check would
    // wrongly show "saved".
    const Case cases[] = {
        {"written", true, [] { return SaveResult::written(); }, "Klarion 4.0  |  Daten gespeichert",
         "Anlagendaten gespeichert."},
        {"read-only", true, [] { return SaveResult::readOnly(); }, notSaved,
         "Anlagendaten nicht gespeichert: Das Fenster zeigt die Daten nur an, weil sie an einem anderen "
         "Arbeitsplatz bearbeitet werden."},
        {"failed", true, [] { return SaveResult::failed("Die Anlage ist gesperrt."); }, notSaved,
         "Anlagendaten nicht gespeichert: Die Anlage ist gesperrt."},
        {"database error", true,
         []() -> SaveResult { throw k4::db::DbError("refused", -901, 335544345, "UPDATE"); }, notSaved,
         QString::fromUtf8(
             "Anlagendaten nicht gespeichert: Die Datenbank hat die Änderungen nicht angenommen.")},
        {"gate refuses", false, [] { return SaveResult::written(); },
         "Klarion 4.0  |  Anlage nicht gespeichert", QString::fromUtf8("Bitte prüfen.")},
    };
    for (const Case& c : cases) {
        // The same open window is reconfigured for each row, since the command reads both members
        // when it runs.
        plant.gateOpen = c.gateOpen;
        plant.write = c.write;
        services->dialogs.clear();
        services->dialogAnswers = {1};
        window->menuItem("Speichern1")->trigger();
        ASSERT_EQ(services->dialogs.size(), 1u) << c.what;
        EXPECT_EQ(services->dialogs[0].caption, c.caption) << c.what;
        EXPECT_EQ(services->dialogs[0].text, c.text) << c.what;
    }
}

TEST_F(MainWindowCommands, SwitchingTheStatusBarOffSurvivesARestart) {
    EXPECT_TRUE(window->menuItem("Statusleiste1")->isChecked());
    window->menuItem("Statusleiste1")->trigger();
    EXPECT_FALSE(window->hsbMain->isVisible());
    window->close();
    // The new main window is built before the assignment destroys the old one. The setting must
    // therefore be stored by the time close returns, not in the destructor.
    window = std::make_unique<TfrmMain>();
    window->show();
    EXPECT_FALSE(window->hsbMain->isVisible());
    EXPECT_FALSE(window->menuItem("Statusleiste1")->isChecked());
    // The tool bar was not touched, so it must come back visible: the two settings are kept apart.
    EXPECT_TRUE(window->menuItem("Symbolleiste1")->isChecked());
    EXPECT_TRUE(window->adpMain->isVisible());
}

TEST_F(MainWindowCommands, CloseAllLeavesTheWindowWhoseCheckRefuses) {
    registerPlantWindow();
    insertPlant();
    QPointer<TestChild> settings;
    // The factories here capture local variables of the test by reference, so they may run only
    // while the test body does.
    window->RegisterChildWindow(ChildWindow::Einstellungen, [&settings](TfrmMain& main) {
        settings = new TestChild(main, QStringLiteral("Einstellungen"), &TfrmMain::EinstellungenOpen);
        settings->refuseClose = true;
        return settings.data();
    });
    QPointer<TestChild> lock;
    window->RegisterChildWindow(ChildWindow::Datensperrung, [&lock](TfrmMain& main) {
        lock = new TestChild(main, QStringLiteral("Datensperrung"), &TfrmMain::DatensperrungOpen);
        return lock.data();
    });
    window->menuItem("Anlagen1")->trigger();
    // The refusing window is opened between two willing ones, so closing all must carry on past a
    // refusal in either order.
    window->menuItem("Einstellungen1")->trigger();
    window->menuItem("Datensperrung1")->trigger();
    EXPECT_EQ(lock->firstPageShown, 1); // the data-lock window opens on its first page
    ASSERT_EQ(window->mdiMain->subWindowList().size(), 3);

    window->menuItem("alleschlieen1")->trigger();
    // Closing posts the deletion; without this the QPointers could still point at closed windows.
    flushDeletes();
    EXPECT_TRUE(plantWindows[0].isNull()); // freed when closed
    EXPECT_TRUE(lock.isNull());
    ASSERT_FALSE(settings.isNull());
    EXPECT_EQ(window->mdiMain->subWindowList(), QList<QMdiSubWindow*>{settings.data()});
    EXPECT_FALSE(window->AnlagenOpen);
    EXPECT_FALSE(window->DatensperrungOpen);
    // The refusing window never reached FormClose, so its flag must still agree with the window
    // list.
    EXPECT_TRUE(window->EinstellungenOpen);
}

TEST_F(MainWindowCommands, TheProgramStaysOpenWhileAChildWindowRefusesToClose) {
    registerPlantWindow();
    insertPlant();
    window->menuItem("Anlagen1")->trigger();
    TestChild& plant = *plantWindows.at(0);
    plant.refuseClose = true;
    // The refusal of one child has to stop the whole exit, leaving both windows visible.
    window->menuItem("Beenden1")->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(plant.isVisible());

    plant.refuseClose = false;
    // After this command the child may be freed, so the reference must not be used again.
    window->menuItem("Beenden1")->trigger();
    EXPECT_FALSE(window->isVisible());
    // The child window closed with the program: its closing work ran.
    EXPECT_FALSE(window->AnlagenOpen);
}

TEST_F(MainWindowCommands, AChildWindowReturnsToItsStoredPositionOnlyWhenThatIsEnabled) {
    registerPlantWindow();
    insertPlant();
    // Written after the main window was built, so the expected positions depend on the file being
    // read again when the child opens.
    setConfiguration("ClientOrigins", "AnlagenX", "70");
    setConfiguration("ClientOrigins", "AnlagenY", "40");
    struct Case {
        const char* returnToPosition;
        QPoint opensAt;
    };
    // The switch decides where a window opens: stored 70/40 is used when enabled, 0/0 when
    // disabled. It does not affect storing, as 90/60 is expected in the file after both rounds.
    for (const Case& c : {Case{"Enabled", {70, 40}}, Case{"Disabled", {0, 0}}}) {
        setConfiguration("ClientOrigins", "ReturnToPosition", c.returnToPosition);
        window->menuItem("Anlagen1")->trigger();
        // Each round closes its window and the next creates another, so the newest entry is the
        // one to use.
        TestChild& plant = *plantWindows.back();
        EXPECT_EQ(plant.pos(), c.opensAt) << c.returnToPosition;
        plant.move(90, 60);
        plant.close();
        // A fresh object loads the file itself, so the check does not rely on values the main
        // window holds in memory.
        TConfiguration configuration;
        configuration.Load();
        EXPECT_EQ(configuration.AnlagenX, "90");
        EXPECT_EQ(configuration.AnlagenY, "60");
        // Closing has just overwritten the stored position with 90/60; the next round needs 70/40
        // again to tell "ignored" from "used".
        setConfiguration("ClientOrigins", "AnlagenX", "70");
        setConfiguration("ClientOrigins", "AnlagenY", "40");
    }
}

TEST_F(MainWindowCommands, AChildWindowHasHelpAndNoMaximiseEntryAndShowsReadOnlyInMaroon) {
    registerPlantWindow();
    insertPlant();
    window->menuItem("Anlagen1")->trigger();
    TestChild& plant = *plantWindows.at(0);
    // Menu texts carry an ampersand before the shortcut letter, as in "Ma&ximize", which must go
    // before the comparison.
    for (QAction* entry : plant.systemMenu()->actions())
        EXPECT_NE(entry->text().remove('&'), "Maximize");
    EXPECT_FALSE(plant.windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(plant.agbHilfe->toolTip(), "Hilfe zu Anlagen");
    EXPECT_EQ(plant.agbDrucken->toolTip(), "Formular drucken");
    QTest::mouseClick(plant.agbHilfe, Qt::LeftButton);
    ASSERT_EQ(services->shellOpened.size(), 1u);
    // The bare page name given to the constructor is resolved against the help folder of the
    // program.
    EXPECT_EQ(services->shellOpened[0], k4::sys::programPath("daten/help/anlagen.html"));

    EXPECT_FALSE(plant.isReadOnly());
    plant.setReadOnly(true);
    EXPECT_TRUE(plant.isReadOnly());
    EXPECT_EQ(plant.body()->palette().color(QPalette::Window), QColor(128, 0, 0));
    // The palette states just the intended colour. The grabbed pixel near the corner shows that
    // the background is really painted with it.
    EXPECT_EQ(plant.widget()->grab().toImage().pixelColor(2, 2), QColor(128, 0, 0));

    // A child opens at its client size (its layout asks for no more here).
    PlainChild fixed(*window, "Fest");
    // This window lives on the stack and is destroyed at the end of the test body, before TearDown
    // deletes the main window.
    fixed.show();
    EXPECT_EQ(fixed.widget()->size(), QSize(200, 120));
    EXPECT_EQ(fixed.agbHilfe, nullptr);
}

TEST_F(MainWindowCommands, HelpAndLegalSourcesOpenThroughTheShell) {
    window->menuItem("RavekEinfhrung1")->trigger();
    // The menu item and the help button must lead to the same manual, which is why it is expected
    // twice below.
    QTest::mouseClick(window->toolButton("agbHilfe"), Qt::LeftButton);
    window->menuItem("Rechtsquellen1")->trigger();

    // The host is changed between two uses of the same command, so the second use has to pick it
    // up without a restart. The configured value ends in a slash and the path starts with one; the
    // expected address has a single slash there.
    k4::sys::IniFile settings(k4::sys::InstallationSettings::filePath());
    settings.load();
    settings.setValue("WebLinks", "LegalSourcesHost", "https://recht.example.org/");
    ASSERT_TRUE(settings.save());
    window->menuItem("Rechtsquellen1")->trigger();

    const QString manual = k4::sys::programPath("daten/help/Klarion4.0_Benutzerhandbuch.htm");
    const QString query = "/magazin/artikel.php?artikel=79&type=&menuid=45&topmenu=3";
    EXPECT_EQ(services->shellOpened, (std::vector<QString>{manual, manual, "https://www.klarion.de" + query,
                                                           "https://recht.example.org" + query}));
    // A recorded shell call does not prove that its target exists, so the manual is looked up on
    // disk too.
    EXPECT_TRUE(QFileInfo::exists(manual));
    EXPECT_TRUE(window->menuItem("Rechtsquellen1")->shortcut().isEmpty());
    EXPECT_EQ(window->menuItem("VerfahrensspezifischeAuswertung1")->shortcut(), QKeySequence("Ctrl+R"));
}

TEST_F(MainWindowCommands, RegisteredCommandsAndSetupDialogsRun) {
    EXPECT_FALSE(window->menuItem("Systembericht1")->isEnabled());
    int reports = 0;
    // A command without a handler is disabled; registering one both enables the item and connects
    // it.
    window->RegisterCommand("Systembericht1", [&reports] { ++reports; });
    EXPECT_TRUE(window->menuItem("Systembericht1")->isEnabled());
    window->menuItem("Systembericht1")->trigger();
    EXPECT_EQ(reports, 1);

    QPageLayout pageLayout;
    // The callback copies the layout of the printer it is handed, so the A4 size and 25 mm margins
    // can be checked after the dialog is gone.
    services->printerSetup = [&pageLayout](QPrinter& printer) { pageLayout = printer.pageLayout(); };
    // One answer for each of the two commands below, in that order; both dialogs must be counted
    // whatever the answer.
    services->printAnswers = {true, false};
    window->menuItem("Druckereinrichten1")->trigger();
    window->menuItem("Seiteeinrichten1")->trigger();
    EXPECT_EQ(services->printDialogs, 2);
    EXPECT_EQ(pageLayout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(pageLayout.margins(QPageLayout::Millimeter), QMarginsF(25, 25, 25, 25));
}

TEST_F(MainWindowCommands, EveryMenuItemCarriesItsHintsAndTheToolBarItsCommands) {
    struct Item {
        const char* name;
        const char* shortcut;
        const char* toolTip;
        const char* statusTip;
    };
    // Tool tip and status tip are listed apart because they can differ, as in the row for
    // Ausschneiden1.
    const Item items[] = {
        {"Drucken1", "Ctrl+D", "Fensterinhalt drucken", "Fensterinhalt drucken"},
        {"Speichern1", "Ctrl+Alt+S", "Die Daten des momentan aktiven Formulars speichern",
         "Die Daten des momentan aktiven Formulars speichern"},
        {"Ausschneiden1", "Ctrl+X", "Cut",
         "Schneidet den markierten Inhalt aus und kopiert ihn in die Zwischenablage"},
        {"Einstellungen1", "Shift+F12", "Allgemeine Programmeinstellungen",
         "Allgemeine Programmeinstellungen"},
        {"alleschlieen1", "Ctrl+Alt+W", "Alle Fenster schließen", "Alle Fenster schließen"},
        {"berRavek1", "Shift+F1", "Über diese Klarion 4.0-Installation",
         "Über diese Klarion 4.0-Installation"},
    };
    for (const Item& item : items) {
        QAction* action = window->menuItem(item.name);
        // Stops the test for a misspelt name, since the lines below dereference the pointer.
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->shortcut(), QKeySequence(item.shortcut)) << item.name;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(item.toolTip)) << item.name;
        EXPECT_EQ(action->statusTip(), QString::fromUtf8(item.statusTip)) << item.name;
    }
    // These work in a main window with nothing registered. The four buttons in the last loop stay
    // disabled until a factory for their window is registered.
    for (const char* name : {"Drucken1", "Druckereinrichten1", "Seiteeinrichten1", "Speichern1",
                             "Rechtsquellen1", "nchstesFenster1", "alleschlieen1", "RavekEinfhrung1"})
        EXPECT_TRUE(window->menuItem(name)->isEnabled()) << name;
    for (const char* name : {"agbDrucken", "agbBeenden", "agbHilfe"})
        EXPECT_TRUE(window->toolButton(name)->isEnabled()) << name;
    for (const char* name : {"agbAnlagen", "agbSuche", "agbImportieren", "agbEinstellungen"})
        EXPECT_FALSE(window->toolButton(name)->isEnabled()) << name;
}

TEST_F(MainWindowCommands, TheHintOfAChildWindowsControlUnderTheMouseGoesIntoTheFirstPanel) {
    registerPlantWindow();
    insertPlant();
    window->menuItem("Anlagen1")->trigger();
    TestChild& plant = *plantWindows.at(0);
    auto* group = new QWidget(plant.body());
    group->setToolTip("Angaben zum Eigentümer");
    // Has no tool tip of its own, so the hint has to come from the enclosing group.
    auto* caption = new QLabel("Name", group);
    auto* field = new QLineEdit(group);
    // The markup must not reach the status bar: "<b>Name</b> des Eigentümers" is expected as "Name
    // des Eigentümers".
    field->setToolTip("<b>Name</b> des Eigentümers");

    // Sends the event directly to the widget, so the result does not depend on where the real
    // mouse pointer is.
    const auto hover = [](QWidget* widget, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(widget, &event);
    };
    struct Step {
        QWidget* widget;
        QEvent::Type type;
        QString message;
    };
    // The order matters: leaving the help button clears the message, while leaving the field falls
    // back to the hint of its group. The label then repeats that group hint through its parent.
    const Step steps[] = {
        {plant.agbHilfe, QEvent::Enter, "Hilfe zu Anlagen"},
        {plant.agbHilfe, QEvent::Leave, ""},
        {field, QEvent::Enter, "Name des Eigentümers"},
        {field, QEvent::Leave, "Angaben zum Eigentümer"}, // back on the enclosing control
        {caption, QEvent::Enter, "Angaben zum Eigentümer"},
    };
    for (const Step& step : steps) {
        hover(step.widget, step.type);
        EXPECT_EQ(window->hsbMain->currentMessage(), step.message) << step.message.toStdString();
    }
    // QStatusBar hides its ordinary widgets while a temporary message is shown. Entering the empty
    // MDI area clears the message, and the first panel with "Bereit." returns.
    EXPECT_FALSE(window->statusPanels[0]->isVisible());
    hover(window->mdiMain->viewport(), QEvent::Enter);
    EXPECT_EQ(window->hsbMain->currentMessage(), "");
    EXPECT_TRUE(window->statusPanels[0]->isVisible());
    EXPECT_EQ(window->statusPanels[0]->text(), "Bereit.");
}

TEST_F(MainWindowCommands, AConfigurationFileThatCannotBeWrittenIsSaidForViewsAndPositions) {
    registerPlantWindow();
    insertPlant();
    window->menuItem("Anlagen1")->trigger();
    TestChild& plant = *plantWindows.at(0);
    // One answer for each expected dialog: the view switch, the child's position and the main
    // window's position.
    services->dialogAnswers = {1, 1, 1};
    {
        // The limit lasts until the end of this block, so all three saves fail inside it and the
        // file can be used normally afterwards.
        k4::test::FileWriteLimit refusingDisk;
        window->menuItem("Symbolleiste1")->trigger();
        // Closed on its own before the main window, which fixes the order of the dialogs that the
        // loop below compares by index.
        plant.close();
        window->close();
    }
    ASSERT_EQ(dialogCaptions(), QStringList(3, "Klarion 4.0  |  Konfiguration nicht gespeichert"));
    const QString notKept[] = {"Ansicht \"Symbolleiste\"", "Position des Fensters \"Anlagen\"",
                               "Größe und Position des Hauptfensters"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(services->dialogs[i].text.startsWith("Die Konfigurationsdatei \"" + ConfigurationPath() +
                                                         "\" kann nicht geschrieben werden."));
        EXPECT_TRUE(services->dialogs[i].text.contains("Nicht gespeichert: " + notKept[i] + "."))
            << services->dialogs[i].text.toStdString();
    }
    TConfiguration configuration;
    configuration.Load();
    // The tool bar was switched off on screen, but the failed save must not have changed the
    // stored value.
    EXPECT_EQ(configuration.Toolbar, "Enabled");
}

TEST_F(MainWindowCommands, ToolBarCaptionsAreShownWhole) {
    for (const char* name : {"agbAnlagen", "agbSuche", "agbImportieren", "agbEinstellungen", "agbDrucken",
                             "agbBeenden", "agbHilfe"}) {
        const QToolButton* button = window->toolButton(name);
        // A button narrower than its size hint would cut off its caption. The hint follows the
        // font in use, while the next check sets a fixed lower limit.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        EXPECT_GE(button->width(), 89) << name;
    }
    window->menuItem("Symbolunterschriften1")->trigger();
    // Without captions the button shrinks to a fixed 20 pixels. Switching them on again must
    // restore the full width, not leave the narrow one in place.
    EXPECT_EQ(window->toolButton("agbEinstellungen")->width(), 20);
    window->menuItem("Symbolunterschriften1")->trigger();
    const QToolButton* settings = window->toolButton("agbEinstellungen");
    EXPECT_GE(settings->width(), settings->sizeHint().width());
}
