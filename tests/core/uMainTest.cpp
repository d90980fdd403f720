#include "core/uMain.h"
#include "core/uConfig.h"
#include "core/uFormSplashScreen.h"
#include "core/uMisc.h"
#include "core/uMutex.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ProgramFolder.h"

#include "support/ScopedEnvironment.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUuid>

#include <gtest/gtest.h>

using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

namespace {

const QString kServerVersionCaption = "Klarion 4.0  |  Datenbankserver-Version";

class MainWindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        services->clock = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    }

    void setIni(const QString& section, const QString& key, const QString& value) {
        ASSERT_TRUE(admin->execute("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? "
                                   "WHERE \"Section\" = ? AND \"SectionKey\" = ?",
                                   {value, section, key}));
    }
    QString iniRow(const QString& section, const QString& key) {
        k4::db::Transaction transaction(*admin);
        return k4::db::select(
                   transaction,
                   "SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"Section\" = ? AND \"SectionKey\" = ?",
                   {section, key})
            .field(0, 0)
            .asString();
    }
    void setConfiguration(const QString& section, const QString& key, const QString& value) {
        k4::sys::IniFile ini(ConfigurationPath());
        ini.load();
        ini.setValue(section, key, value);
        ASSERT_TRUE(ini.save());
    }
    QStringList dialogCaptions() const { return services->dialogCaptions(); }

    TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    ScopedScriptedServices services;
};

} // namespace

TEST_F(MainWindowStart, AnOutdatedDatabaseOffersTheUpdateToolAndEndsWhateverTheAnswer) {
    setIni("General", "DatabaseVersion", "Klarion4 1.18");
    struct Case {
        int answer;
        bool started;
        QStringList captions;
        int processes;
    };
    const Case cases[] = {
        {1, true, {"Klarion 4.0  |  Datenbank veraltet"}, 1},
        {1,
         false,
         {"Klarion 4.0  |  Datenbank veraltet", QString::fromUtf8("Klarion 4.0  |  DB-Update nicht möglich")},
         1},
        {7, true, {"Klarion 4.0  |  Datenbank veraltet"}, 0},
        {2, true, {"Klarion 4.0  |  Datenbank veraltet"}, 0},
    };
    for (const Case& c : cases) {
        services->dialogs.clear();
        services->processes.clear();
        services->dialogAnswers = {c.answer, 1};
        services->processResult = c.started;
        TfrmMain window;
        EXPECT_FALSE(window.FormShow());
        EXPECT_EQ(dialogCaptions(), c.captions);
        ASSERT_EQ(static_cast<int>(services->processes.size()), c.processes);
        if (c.processes) {
            EXPECT_EQ(services->processes[0].first, k4::sys::programPath("Klarion4DBUpdate"));
        }
        services->dialogAnswers.clear();
    }
    const k4::sys::DialogRequest& request = services->dialogs.front();
    EXPECT_TRUE(request.text.contains("Die installierte Version ist \"Klarion4 1.18\" vom 14.07.2010."));
    EXPECT_TRUE(request.text.contains("Aktuell ist die folgende Version: \"Klarion4 1.19\" vom 14.07.2010."));
    EXPECT_EQ(request.buttons[0].caption, "&DB-Update");
    EXPECT_EQ(request.buttons[1].caption, "&Beenden");
    EXPECT_FALSE(request.buttons[2].visible);
}

TEST_F(MainWindowStart, TheImportLockEndsTheProgramHoweverTheMessageCloses) {
    ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 1 WHERE \"Beschreibung\" = ?",
                               {"SynBlocking"}));
    services->dialogAnswers = {2};
    TfrmMain window;
    EXPECT_FALSE(window.FormShow());
    EXPECT_EQ(dialogCaptions(), QStringList{"Klarion 4.0  |  Datenbank blockiert"});
    EXPECT_EQ(services->dialogs[0].text,
              QString::fromUtf8("Es findet gerade ein Import- oder Exportvorgang statt. Daher ist aus "
                                "Sicherheitsgründen derzeit kein Login über Klarion 4.0 möglich."));
    EXPECT_EQ(services->dialogs[0].buttons[0].hint, "Klarion 4.0 beenden");
}

