/*
 * Checks the about window and the system report, which present much the same facts about program,
 * database and workstation. The window is opened through the main window's menu, as a user would
 * do it, and its labels are read by name; the report is built in a TReports runner and its items
 * are read from the finished pages. Scripted services supply the address and the message box
 * answers, while values that depend on the machine are checked by their ending only.
 */
#include "core/uFormAbout.h"
#include "core/CoreWindowRegistration.h"
#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/sys/ProgramFolder.h"

#include "support/ReportItems.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include "CoreWindowTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

class AboutWindow : public CoreWindowTest {
protected:
    // The cast gives null when no about window is registered or the window found has another type.
    // The QPointer also turns null once the window is deleted.
    QPointer<TfrmAbout> open() {
        main->menuItem("berRavek1")->trigger();
        return dynamic_cast<TfrmAbout*>(main->FindChildWindow(ChildWindow::About));
    }

    static QStringList itemTexts(TReports& runner, const QString& name) {
        // The call is qualified because the plain name would find this method itself and not the
        // helper in k4::test.
        return k4::test::itemTexts(*runner.Report, name);
    }
};

} // namespace

TEST_F(AboutWindow, ShowsProgramDatabaseAndWorkstation) {
    QPointer<TfrmAbout> window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Klarion 4.0  |  Über Klarion 4.0");
    EXPECT_EQ(window->widget()->size(), QSize(517, 453));
    const auto value = [&](const char* name) { return window->valueLabel(name)->text(); };
    EXPECT_EQ(value("lblVersion"), FileVersionText());
    EXPECT_EQ(value("lblDate"), FileVersionComment());
    EXPECT_EQ(value("lblDBVersion"), "Klarion4 1.19");
    EXPECT_EQ(value("lblDBDate"), "14.07.2010");
    EXPECT_EQ(value("lblSicherungshinweis"), "14.01.2008");
    EXPECT_EQ(value("lblServerIP"), database.server());
    EXPECT_EQ(value("lblServerPort"), database.port());
    // The text depends on the server in use, so the test asks only that the query did not end in
    // an error text.
    EXPECT_FALSE(value("lblFirebirdVersion").startsWith("Datenbankfehler"));
    EXPECT_TRUE(value("lblHertz").endsWith(" MegaHertz"));
    EXPECT_TRUE(value("lblFreeRAM").endsWith(" MiB (MebiByte)"));
    EXPECT_EQ(value("lblTCPIP"), "ist installiert");
    EXPECT_EQ(value("lblHostname"), "arbeitsplatz-1");
    EXPECT_EQ(value("lblIPAdresse"), "192.0.2.10");
    EXPECT_TRUE(value("lblScreenDimensions").contains(" x "));
    EXPECT_TRUE(value("lblPPI").endsWith(" PPI"));

    window->lblMervo->linkActivated("#");
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_TRUE(services->shellOpened[0].startsWith("https://"));
    window->close();
}

TEST_F(AboutWindow, UnknownWorkstationAddressEndsTheFillingWithAMessage) {
    services->address = "";
    // The answer is queued before the window opens, since the message appears while the labels are
    // being filled.
    services->messageBoxAnswers.push_back(0x400);
    QPointer<TfrmAbout> window = open();
    // Shows the order of filling: the database values are already there when the address turns out
    // to be missing, while the workstation labels from lblTCPIP on keep their placeholder "XX".
    EXPECT_EQ(window->valueLabel("lblSicherungshinweis")->text(), "14.01.2008");
    for (const char* name : {"lblTCPIP", "lblHostname", "lblIPAdresse", "lblScreenDimensions", "lblPPI"})
        EXPECT_EQ(window->valueLabel(name)->text(), "XX") << name;
    EXPECT_EQ(services->messageBoxes.size(), 1u);
    window->close();
}

TEST_F(AboutWindow, SystemReportsOfBothOriginsPrintTheOneRecord) {
    struct Case {
        SystemReportOrigin origin;
        const char* footer;
    };
    // Both origins print the same values and differ in the product name of the footer, which is
    // followed directly by the version text.
    for (const Case& c : {Case{SystemReportOrigin::AboutWindow, "Erstellt mit Ravek Version "},
                          Case{SystemReportOrigin::MainMenu, "Erstellt mit Klarion Version "}}) {
        SCOPED_TRACE(c.footer);
        TReports runner;
        ASSERT_EQ(PrepareSystemReport(runner, c.origin), 1)
            << runner.Report->errors().join('\n').toStdString();
        EXPECT_EQ(runner.Report->pages().size(), 1u);
        // Comparing with a list of one entry also proves that the item was printed exactly once.
        EXPECT_EQ(itemTexts(runner, "memFooter"), QStringList({c.footer + FileVersionText()}));
        EXPECT_EQ(itemTexts(runner, "memVersion"), QStringList({FileVersionText()}));
        EXPECT_EQ(itemTexts(runner, "memTCPIP"), QStringList({"ist installiert"}));
        EXPECT_EQ(itemTexts(runner, "memHostname"), QStringList({"arbeitsplatz-1"}));
        EXPECT_EQ(itemTexts(runner, "memIPAdresse"), QStringList({"192.0.2.10"}));
        // value(0) gives an empty text for an empty list, so a missing item fails the check
        // instead of reading past the end.
        EXPECT_TRUE(itemTexts(runner, "memHertz").value(0).endsWith(" MegaHertz"));
        EXPECT_EQ(runner.DatabaseName, DatabaseConnectString());
        const auto* logo = runner.Report->pages()[0].findItem("picLogo");
        ASSERT_NE(logo, nullptr);
        EXPECT_FALSE(logo->image.isNull());
    }
}

TEST_F(AboutWindow, SystemReportWithoutAddressShowsTheMessageAndNoReport) {
    // Without a network interface the report leaves the address out and would
    // show its preview instead.
    if (!TcpIpInstalled())
        GTEST_SKIP() << "no network interface on this machine";
    services->address = "";
    services->messageBoxAnswers.push_back(0x400);
    PrintSystemReport(SystemReportOrigin::MainMenu);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.contains("IP address"));
}

TEST_F(AboutWindow, ALogoThatCannotBeOpenedEndsTheSystemReportWithAMessage) {
    const QString images = k4::sys::programPath("daten/img");
    // Removing the path deletes the link and leaves its target alone. It has to go first: mkpath
    // is content with an existing folder, and the logo would still be found through the link. The
    // new folder is empty, so opening the logo fails.
    QFile::remove(images); // the test folder's link to the shared images
    ASSERT_TRUE(QDir().mkpath(images));
    services->messageBoxAnswers.push_back(0x400);
    TReports runner;
    EXPECT_EQ(PrepareSystemReport(runner, SystemReportOrigin::MainMenu), 0);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text, "Die Logo-Datei \"" + images +
                                                  "/logo.jpeg\" kann nicht geöffnet werden. Der Bericht wird "
                                                  "nicht erstellt.");
    EXPECT_TRUE(runner.Report->pages().empty());
}
