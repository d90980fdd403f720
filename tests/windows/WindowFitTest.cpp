// Every window and dialog of the three programs, opened on the demo database
// with the platform's own font: no label, button, check box, list, date or
// number field or tab may be narrower than it asks to be.

#include "WindowFit.h"

#include "core/CoreWindowRegistration.h"
#include "core/uFormDialog.h"
#include "core/uFormSplashScreen.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "dbupdate/uFormUpdate.h"
#include "exchange/ExchangeModule.h"
#include "exchange/import/uFormImport.h"
#include "legacyexport/uMain.h"
#include "maintenance/uFormWartungen.h"
#include "plants/uFormAnlagen.h"
#include "plants/uFormFKSDialog.h"
#include "platform/report/PreviewWindow.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace k4;
using core::ChildWindow;

namespace {

// The size of the desktop the screenshots show.
constexpr QSize kDesktop(1280, 800);

// Writes a picture of the window into the folder named by
// KLARION4_SCREENSHOT_DIR, when it is set.
void screenshot(QWidget* window, const QString& name) {
    // Without the variable the tests run the same checks and write no files.
    const QString folder = qEnvironmentVariable("KLARION4_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

// Compared with an empty string, the joined list makes a failing test print every misfit at once
// instead of just a count.
std::string lines(const QStringList& misfits) {
    return misfits.join(QLatin1Char('\n')).toStdString();
}

// Gives each test its own demo database and scripted services. The main program starts only in
// tests that call startMainProgram(), so main may be null. Members are destroyed in reverse order,
// which keeps the database files until the services and the window are gone.
class WindowFit : public ::testing::Test {
protected:
    void startMainProgram() {
        // Must come before DatabaseConnectParams() below, so that the program's own connection
        // functions find this test's database.
        database.activate();
        main = std::make_unique<core::TfrmMain>();
        core::RegisterCoreWindows(*main);
        plants::RegisterPlantWindows(*main);
        maintenance::RegisterMaintenanceWindows(*main);
        exchange::RegisterExchangeModule(*main);
        // Sized before it is shown, so the layout is measured at the desktop size of the
        // screenshots.
        main->resize(kDesktop);
        main->show();
        core::dbMain().connect(core::DatabaseConnectParams());
        test::settleLayouts();
    }
    void TearDown() override {
        // The main window goes first, while the connection is still open. Objects released with
        // deleteLater() would otherwise wait for an event loop that no longer runs, so their
        // deletion is forced before the disconnect. Resetting a null pointer is harmless for tests
        // without a main program.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core::dbMain().disconnect();
    }

    QWidget* open(ChildWindow kind) {
        QWidget* window = main->OpenChildWindow(kind);
        test::settleLayouts();
        EXPECT_NE(window, nullptr);
        return window;
    }

    test::TestDatabase database{test::TestDatabase::Content::Demo};
    test::ScopedScriptedServices services;
    std::unique_ptr<core::TfrmMain> main;
};

TEST_F(WindowFit, TheMainProgramsChildWindowsShowTheirTextsWhole) {
    startMainProgram();
    EXPECT_EQ(lines(test::misfitsOf(main.get(), QStringLiteral("Hauptfenster"))), "");

    // The maintenance window is not in this table because it needs a selected record first; it has
    // its own test.
    const struct {
        ChildWindow kind;
        const char* name;
    } windows[] = {
        {ChildWindow::Anlagen, "Anlagen"},
        {ChildWindow::Suche, "Suche"},
        {ChildWindow::Auswertung, "Auswertung"},
        {ChildWindow::Einstellungen, "Einstellungen"},
        {ChildWindow::Datensperrung, "Datensperrung"},
        {ChildWindow::About, "Über"},
    };
    for (const auto& window : windows) {
        // Queued before the window opens, since the question comes during opening and an empty
        // queue would fail the test.
        if (window.kind == ChildWindow::Datensperrung)
            services->dialogAnswers.push_back(sys::kDialogFirst); // its warning on opening
        QWidget* shown = open(window.kind);
        // Stops the test here, as misfitsOf() would dereference a null window.
        ASSERT_NE(shown, nullptr) << window.name;
        EXPECT_EQ(lines(test::misfitsOf(shown, QString::fromUtf8(window.name))), "");
        if (window.kind == ChildWindow::Suche)
            screenshot(main.get(), QStringLiteral("suche"));
        // The Anlagen window stays open behind the ones that follow; each of the others is closed
        // before the next one opens.
        if (window.kind != ChildWindow::Anlagen)
            shown->close();
    }
}

TEST_F(WindowFit, TheMaintenanceWindowShowsItsTextsWholeAndCountsAsShowing) {
    startMainProgram();
    // Set before the window opens, so that it has a record to show. The lowest id is read from the
    // data rather than fixed here. The temporary administrator connection lives until the end of
    // this statement.
    main->SelectedWrtID =
        test::valueOf(*database.connectAdmin(), QStringLiteral("SELECT MIN(\"WrtID\") FROM \"tblwrt\""));
    QWidget* window = open(ChildWindow::Wartungen);
    ASSERT_NE(window, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    // Puts the frame at the top left corner of its area, so the check for being on screen does not
    // depend on where the window was first placed.
    frame->move(0, 0);
    // Every page, also those not shown yet, is checked.
    static_cast<maintenance::TfrmWartungen*>(window)->buildAllPages();
    // The pages just built still have layout requests pending, and the screenshot is taken before
    // misfitsOf() would settle them.
    test::settleLayouts();
    screenshot(main.get(), QStringLiteral("wartungen"));
    EXPECT_EQ(lines(test::misfitsOf(window, QStringLiteral("Wartungen"))), "");
    // What assistive technology is told about the open window: shown and on screen.
    const QAccessible::State state = QAccessible::queryAccessibleInterface(window)->state();
    EXPECT_FALSE(state.invisible);
    EXPECT_FALSE(state.offscreen);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowFit, TheImportWindowShowsItsInstructionsWholeInEveryState) {
    startMainProgram();
    // QPointer turns null if the window is deleted elsewhere, so it never dangles.
    QPointer<exchange::TfrmImport> window = new exchange::TfrmImport(*main);
    window->show();
    test::settleLayouts();
    EXPECT_EQ(lines(test::misfitsOf(window, QStringLiteral("Import"))), "");
    for (int state : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10}) {
        window->SetInfo(state);
        test::settleLayouts();
        // misfitsOf() measures labels, buttons, lists and spin boxes but no text edits, so the
        // instructions need this check. A scroll bar maximum of 0 means the whole text fits into
        // the view; a larger value is the distance it would have to scroll.
        EXPECT_EQ(window->redInfo->verticalScrollBar()->maximum(), 0) << "state " << state;
    }
    // Back to state 0, so the picture does not show the last state of the loop.
    window->SetInfo(0);
    test::settleLayouts();
    screenshot(window, QStringLiteral("import"));
    window->close();
}

TEST_F(WindowFit, TheMainProgramsDialogsShowTheirTextsWhole) {
    startMainProgram();
    {
        // The dialog is built directly and not through the services, so no answer has to be
        // queued. Using show() instead of exec() keeps it from blocking the test. Each block
        // destroys its window before the next one opens.
        sys::DialogRequest request;
        request.caption = QStringLiteral("Anlage erstellen");
        request.text = QStringLiteral("Möchten Sie eine Anlage selbst anlegen?");
        request.buttons[0] = {true, QStringLiteral("&Ja"),
                              QStringLiteral("Eine erste Anlage selbst erstellen")};
        request.buttons[1] = {true, QStringLiteral("&Nein"), QStringLiteral("Keine Anlage selbst erstellen")};
        request.buttons[2] = {true, QStringLiteral("&Abbrechen"), QStringLiteral("Abbrechen")};
        core::TfrmDialog dialog(request, main.get());
        dialog.show();
        EXPECT_EQ(lines(test::misfitsOf(&dialog, QStringLiteral("Meldung"))), "");
    }
    {
        plants::TfrmFKSDialog dialog(1, {QStringLiteral("1,5"), QStringLiteral("2"), QString(), QString()},
                                     main.get());
        dialog.show();
        EXPECT_EQ(lines(test::misfitsOf(&dialog, QStringLiteral("Neue Abfuhr"))), "");
    }
    {
        core::TfrmSplashScreen splash({QStringLiteral("Auswertungsmodul für die Kommunen"),
                                       QStringLiteral("-  Bundesdeutsche Version  -")});
        splash.show();
        EXPECT_EQ(lines(test::misfitsOf(&splash, QStringLiteral("Startbild"))), "");
    }
    {
        report::PreviewOptions options;
        // The preview opens with an empty first argument and default options: the check is about
        // the window's own controls, not about report pages.
        report::PreviewWindow preview({}, options, nullptr);
        preview.show();
        EXPECT_EQ(lines(test::misfitsOf(&preview, QStringLiteral("Vorschau"))), "");
    }
}

TEST_F(WindowFit, TheUpdateToolShowsItsTextsWhole) {
    database.activate();
    dbupdate::TfrmUpdate window;
    window.show();
    // Called directly after show(), so the texts are measured in the state that activation leaves.
    window.FormActivate();
    EXPECT_EQ(lines(test::misfitsOf(&window, QStringLiteral("Datenbank-Update"))), "");
}

// Needs neither the main program nor activate(). A single call is enough for the steps, because
// misfitsOf() turns the pages of a stack itself and then returns to the one shown before.
TEST_F(WindowFit, TheLegacyExportWizardShowsItsTextsWholeOnEveryStep) {
    legacyexport::TfrmMain wizard;
    wizard.show();
    EXPECT_EQ(lines(test::misfitsOf(&wizard, QStringLiteral("Export-Assistent"))), "");
}

} // namespace
