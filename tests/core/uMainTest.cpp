/*
 * Runs the start of the main window against a test database and scripted services, which put
 * dialogs, program launches and the clock under the test's control. A typical case changes
 * database rows or the configuration file, scripts the answers, calls FormShow or StartProgram,
 * and compares the result with the recorded dialogs and the rows left behind. Answers must be
 * scripted before the call, because the questions come up while it runs. Other cases cover the
 * single-instance guard and the splash window after a refused login.
 */
#include "core/uMain.h"
#include "core/uConfig.h"
#include "core/uFormSplashScreen.h"
#include "core/uMisc.h"
#include "core/uMutex.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/ProgramFolder.h"

#include "support/FileWriteLimit.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

using namespace k4::core;

using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

namespace {

const QString kServerVersionCaption = "Klarion 4.0  |  Datenbankserver-Version";

// Fixture with a database, an administrator's connection that changes it from outside the program,
// and the scripted services. ASSERT in a helper such as setIni leaves only that helper, so the
// test itself goes on after the failure.
class MainWindowStart : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is fixed at 17.12.2026, 10:00, and expected values rest on it: the reminder's
        // day count as well as the time, weekday and date in the status bar.
        database.activate();
        services->clock = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    }

    void setIni(const QString& section, const QString& key, const QString& value) {
        ASSERT_TRUE(admin->execute("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? "
                                   "WHERE \"Section\" = ? AND \"SectionKey\" = ?",
                                   {value, section, key}));
    }
    // Begins its own transaction at each call, so it reads what has been committed by then. It
    // does not ask whether a row came back, so callers name one that exists.
    QString iniRow(const QString& section, const QString& key) {
        k4::db::Transaction transaction(*admin);
        return k4::db::select(
                   transaction,
                   "SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"Section\" = ? AND \"SectionKey\" = ?",
                   {section, key})
            .field(0, 0)
            .asString();
    }
    // Loads what the file already holds before changing one key, so that several calls in a row
    // add up.
    void setConfiguration(const QString& section, const QString& key, const QString& value) {
        k4::sys::IniFile ini(ConfigurationPath());
        ini.load();
        ini.setValue(section, key, value);
        ASSERT_TRUE(ini.save());
    }
    QStringList dialogCaptions() const { return services->dialogCaptions(); }

    TestDatabase database;
    // Needs database, which is declared and therefore built first; destruction runs the other way,
    // so this connection goes before the database does.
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
    // Answer 1 launches the update tool, and a failed launch brings a second message. Answers 7
    // and 2 launch nothing. FormShow returns false in all four cases, even when the tool was
    // launched.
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
        // The trailing 1 answers the message about the failed launch. The other cases leave it
        // unused, which is why the list is emptied at the end of the round.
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
    // The dialogs are cleared at the top of each round, so this is the question from the last
    // case, answer 2.
    const k4::sys::DialogRequest& request = services->dialogs.front();
    EXPECT_TRUE(request.text.contains("Die installierte Version ist \"Klarion4 1.18\" vom 14.07.2010."));
    EXPECT_TRUE(request.text.contains("Aktuell ist die folgende Version: \"Klarion4 1.19\" vom 14.07.2010."));
    EXPECT_EQ(request.buttons[0].caption, "&DB-Update");
    EXPECT_EQ(request.buttons[1].caption, "&Beenden");
    EXPECT_FALSE(request.buttons[2].visible);
}