TEST_F(MainWindowStart, TheBackupReminderComesAfterMoreThan28DaysAndRenewsTheDate) {
    const QString today = "17.12.2026";
    struct Case {
        QString saveAlert, lastSave;
        bool reminded;
        QString storedAfter;
    };
    const Case cases[] = {
        {"1", "14.01.2008", false, today},        // a new database: today is stored silently
        {"1", "19.11.2026", false, "19.11.2026"}, // 28 days
        {"1", "18.11.2026", true, today},         // 29 days
        {"0", "18.11.2026", false, "18.11.2026"},
    };
    QString reminder;
    for (const Case& c : cases) {
        setIni("Settings", "SaveAlert", c.saveAlert);
        setIni("Settings", "SaveAlertLastSave", c.lastSave);
        services->dialogs.clear();
        services->dialogAnswers = {1, 1};
        TfrmMain window;
        EXPECT_TRUE(window.FormShow());
        QStringList expected = {kServerVersionCaption};
        if (c.reminded)
            expected << "Klarion 4.0  |  Datenbanksicherung";
        EXPECT_EQ(dialogCaptions(), expected) << c.lastSave.toStdString();
        EXPECT_EQ(iniRow("Settings", "SaveAlertLastSave"), c.storedAfter) << c.lastSave.toStdString();
        if (c.reminded)
            reminder = services->dialogs.back().text;
        services->dialogAnswers.clear();
    }
    EXPECT_TRUE(reminder.startsWith("Bitte sichern Sie Ihre Klarion 4.0 Datenbank.\n\n"));
    EXPECT_TRUE(reminder.endsWith("Der letzte Sicherungshinweis war am 18.11.2026."));
}

TEST_F(MainWindowStart, TheServerVersionOnlyInforms) {
    services->dialogAnswers = {1};
    TfrmMain window;
    EXPECT_TRUE(window.FormShow());
    ASSERT_EQ(dialogCaptions(), QStringList{kServerVersionCaption});
    EXPECT_TRUE(services->dialogs[0].text.contains("Installierte Version: \"" + ServerVersionText() + "\"."));
    EXPECT_TRUE(
        services->dialogs[0].text.contains("Standardmäßige Version: \"WI-V6.3.4.13130 Firebird 2.0\"."));
}

TEST_F(MainWindowStart, ADateThatIsNoDateIsReportedAndTheReminderSkipped) {
    setIni("Settings", "SaveAlertLastSave", "gestern");
    services->dialogAnswers = {1};
    services->messageBoxAnswers = {0x400};
    TfrmMain window;
    EXPECT_TRUE(window.FormShow());
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text, QString::fromUtf8("'gestern' ist kein gültiges Datum."));
    EXPECT_EQ(iniRow("Settings", "SaveAlertLastSave"), "gestern");
}

