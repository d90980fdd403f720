/*
 * Checks the question dialog in two ways. RealDialog installs services that run the actual dialog,
 * and an action scheduled beforehand clicks or types in it while ShowDialog is blocking; the value
 * ShowDialog returns is then compared with the button used. The test on plain scripted services
 * shows no window and looks at the request handed over. Results are 1, 7 and 2 for the first,
 * second and third button.
 */
#include "core/uFormDialog.h"
#include "core/uMisc.h"

#include "support/ScriptedServices.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace k4::core;

namespace {

// Runs an action on the dialog as soon as it is shown modally.
void whenDialogShows(std::function<void(TfrmDialog&)> action) {
    // Must be called before ShowDialog. The timer fires in the event loop that the modal dialog
    // runs, when there is an active modal widget to find. The action is captured by copy because
    // this function has returned by then.
    QTimer::singleShot(0, [action] {
        auto* dialog = dynamic_cast<TfrmDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

// The real dialog behind ShowDialog, as the program runs it; the rest of the
// outside world stays scripted.
class DialogOnScreen : public k4::test::ScriptedServices {
public:
    int showDialog(const k4::sys::DialogRequest& request) override { return RunDialog(request); }
};

class RealDialog : public ::testing::Test {
protected:
    RealDialog() {
        auto installed = std::make_unique<DialogOnScreen>();
        // Ownership moves to installServices in the next line, so the raw pointer is kept for the
        // tests. It is valid until the destructor puts the previous services back.
        services = installed.get();
        m_previous = k4::sys::installServices(std::move(installed));
    }
    ~RealDialog() override { k4::sys::installServices(std::move(m_previous)); }

    DialogOnScreen* services;

private:
    std::unique_ptr<k4::sys::SystemServices> m_previous;
};

// Passed as the only button; the other two then keep their defaults and stay hidden.
const k4::sys::DialogButton kOk{true, "&Ok", "Okay"};

} // namespace

TEST_F(RealDialog, ReturnsTheResultOfTheClickedButton) {
    struct Case {
        QPushButton* TfrmDialog::*button;
        int result;
    };
    const Case cases[] = {{&TfrmDialog::agbJa, 1}, {&TfrmDialog::agbNein, 7}, {&TfrmDialog::agbAbbrechen, 2}};
    for (const Case& c : cases) {
        // Capturing the case by reference is fine here: ShowDialog below does not return before
        // the action has run.
        whenDialogShows([&c](TfrmDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Klarion 4.0  |  Anlage erstellen");
            EXPECT_EQ(dialog.lblQuestion->text(),
                      QString::fromUtf8("Möchten Sie eine Anlage selbst anlegen?"));
            EXPECT_EQ(dialog.agbJa->text(), "&Ja");
            EXPECT_EQ(dialog.agbNein->toolTip(), "Keine Anlage selbst erstellen");
            EXPECT_TRUE(dialog.agbAbbrechen->isVisible());
            // The first button has the focus on opening, which the Enter test relies on.
            EXPECT_EQ(dialog.focusWidget(), dialog.agbJa);
            QTest::mouseClick(dialog.*c.button, Qt::LeftButton);
        });
        EXPECT_EQ(ShowDialog("Anlage erstellen", QString::fromUtf8("Möchten Sie eine Anlage selbst anlegen?"),
                             {true, "&Ja", "Eine erste Anlage selbst erstellen"},
                             {true, "&Nein", "Keine Anlage selbst erstellen"},
                             {true, "&Abbrechen", "Abbrechen"}),
                  c.result);
    }
}

TEST_F(RealDialog, ShowsOnlyTheAskedButtonsAndClosingWithoutOneGivesTwo) {
    whenDialogShows([](TfrmDialog& dialog) {
        EXPECT_TRUE(dialog.agbJa->isVisible());
        EXPECT_FALSE(dialog.agbNein->isVisible());
        EXPECT_FALSE(dialog.agbAbbrechen->isVisible());
        QTest::mouseClick(dialog.agbJa, Qt::LeftButton);
    });
    EXPECT_EQ(ShowDialog("Daten gespeichert", "Anlagendaten gespeichert.", kOk), 1);

    // Escape uses no button, yet gives the same 2 as the third button, even though that one is not
    // shown here.
    whenDialogShows([](TfrmDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(ShowDialog("Daten gespeichert", "Anlagendaten gespeichert.", kOk), 2);
}

TEST_F(RealDialog, EnterPressesTheFocusedButtonAndAtTheStartTheFirst) {
    struct Case {
        Qt::Key key;
        QPushButton* TfrmDialog::*focus; // nullptr: as the dialog opens
        int result;
    };
    const Case cases[] = {{Qt::Key_Return, nullptr, 1},
                          {Qt::Key_Enter, nullptr, 1},
                          {Qt::Key_Return, &TfrmDialog::agbNein, 7},
                          {Qt::Key_Enter, &TfrmDialog::agbAbbrechen, 2}};
    for (const Case& c : cases) {
        whenDialogShows([&c](TfrmDialog& dialog) {
            if (c.focus)
                (dialog.*c.focus)->setFocus();
            QTest::keyClick(dialog.focusWidget(), c.key);
            // Without this a key press that has no effect would leave the modal loop running and
            // the test hanging. The -1 matches no expected result, so the case fails instead.
            if (dialog.isVisible())
                dialog.done(-1); // Enter answered nothing
        });
        EXPECT_EQ(ShowDialog("Frage", "Text", {true, "&Ja", "Ja"}, {true, "&Nein", "Nein"},
                             {true, "&Abbrechen", "Abbrechen"}),
                  c.result);
    }
}

TEST(ShowDialog, HandsCaptionTextAndButtonsToTheServices) {
    k4::test::ScopedScriptedServices services;
    services->dialogAnswers = {7};
    EXPECT_EQ(ShowDialog("Datenbank veraltet", "Text", {true, "&DB-Update", "a"}, {true, "&Beenden", "b"}),
              7);
    ASSERT_EQ(services->dialogs.size(), 1u);
    // The reference is used only before the next ShowDialog call, which adds to the same list and
    // may move its elements.
    const k4::sys::DialogRequest& request = services->dialogs[0];
    EXPECT_EQ(request.caption, "Klarion 4.0  |  Datenbank veraltet");
    EXPECT_EQ(request.buttons[1].caption, "&Beenden");
    EXPECT_FALSE(request.buttons[2].visible);

    // The prefix outlives this test, so the last line sets it back for the tests that expect the
    // usual caption.
    SetDialogCaptionPrefix("Klarion 4.0 Datenbank-Update  |  ");
    services->dialogAnswers = {1};
    ShowDialog("Hinweis", "Text", kOk);
    EXPECT_EQ(services->dialogs.back().caption, "Klarion 4.0 Datenbank-Update  |  Hinweis");
    SetDialogCaptionPrefix("Klarion 4.0  |  ");
}

TEST_F(RealDialog, TheHelpButtonOpensTheManualThroughTheShell) {
    whenDialogShows([](TfrmDialog& dialog) {
        QTest::mouseClick(dialog.agbHilfe, Qt::LeftButton);
        // Asking for help must not answer the question; the dialog stays open until the second
        // click closes it with 7.
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.agbNein, Qt::LeftButton);
    });
    EXPECT_EQ(ShowDialog("Frage", "Text", kOk, {true, "&Nein", "Nein"}), 7);
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_TRUE(services->shellOpened[0].endsWith("/daten/help/Klarion4.0_Benutzerhandbuch.htm"));
}