TEST_F(MainWindowStart, TheImportLockEndsTheProgramHoweverTheMessageClosesUnlessItsHolderIsGone) {
    // A connection that stays while the test runs: its attachment holds the lock.
    k4::db::Connection holderConnection;
    holderConnection.connect(database.adminParams());
    QString live;
    {
        k4::db::Transaction transaction(holderConnection);
        live =
            k4::db::select(transaction, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").field(0, 0).asString();
    }
    const QString blocked =
        QString::fromUtf8("Es findet gerade ein Import- oder Exportvorgang statt%1. Daher ist aus "
                          "Sicherheitsgründen derzeit kein Login über Klarion 4.0 möglich.");
    // The holder is stored as connection number, workstation and user, separated by '|'. An empty
    // entry still blocks, with nothing put in for %1. A connected holder appears in brackets with
    // workstation and user. The number 2147483000 stands for a connection that no longer exists,
    // so that lock does not stop the start.
    const struct {
        const char* name;
        QString holder;
        bool starts;
        QString text;
    } cases[] = {
        {"holder unknown", "", false, blocked.arg("")},
        {"holder connected", live + "|arbeitsplatz-2 (192.0.2.20)|meier", false,
         blocked.arg(" (Arbeitsplatz arbeitsplatz-2 (192.0.2.20), Benutzer meier)")},
        {"holder gone", "2147483000|arbeitsplatz-3 (192.0.2.30)|", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 1, \"Wert_String\" = ? "
                                   "WHERE \"Beschreibung\" = ?",
                                   {c.holder, "SynBlocking"}));
        services->dialogs.clear();
        services->dialogAnswers = {2};
        TfrmMain window;
        EXPECT_EQ(window.FormShow(), c.starts);
        // A lock whose holder is gone is released during the start: no question is asked and the
        // row's integer goes from 1 back to 0. The scripted answer was not needed and is removed.
        if (c.starts) {
            EXPECT_TRUE(services->dialogs.empty());
            EXPECT_EQ(k4::test::valueOf(*admin, "SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE "
                                                "\"Beschreibung\" = 'SynBlocking'"),
                      "0");
            services->dialogAnswers.clear();
            continue;
        }
        EXPECT_EQ(dialogCaptions(), QStringList{"Klarion 4.0  |  Datenbank blockiert"});
        EXPECT_EQ(services->dialogs[0].text, c.text);
        EXPECT_EQ(services->dialogs[0].buttons[0].hint, "Klarion 4.0 beenden");
    }
}

