// Saves of the plant window that cannot go through: the user hears why, the
// edits stay in the window and nothing is written half.

#include "PlantFixture.h"
#include "PlantWindowFixture.h"

#include "plants/uFormAnlagen.h"

#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/PlantCreation.h"
#include "store/PlantStore.h"

#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::core;
using namespace k4::plants;

namespace {

class PlantWindowSaveFailuresTest : public PlantWindowFixture {
protected:
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(window->control(name)); }
    int shownPlant() const { return window->aedAnlagenID->text().toInt(); }
    QString street(int anlId) {
        return valueOf(*admin, "SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anlId});
    }
    // Ends the shared connection's attachment; the next use connects again
    // and sees the rights as they are now.
    void reconnect() {
        const QString attachment = valueOf(dbMain(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        ASSERT_TRUE(admin->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?",
                                   {attachment.toLongLong()}));
    }
};

// The permit-number check cannot read the database: every way of saving says
// so and keeps the edits, closing is refused and a change of plant stops with
// the chooser on the plant shown.
TEST_F(PlantWindowSaveFailuresTest, ADatabaseErrorInTheSaveCheckIsToldWhereverTheSaveStarts) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    const QMap<QString, QString> before = dumpPlant(*admin, first);
    edit("edtStrasse")->setText("Nicht geprüft");
    run(*admin, "REVOKE SELECT ON \"tblanl_erlaubnis\" FROM USER APPLICATION");
    reconnect();

    services->dialogAnswers = {1, 1, 1, 1};
    form.agbSpeichern->click();
    main->mdiMain->setActiveSubWindow(window);
    main->menuItem("Speichern1")->trigger();
    EXPECT_FALSE(form.close());
    form.agbNextAnlage->click();
    ASSERT_EQ(services->dialogs.size(), 4u);
    for (const sys::DialogRequest& dialog : services->dialogs) {
        EXPECT_TRUE(dialog.caption.endsWith("Anlage nicht gespeichert"));
        EXPECT_TRUE(
            dialog.text.startsWith(QString::fromUtf8("Die Erlaubnisnummer konnte nicht geprüft werden")))
            << dialog.text.toStdString();
    }
    EXPECT_EQ(shownPlant(), first);
    EXPECT_EQ(form.cmbAuswahl->currentId().toInt(), first);
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 0);
    EXPECT_EQ(edit("edtStrasse")->text(), "Nicht geprüft");
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, first));

    run(*admin, "GRANT SELECT ON \"tblanl_erlaubnis\" TO USER APPLICATION");
    reconnect();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(street(first), "Nicht geprüft");
}

// Another workstation deleted the plant: the save says so, creates nothing
// again and keeps the window; closing offers to drop the edits.
TEST_F(PlantWindowSaveFailuresTest, APlantDeletedElsewhereIsNotSavedAndTheWindowStays) {
    TfrmAnlagen& form = open();
    const int plant = shownPlant();
    {
        db::Transaction transaction(*admin);
        store::PlantCreation::remove(transaction, plant);
        transaction.commit();
    }
    edit("edtStrasse")->setText("Gelöscht");
    services->dialogAnswers = {1, 1, 7};
    form.agbSpeichern->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Anlage nicht gespeichert"));
    EXPECT_EQ(services->dialogs[0].text, store::PlantGoneError().message());
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {plant}), "0");
    EXPECT_EQ(edit("edtStrasse")->text(), "Gelöscht");
    EXPECT_FALSE(window.isNull());

    EXPECT_FALSE(form.close());
    EXPECT_TRUE(services->dialogs.back().caption.endsWith(QString::fromUtf8("Ohne Speichern schließen?")));
    services->dialogAnswers = {1, 1};
    EXPECT_TRUE(form.close());
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl\" WHERE \"AnlID\" = ?", {plant}), "0");
}

// Text the database's character set cannot hold is refused before anything is
// written, naming the field and showing it.
TEST_F(PlantWindowSaveFailuresTest, TextTheDatabaseCannotHoldIsRefusedNamingTheField) {
    struct Case {
        const char* control;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"edtOrt", "Yıldız", "Das Zeichen 'ı' im Feld \"Standort\" kann nicht gespeichert werden."},
        {"edtVK3Hersteller", "Łukasz GmbH",
         "Das Zeichen 'Ł' im Feld \"Hersteller (3. VK)\" kann nicht gespeichert werden."},
    };
    TfrmAnlagen& form = open();
    const int plant = shownPlant();
    const QMap<QString, QString> before = dumpPlant(*admin, plant);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        services->dialogs.clear();
        auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(c.control));
        ASSERT_NE(field, nullptr);
        const QString stored = field->text();
        field->setText(QString::fromUtf8(c.text));
        services->dialogAnswers = {1};
        form.agbSpeichern->click();
        ASSERT_EQ(services->dialogs.size(), 1u);
        EXPECT_TRUE(services->dialogs[0].caption.endsWith("Anlage nicht gespeichert"));
        EXPECT_EQ(services->dialogs[0].text, QString::fromUtf8(c.message));
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        EXPECT_SAME_ROWS(before, dumpPlant(*admin, plant));
        field->setText(stored);
    }
    form.agbSpeichern->click();
    EXPECT_EQ(services->dialogs.size(), 1u);
}

// The plant window goes while its removal dialog is open (the program ends):
// the dialog goes with it, once, and nothing uses the window afterwards.
TEST_F(PlantWindowSaveFailuresTest, TheWindowGoingWhileTheRemovalDialogIsOpenTakesTheDialogWithIt) {
    TfrmAnlagen& form = open();
    const int customer =
        valueOf(*admin, "SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {shownPlant()}).toInt();
    services->dialogAnswers = {7}; // do not save the plant first
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        dialogShown = QApplication::activeModalWidget() != nullptr;
        delete window.data();
    });
    form.findChild<QPushButton*>("agbVK1FNeu")->click();
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(valueOf(*admin, "SELECT \"IPAdresse\" FROM \"tblkunden\" WHERE \"KundenID\" = ?", {customer}),
              "-");
}

} // namespace