TEST_F(MainWindowStart, StartsMaximisedWithStatusBarMenusAndDisabledCommands) {
    setConfiguration("Origins", "Maximized", "1");
    setConfiguration("View", "Captions", "Disabled");
    services->dialogAnswers = {1};
    TInstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    const std::unique_ptr<TfrmMain> window = StartProgram(guard);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 151, 86));
    EXPECT_EQ(window->SelectedAnlID, " ");
    EXPECT_EQ(window->SelectedWrtID, " ");

    const char* panels[] = {"Bereit.", "",           "",           "",
                            "10:00",   "Donnerstag", "17.12.2026", "Klarion 4.0  (Version 4.0.49.1)"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window->statusPanels[i]->text(), panels[i]) << i;
    EXPECT_EQ(window->statusPanels[0]->width(), 320);
    EXPECT_EQ(window->statusPanels[7]->width(), 100);

    for (const char* name : {"Anlagen1", "Suche1", "Einstellungen1", "Datensperrung1", "berRavek1"})
        EXPECT_FALSE(window->menuItem(name)->isEnabled()) << name;
    for (const char* name : {"Beenden1", "Speichern1", "Symbolleiste1", "kaskadieren1"})
        EXPECT_TRUE(window->menuItem(name)->isEnabled()) << name;
    EXPECT_EQ(window->menuItem("Anlagen1")->shortcut(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(window->menuItem("Copy1")->statusTip(), "Kopiert den markierten Inhalt in die Zwischenablage");
    EXPECT_FALSE(window->toolButton("agbAnlagen")->isEnabled());
    EXPECT_TRUE(window->toolButton("agbBeenden")->isEnabled());

    // Captions off: the buttons shrink, except the import button.
    EXPECT_FALSE(window->menuItem("Symbolunterschriften1")->isChecked());
    EXPECT_EQ(window->toolButton("agbSuche")->width(), 20);
    EXPECT_EQ(window->toolButton("agbImportieren")->width(), 89);

    window->close();
    TConfiguration configuration;
    configuration.Load();
    EXPECT_EQ(configuration.Maximized, "1");
    EXPECT_EQ(configuration.MainWidth, QString::number(window->width()));
}

TEST_F(MainWindowStart, RestoresAndStoresSizeAndPositionAndScalesTheBackground) {
    setConfiguration("Origins", "MainWidth", "900");
    setConfiguration("Origins", "MainHeight", "600");
    setConfiguration("Origins", "MainX", "40");
    setConfiguration("Origins", "MainY", "30");
    setConfiguration("View", "Statusbar", "Disabled");
    TfrmMain window;
    window.show();
    window.setSize();
    EXPECT_EQ(window.size(), QSize(900, 600));
    EXPECT_FALSE(window.hsbMain->isVisible());
    EXPECT_FALSE(window.menuItem("Statusleiste1")->isChecked());
    window.menuItem("Statusleiste1")->trigger();
    EXPECT_TRUE(window.hsbMain->isVisible());
    window.menuItem("Symbolleiste1")->trigger();
    EXPECT_FALSE(window.adpMain->isVisible());

    // The caption follows the outer size of the window.
    window.resize(QSize(1000, 700) - (window.frameGeometry().size() - window.size()));
    QApplication::processEvents();
    ASSERT_EQ(window.frameGeometry().size(), QSize(1000, 700));
    EXPECT_EQ(window.glbBackground->font().pointSize(), 86);
    EXPECT_EQ(window.glbBackground->palette().color(QPalette::WindowText), QColor(187, 194, 205));

    window.close();
    TConfiguration configuration;
    configuration.Load();
    EXPECT_EQ(configuration.MainWidth, QString::number(window.width()));
    EXPECT_EQ(configuration.MainHeight, QString::number(window.height()));
    EXPECT_EQ(configuration.MainX, QString::number(window.x()));
    EXPECT_EQ(configuration.Maximized, "0");
    EXPECT_EQ(configuration.Statusbar, "Enabled");
    EXPECT_EQ(configuration.Toolbar, "Disabled");
}

TEST_F(MainWindowStart, ASecondStartRaisesTheFirstAndEndsWithoutAWindow) {
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    auto first = std::make_unique<TInstanceGuard>(name);
    ASSERT_TRUE(first->Claim());
    bool raised = false;
    first->setRaiseRequested([&raised] { raised = true; });

    TInstanceGuard second(name);
    const int windowsBefore = QApplication::topLevelWidgets().size();
    EXPECT_EQ(StartProgram(second), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(services->dialogs.empty());

    for (int i = 0; i < 100 && !raised; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(raised);

    // When the first instance ends, the next start becomes the holder.
    first.reset();
    TInstanceGuard third(name);
    EXPECT_TRUE(third.Claim());
}

// The guard's lock file and socket live in the user's runtime folder, not in
// the machine's shared temporary folder where another user could take them.
TEST(InstanceGuard, LivesInTheUsersRuntimeFolder) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const k4::test::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    TInstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(guard.Claim());
    EXPECT_EQ(QFileInfo(guard.socketPath()).absolutePath(), QDir(runtime.path()).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(guard.socketPath() + ".lock"));
    EXPECT_TRUE(QFileInfo(guard.socketPath()).exists()); // the socket
}

TEST_F(MainWindowStart, ARefusedLoginEndsTheProgramAtTheSplashWithoutAMessage) {
    const QByteArray password = qgetenv("KLARION4_APPLICATION_PASSWORD");
    qputenv("KLARION4_APPLICATION_PASSWORD", "falsch");

    TfrmSplashScreen splash({"Auswertungsmodul für die Kommunen"});
    EXPECT_FALSE(splash.FormActivate());
    EXPECT_EQ(splash.lblStatus->text(), "Datenbankfehler: Anmeldung fehlgeschlagen!");
    EXPECT_EQ(splash.lblStatus->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(splash.lblVersion->text(), "4.0.49.1");

    TInstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    EXPECT_EQ(StartProgram(guard), nullptr);
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_TRUE(services->messageBoxes.empty());
    qputenv("KLARION4_APPLICATION_PASSWORD", password);
}