TEST_F(MainWindowStart, TheBackupReminderComesAfterMoreThan28DaysAndRenewsTheDate) {
    const QString today = "17.12.2026";
    struct Case {
        QString saveAlert, lastSave;
        bool reminded;
        QString storedAfter;
    };
    // The limit lies between the second and third rows: 19.11. to 17.12. is 11 + 17 = 28 days, not
    // yet enough, while 18.11. makes 29. With SaveAlert at 0 even 29 days bring no reminder, and
    // the stored date stays.
    const Case cases[] = {
        {"1", "14.01.2008", false, today},        // a new database: today is stored silently
        {"1", "19.11.2026", false, "19.11.2026"}, // 28 days
        {"1", "18.11.2026", true, today},         // 29 days
        {"0", "18.11.2026", false, "18.11.2026"},
    };
    // Keeps the wording beyond the loop, because the case after the reminded one clears the
    // recorded dialogs.
    QString reminder;
    for (const Case& c : cases) {
        setIni("Settings", "SaveAlert", c.saveAlert);
        setIni("Settings", "SaveAlertLastSave", c.lastSave);
        services->dialogs.clear();
        services->dialogAnswers = {1};
        TfrmMain window;
        EXPECT_TRUE(window.FormShow());
        QStringList expected;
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

TEST_F(MainWindowStart, TheServerVersionMessageOnlyInformsAndOnlyForAnotherServer) {
    // The same window goes through FormShow twice, first with the standard version it was built
    // with, then with that field overwritten. Both calls return true: unlike the question about an
    // outdated database, this message does not stop the start.
    TfrmMain window;
    // The server the installation provides is the standard one: no message.
    EXPECT_EQ(window.StandardServerVersion.toStdString(), ServerVersionText().toStdString());
    EXPECT_TRUE(window.FormShow());
    EXPECT_TRUE(dialogCaptions().isEmpty());

    // Against any other server the start says so and goes on.
    window.StandardServerVersion = "WI-V6.3.4.13130 Firebird 2.0";
    services->dialogAnswers = {1};
    EXPECT_TRUE(window.FormShow());
    ASSERT_EQ(dialogCaptions(), QStringList{kServerVersionCaption});
    EXPECT_TRUE(services->dialogs[0].text.contains("Installierte Version: \"" + ServerVersionText() + "\"."));
    EXPECT_TRUE(
        services->dialogs[0].text.contains("Standardmäßige Version: \"WI-V6.3.4.13130 Firebird 2.0\"."));
    EXPECT_TRUE(services->dialogs[0].text.endsWith(
        "Es wird der Firebird-Server 3.0 empfohlen, den die Installation einrichtet!"));
}

TEST_F(MainWindowStart, AnImportLockOrVersionThatCannotBeReadEndsTheProgramWithAMessage) {
    // Runs one refused start in a new window. Both causes share the title, so the opening words
    // passed as reason are what tells a missing lock row from a database error.
    const auto refusesWith = [this](const QString& reason) {
        services->dialogs.clear();
        services->dialogAnswers = {1};
        TfrmMain window;
        EXPECT_FALSE(window.FormShow());
        ASSERT_EQ(dialogCaptions(), QStringList{"Klarion 4.0  |  Datenbank nicht lesbar"});
        EXPECT_TRUE(services->dialogs[0].text.startsWith(reason)) << services->dialogs[0].text.toStdString();
        EXPECT_TRUE(services->dialogs[0].text.contains("kein Login über Klarion 4.0 möglich"));
        EXPECT_EQ(services->dialogs[0].buttons[0].hint, "Klarion 4.0 beenden");
    };
    // The lock's row is missing.
    ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Beschreibung\" = 'Anders' "
                               "WHERE \"Beschreibung\" = 'SynBlocking'"));
    refusesWith("Der Eintrag der Import-Sperre (\"SynBlocking\") fehlt in der Datenbank.");
    // The version cannot be read: a database error.
    ASSERT_TRUE(admin->execute("UPDATE \"tblsys_status\" SET \"Beschreibung\" = 'SynBlocking' "
                               "WHERE \"Beschreibung\" = 'Anders'"));
    // The lock row has its name back by now, so the missing version table alone causes this
    // refusal.
    ASSERT_TRUE(admin->execute("DROP TABLE \"tblsys_ini\""));
    refusesWith("Die Import-Sperre und die Version der Datenbank konnten nicht gelesen werden");
}

TEST_F(MainWindowStart, TheStartUpChecksAskWhileTheMainWindowIsShown) {
    setIni("General", "DatabaseVersion", "Klarion4 1.18");
    // The outdated database's question, asked with the main window on the screen.
    class Watching : public k4::test::ScriptedServices {
    public:
        bool mainWindowShown = false;
        // Looks at the main window at the moment the question is raised. Afterwards would be too
        // late, as StartProgram returns no window in this test.
        int showDialog(const k4::sys::DialogRequest& request) override {
            mainWindowShown = frmMain() && frmMain()->isVisible();
            return ScriptedServices::showDialog(request);
        }
    };
    auto installed = std::make_unique<Watching>();
    // The reference is taken before the pointer is moved away, since the checks still need the
    // object. They come before the previous services are put back.
    Watching& watching = *installed;
    watching.dialogAnswers = {7};
    auto previous = k4::sys::installServices(std::move(installed));
    // A random name keeps this guard apart from other instances. With a name already claimed,
    // StartProgram would return nullptr without asking anything.
    InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    EXPECT_EQ(StartProgram(guard), nullptr);
    EXPECT_EQ(watching.dialogCaptions(), QStringList{"Klarion 4.0  |  Datenbank veraltet"});
    EXPECT_TRUE(watching.mainWindowShown);
    k4::sys::installServices(std::move(previous));
}

