// The plant window's record lock with several workstations on one database:
// the lock is taken before the plant is read, confirmed by every save, kept
// until the window really closes, and one window per program holds it.

#include "PlantFixture.h"
#include "PlantWindowFixture.h"

#include "plants/uFormAnlagen.h"

#include "core/RecordLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/ui/MdiChild.h"
#include "platform/ui/TerminationSignals.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::core;
using namespace k4::plants;

namespace {

// Workstation A is this program: address 192.0.2.10, user "anna".
const QString kHolderA = "192.0.2.10 anna";

class PlantWindowLocksTest : public PlantWindowFixture {
protected:
    void SetUp() override {
        PlantWindowFixture::SetUp();
        services->user = "anna";
    }
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(window->control(name)); }
    int customerOf(int anlId) {
        return valueOf(*admin, "SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    }
    QString lockRow(int customer) {
        return valueOf(*admin,
                       "SELECT \"IPAdresse\" || '/' || \"LockAn\" FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                       {customer});
    }
    QString column(const char* name, int anlId) {
        return valueOf(*admin, QStringLiteral("SELECT \"%1\" FROM \"tblanl\" WHERE \"AnlID\" = ?").arg(name),
                       {anlId});
    }
};

// Another workstation saves the plant between this one's reading and its
// taking of the lock: the window shows that save and does not write over it.
TEST_F(PlantWindowLocksTest, ASaveElsewhereJustBeforeTheTakeIsShownAndNotOverwritten) {
    const int plant = firstPlant(*admin);
    services->whenAddressAsked = [&] {
        run(*admin, "UPDATE \"tblanl\" SET \"Strasse\" = 'Von B gespeichert' WHERE \"AnlID\" = ?", {plant});
    };
    open(plant);
    ASSERT_FALSE(services->whenAddressAsked);
    EXPECT_EQ(edit("edtStrasse")->text(), "Von B gespeichert");
    EXPECT_EQ(lockRow(customerOf(plant)), kHolderA + "/1");

    edit("edtOrt")->setText("Von A");
    window->agbSpeichern->click();
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_EQ(column("Strasse", plant), "Von B gespeichert");
    EXPECT_EQ(column("Ort", plant), "Von A");
}

// The data-lock window clears A's live lock and B (another user on the same
// address) takes it and saves: A's save fails with the lost-lock message,
// changes nothing, and A's closing leaves B's lock alone.
TEST_F(PlantWindowLocksTest, ALockTakenAwayMakesTheSaveFailAndLeavesTheNewHolderAlone) {
    const int plant = firstPlant(*admin);
    const int customer = customerOf(plant);
    open(plant);
    ASSERT_EQ(lockRow(customer), kHolderA + "/1");
    edit("edtStrasse")->setText("Von A");

    ClearCustomerLock(customer);
    services->user = "bernd";
    ASSERT_TRUE(TakeCustomerLock(customer, LockKind::Plant));
    run(*admin, "UPDATE \"tblanl\" SET \"Strasse\" = 'Von B' WHERE \"AnlID\" = ?", {plant});
    services->user = "anna";
    const QMap<QString, QString> before = dumpPlant(*admin, plant);

    services->dialogAnswers = {1, 1};
    window->agbSpeichern->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith(LockLostTitle()));
    EXPECT_EQ(services->dialogs[0].text, LockLostText());
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, plant));
    EXPECT_EQ(lockRow(customer), "192.0.2.10 bernd/1");
    EXPECT_EQ(edit("edtStrasse")->text(), "Von A");
    EXPECT_TRUE(window->AnlagenReadOnly);

    // The main window's save writes nothing either; closing frees nothing of B's.
    main->mdiMain->setActiveSubWindow(window);
    main->menuItem("Speichern1")->trigger();
    EXPECT_TRUE(window->close());
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, plant));
    EXPECT_EQ(lockRow(customer), "192.0.2.10 bernd/1");
}

// A window that refuses the main window's close.
class RefusingWindow : public ui::MdiChild {
public:
    explicit RefusingWindow(ui::MdiChildHost& host)
        : ui::MdiChild(host, ui::MdiChildOptions{.caption = QStringLiteral("Ungespeichert")}) {}

protected:
    bool FormCloseQuery() override { return false; }
};

