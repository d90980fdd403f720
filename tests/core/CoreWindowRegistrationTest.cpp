/*
 * Triggers the main window's menu items and buttons as a user would and checks the windows,
 * dialogs and files that result. The scripted services stand in for the desktop: a test queues the
 * answer to a dialog before the command that raises it, then reads what was recorded. Commands
 * that open a modal preview need a timer set beforehand to close it, since they return only after
 * it has closed.
 */
#include "core/CoreWindowRegistration.h"
#include "core/uConfig.h"
#include "core/uFormAbout.h"
#include "core/uFormEinstellungen.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/sys/IniFile.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include "CoreWindowTest.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// The main window with the core's windows and commands registered.
class CoreCommands : public CoreWindowTest {
protected:
    // Runs a command that opens the report preview; returns the preview's
    // title and closes it.
    QString previewOf(const char* menuItem) {
        QString title;
        // Queued before the command because trigger() blocks in the preview's own event loop, and
        // it is that loop which runs this timer.
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            // Without a preview the title stays empty, which is what the callers test for.
            if (!preview)
                return;
            title = preview->windowTitle();
            preview->close();
        });
        main->menuItem(menuItem)->trigger();
        return title;
    }
};

} // namespace

TEST_F(CoreCommands, RegisteredItemsAreEnabled) {
    for (const char* item : {"Einstellungen1", "Datensperrung1", "berRavek1", "Systembericht1",
                             "VerfahrensspezifischeAuswertung1", "AufUpdatesprfen1"})
        EXPECT_TRUE(main->menuItem(item)->isEnabled()) << item;
    EXPECT_TRUE(main->toolButton("agbEinstellungen")->isEnabled());
}

TEST_F(CoreCommands, SettingsOpenOnceAndTheSaveCommandWritesThem) {
    main->menuItem("Einstellungen1")->trigger();
    // The second trigger must bring back the window already open, hence the count of one below.
    main->menuItem("Einstellungen1")->trigger();
    ASSERT_EQ(main->mdiMain->subWindowList().size(), 1);
    EXPECT_TRUE(main->EinstellungenOpen);
    auto* settings = dynamic_cast<TfrmEinstellungen*>(main->mdiMain->currentSubWindow());
    ASSERT_NE(settings, nullptr);

    // Typed without a closing slash; the file is expected to hold "/srv/neu/", so saving adds it.
    settings->adeImportpfad->setText("/srv/neu");
    services->dialogAnswers.push_back(1);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0  |  Daten gespeichert");
    EXPECT_EQ(services->dialogs[0].text, "Einstellungen gespeichert.");
    // Read from disk by an object of its own, so the check covers what was written and not what
    // the window still shows.
    k4::sys::IniFile ini(ConfigurationPath());
    ini.load();
    EXPECT_EQ(ini.value("Paths", "ImportPath"), "/srv/neu/");

    settings->close();
    // The flag must fall as the window closes, not at some later turn of the event loop.
    EXPECT_FALSE(main->EinstellungenOpen);
}

TEST_F(CoreCommands, SaveCommandOnReadOnlySettingsSavesNothing) {
    // Must be emptied before the window opens, as it is on opening that the lock is sought.
    services->address = "";
    services->dialogAnswers.push_back(1); // the window's message: no lock without an address
    main->menuItem("Einstellungen1")->trigger();
    // Drops the message shown on opening, so that the count of one below covers the save command
    // alone.
    services->dialogs.clear();
    services->dialogAnswers.push_back(1);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0  |  Daten nicht gespeichert");
    EXPECT_TRUE(services->dialogs[0].text.startsWith("Einstellungen nicht gespeichert"));
}

TEST_F(CoreCommands, AboutWindowOpensOnceAndIsNotSaveable) {
    main->menuItem("berRavek1")->trigger();
    main->menuItem("berRavek1")->trigger();
    ASSERT_EQ(main->mdiMain->subWindowList().size(), 1);
    // Looks the window up by its full caption, so a changed title fails here too.
    EXPECT_TRUE(main->FormDetect("Klarion 4.0  |  Über Klarion 4.0"));
    services->dialogAnswers.push_back(1);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].text, "Es ist kein Unterfenster mit \"speicherbaren\" Daten geöffnet!");
}

TEST_F(CoreCommands, ReportsOpenTheirPreviewWithoutAnyWindow) {
    EXPECT_FALSE(previewOf("Systembericht1").isEmpty());
    EXPECT_FALSE(previewOf("VerfahrensspezifischeAuswertung1").isEmpty());
    // A preview is a modal window of its own and must leave nothing behind in the MDI area.
    EXPECT_TRUE(main->mdiMain->subWindowList().isEmpty());
    EXPECT_TRUE(services->messageBoxes.empty());
}

TEST_F(CoreCommands, SystemReportFromTheAboutWindow) {
    main->menuItem("berRavek1")->trigger();
    auto* about = dynamic_cast<TfrmAbout*>(main->FindChildWindow(ChildWindow::About));
    ASSERT_NE(about, nullptr);
    QString previewTitle;
    // Same order as in previewOf(), written out because a button of the window starts the report
    // here, not a menu item.
    QTimer::singleShot(0, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            previewTitle = preview->windowTitle();
            preview->close();
        }
    });
    about->agbSystembericht->click();
    EXPECT_FALSE(previewTitle.isEmpty());
}

TEST_F(CoreCommands, UpdateCheckOpensTheVersionPage) {
    main->menuItem("AufUpdatesprfen1")->trigger();
    // The address is recorded and no browser starts. Its end is built from FileVersionText(), so a
    // new program version needs no change here.
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_EQ(services->shellOpened[0],
              "https://www.klarion.de/version/check.php?a1=klarion&v1=" + FileVersionText());
}