TEST_F(MainWindowStart, QtsOwnDialogsSpeakGermanAfterTheStart) {
    InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    const std::unique_ptr<TfrmMain> window = StartProgram(guard);
    ASSERT_NE(window, nullptr);
    // Built after StartProgram, because Qt looks up the standard captions when it creates the
    // buttons. Removing the '&' of the shortcut letter leaves just the words to compare.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove('&').toStdString(), "Abbrechen");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove('&').toStdString(), "Öffnen");
}

TEST_F(MainWindowStart, CaptionsOfDisabledFieldsStayReadableOnTheGreyBlueBackground) {
    TfrmMain window;
    QWidget page;
    QPalette greyBlue = page.palette();
    greyBlue.setColor(QPalette::Window, QColor(180, 187, 197));
    page.setPalette(greyBlue);
    QCheckBox box("Vorklärung aktiv", &page);
    box.setEnabled(false);
    // Contrast ratio of two colours by their relative luminance.
    const auto luminance = [](const QColor& colour) {
        // Undoes the gamma curve of one sRGB channel, given as 0 to 1: a straight line for very
        // dark values, a power function above them.
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    // This background has a luminance of about 0.49, so a ratio of 4.5 limits the caption to about
    // 0.07 (0.54 / 4.5 - 0.05). The background is the numerator, so a caption lighter than it
    // would give less than 1 and fail too.
    const double background = luminance(QColor(180, 187, 197));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        const double text = luminance(box.palette().color(QPalette::Disabled, role));
        EXPECT_GE((background + 0.05) / (text + 0.05), 4.5) << role;
    }
}

TEST_F(MainWindowStart, AConfigurationFolderThatCannotBeWrittenStillStartsAtTheUsualSize) {
    QFile::remove(ConfigurationPath());
    // Holds until the end of the test; the window is declared later and so is destroyed while the
    // limit is still in force.
    k4::test::FileWriteLimit refusingDisk;
    TfrmMain window;
    window.show();
    window.setSize();
    EXPECT_EQ(window.size(), QSize(1000, 740));
    EXPECT_FALSE(QFile::exists(ConfigurationPath()));
}