TEST_F(PlantWindowLocksTest, TheLockStaysWhileAnotherWindowKeepsTheProgramOpen) {
    const int plant = firstPlant(*admin);
    const int customer = customerOf(plant);
    open(plant);
    auto* refusing = new RefusingWindow(*main);
    main->mdiMain->addSubWindow(refusing);
    refusing->show();

    edit("edtStrasse")->setText("Vor dem Beenden");
    EXPECT_FALSE(main->close());
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(column("Strasse", plant), "Vor dem Beenden");
    EXPECT_EQ(lockRow(customer), kHolderA + "/1");
    EXPECT_FALSE(window->AnlagenReadOnly);
    edit("edtOrt")->setText("Noch gesperrt");
    window->agbSpeichern->click();
    EXPECT_EQ(column("Ort", plant), "Noch gesperrt");
    EXPECT_TRUE(services->dialogs.empty());

    // A window destroyed without closing frees its lock all the same.
    delete window.data();
    EXPECT_EQ(lockRow(customer), "-/0");
    delete refusing;
}

// The window lets events through while it is built: a second "Anlagen" then
// builds no second window.
TEST_F(PlantWindowLocksTest, ASecondRequestWhileTheWindowIsBuiltGivesOneWindow) {
    // Asks for the window again as soon as one exists that is not yet in the main window.
    bool requestedWhileBuilt = false;
    QTimer request;
    QObject::connect(&request, &QTimer::timeout, [&] {
        const QWidgetList widgets = QApplication::allWidgets();
        const bool building = std::any_of(widgets.begin(), widgets.end(), [](QWidget* widget) {
            return dynamic_cast<TfrmAnlagen*>(widget) != nullptr;
        });
        if (!building || !main->mdiMain->subWindowList().isEmpty())
            return;
        request.stop();
        requestedWhileBuilt = true;
        main->menuItem("Anlagen1")->trigger();
    });
    request.start(0);
    open();
    ASSERT_TRUE(requestedWhileBuilt);
    EXPECT_EQ(main->mdiMain->subWindowList().size(), 1);
    EXPECT_EQ(main->mdiMain->activeSubWindow(), window.data());
    const int customer = customerOf(window->aedAnlagenID->text().toInt());
    EXPECT_EQ(lockRow(customer), kHolderA + "/1");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(lockRow(customer), "-/0");
}

// The database goes away (here: the attachment ends and no reconnect
// succeeds): saving says so, and closing lets the user drop the edits.
TEST_F(PlantWindowLocksTest, WithoutTheDatabaseClosingAsksWhetherToDropTheEdits) {
    const int plant = firstPlant(*admin);
    open(plant);
    const QString street = column("Strasse", plant);
    edit("edtStrasse")->setText("Nicht mehr gespeichert");
    dbMain().setReconnecting(false);
    const QString attachment = valueOf(dbMain(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    ASSERT_TRUE(
        admin->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {attachment.toLongLong()}));

    services->dialogAnswers = {1, 1, 7, 1, 1};
    window->agbSpeichern->click();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->close());
    const QStringList captions = services->dialogCaptions();
    ASSERT_EQ(captions.size(), 5);
    for (int i : {0, 1, 3})
        EXPECT_TRUE(captions[i].endsWith("Anlage nicht gespeichert")) << i;
    EXPECT_TRUE(captions[2].endsWith(QString::fromUtf8("Ohne Speichern schließen?")));
    EXPECT_TRUE(services->dialogs[2].text.contains(
        QString::fromUtf8("Änderungen an dieser Anlage gehen dabei verloren")));
    dbMain().setReconnecting(true);
    EXPECT_EQ(column("Strasse", plant), street);
}

// SIGHUP ends the program as SIGTERM does: the windows close in order, the
// plant is saved and its lock is free.
TEST_F(PlantWindowLocksTest, SighupClosesThePlantWindowAndFreesItsLock) {
    ui::TerminationSignals termination;
    QObject::connect(&termination, &ui::TerminationSignals::received, &termination,
                     &ui::TerminationSignals::endProgram);
    const int plant = firstPlant(*admin);
    const int customer = customerOf(plant);
    open(plant);
    edit("edtStrasse")->setText("Beim Auflegen gespeichert");
    ASSERT_EQ(lockRow(customer), kHolderA + "/1");

    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    QTimer::singleShot(50, [] { std::raise(SIGHUP); });
    EXPECT_EQ(QApplication::exec(), 0);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(column("Strasse", plant), "Beim Auflegen gespeichert");
    EXPECT_EQ(lockRow(customer), "-/0");
}

} // namespace