TEST_F(MainWindowStart, ADateThatIsNoDateIsReportedAndTheReminderSkipped) {
    // The unreadable date costs a message box and the reminder, but not the start: FormShow still
    // returns true. The stored text is left alone instead of being replaced by today's date.
    setIni("Settings", "SaveAlertLastSave", "gestern");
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
    InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    const std::unique_ptr<TfrmMain> window = StartProgram(guard);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 100);
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(255, 151, 86));
    EXPECT_EQ(window->SelectedAnlID, " ");
    EXPECT_EQ(window->SelectedWrtID, " ");

    // Panels 4 to 6 show the fixture's fixed clock, so these texts hold on whatever day the test
    // runs.
    const char* panels[] = {"Bereit.", "",           "",           "",
                            "10:00",   "Donnerstag", "17.12.2026", "Klarion 4.0  (Version 4.0.49.1)"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(window->statusPanels[i]->text(), panels[i]) << i;
    EXPECT_EQ(window->statusPanels[0]->width(), 320);
    // The version panel keeps its width as a minimum and grows to show its whole text.
    EXPECT_GE(window->statusPanels[7]->width(), 100);
    EXPECT_GE(window->statusPanels[7]->width(), window->statusPanels[7]->sizeHint().width());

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

    // Closing writes the configuration, so the file is loaded into a new object only afterwards.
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
    // Using the menu item also changes what closing stores: the file said Disabled for the status
    // bar and says Enabled at the end of the test.
    window.menuItem("Statusleiste1")->trigger();
    EXPECT_TRUE(window.hsbMain->isVisible());
    window.menuItem("Symbolleiste1")->trigger();
    EXPECT_FALSE(window.adpMain->isVisible());

    // The caption follows the outer size of the window.
    window.resize(QSize(1000, 700) - (window.frameGeometry().size() - window.size()));
    // The call above subtracts the frame because resize sets the inner size: with a frame adding
    // 10 x 30, it would ask for 990 x 670 to measure 1000 x 700 outside. Pending events are
    // handled here so that the new size has arrived before it is compared.
    QApplication::processEvents();
    ASSERT_EQ(window.frameGeometry().size(), QSize(1000, 700));
    EXPECT_EQ(window.glbBackground->font().pointSize(), 86);
    // This is (180, 187, 197) lightened by 10/255 of each channel: 180 + 7.06, 187 + 7.33 and 197
    // + 7.73, rounded.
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
    auto first = std::make_unique<InstanceGuard>(name);
    ASSERT_TRUE(first->Claim());
    bool raised = false;
    first->setRaiseRequested([&raised] { raised = true; });

    InstanceGuard second(name);
    const int windowsBefore = QApplication::topLevelWidgets().size();
    EXPECT_EQ(StartProgram(second), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(services->dialogs.empty());

    // The request reaches the first guard through the event loop, so events must be processed for
    // the callback to run. The loop ends as soon as it has, or after 100 rounds of at most 20 ms,
    // about two seconds.
    for (int i = 0; i < 100 && !raised; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(raised);

    // When the first instance ends, the next start becomes the holder.
    first.reset();
    // The second guard is still alive here but does not stand in the way, since its own start was
    // turned down.
    InstanceGuard third(name);
    EXPECT_TRUE(third.Claim());
}

// The guard's lock file and socket live in the user's runtime folder, not in
// the machine's shared temporary folder where another user could take them.
TEST(InstanceGuard, LivesInTheUsersRuntimeFolder) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // By the XDG convention a runtime folder belongs to its owner alone, so the temporary one gets
    // these rights before the variable points to it.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Declared between folder and guard, so at the end the guard goes first, then the variable's
    // setting, then the folder.
    const k4::test::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(guard.Claim());
    EXPECT_EQ(QFileInfo(guard.socketPath()).absolutePath(), QDir(runtime.path()).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(guard.socketPath() + ".lock"));
    EXPECT_TRUE(QFileInfo(guard.socketPath()).exists()); // the socket
}

TEST_F(MainWindowStart, ARefusedLoginKeepsTheRedReasonOnTheSplashUntilConfirmedAndEndsTheProgram) {
    const k4::test::ScopedEnvironment password("KLARION4_APPLICATION_PASSWORD", "falsch");
    // Presses "Beenden" once the splash window waits for it, noting what it showed then.
    QStringList seen;
    QTimer user;
    // FormActivate and StartProgram do not return while the splash waits for its button, so the
    // click has to come from a timer that fires during that wait.
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&seen] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* splash = dynamic_cast<TfrmSplashScreen*>(widget);
            if (!splash || !splash->agbBeenden->isVisible())
                continue;
            seen << splash->lblStatus->text();
            EXPECT_EQ(splash->lblStatus->palette().color(QPalette::WindowText), QColor(255, 0, 0));
            EXPECT_FALSE(splash->timSplash.isActive()); // it does not close by itself
            QTest::mouseClick(splash->agbBeenden, Qt::LeftButton);
        }
    });
    user.start();

    {
        // The block ends this splash before StartProgram makes its own. The timer therefore meets
        // one at a time, and seen gets one entry from each, two in all.
        TfrmSplashScreen splash({"Auswertungsmodul für die Kommunen"});
        splash.show();
        EXPECT_FALSE(splash.FormActivate());
        EXPECT_EQ(splash.lblVersion->text(), "4.0.49.1");
    }
    InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    EXPECT_EQ(StartProgram(guard), nullptr);
    EXPECT_EQ(seen, QStringList(2, "Datenbankfehler: Anmeldung fehlgeschlagen!"));
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_TRUE(services->messageBoxes.empty());
}
