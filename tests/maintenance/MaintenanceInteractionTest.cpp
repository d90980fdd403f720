/*
 * These tests work the maintenance window as a user does, with clicks, keys and list choices, and
 * compare what it shows with what the database holds afterwards. The fixture first gives one plant
 * three rated maintenances with known dates and sets the lock holder, and each test then opens the
 * window on one of them with every page built. Answers to dialogs are queued before the action
 * that raises them, and the recorded dialogs, message boxes and opened links are checked after it.
 * Stored values are changed and read through a separate admin connection, so a check sees what was
 * really saved.
 */
#include "maintenance/ProtocolLayouts.h"
#include "maintenance/uFormWartungen.h"

#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"
#include "plants/uFormAnlagen.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include "MaintenanceWindowFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;

namespace {

// The demo plant with three maintenances, dated 01.03.2009, 15.07.2010 and
// 02.02.2008 in the order of their ids, all rated; the window on the first.
class MaintenanceInteractionTest : public test::MaintenanceWindowFixture {
protected:
    void SetUp() override {
        startMainWindow();
        db::Transaction transaction(*admin);
        const db::Dataset rows = db::select(
            transaction, QStringLiteral("SELECT w.\"WrtID\", w.\"KundenID\" FROM \"tblwrt\" w JOIN "
                                        "\"tblanl_erlaubnis\" e ON e.\"AnlID\" = w.\"AnlID\" "
                                        "WHERE e.\"ErlaubnisNr\" = 'KEH-2006-014' ORDER BY w.\"WrtID\""));
        transaction.commit();
        // The loop below fills the three places of ids and reads the three dates, so any other
        // number of rows has to stop the test here.
        ASSERT_EQ(rows.rowCount(), 3);
        // The order by date differs on purpose from the order by id: ids[1] is the newest, ids[0]
        // the middle one and ids[2] the oldest. A selector sorted by id would fail the tests.
        const char* dates[] = {"01.03.2009", "15.07.2010", "02.02.2008"};
        for (int row = 0; row < 3; ++row) {
            ids[row] = rows.field(row, 0).asInt();
            ASSERT_TRUE(admin->execute("UPDATE \"tblwrt\" SET \"Wartungstermin\" = ? WHERE \"WrtID\" = ?",
                                       {QString::fromLatin1(dates[row]), ids[row]}));
            // A rating of 0 is a valid one, so the save on switching passes without a message.
            // Tests that want the message take the rating away themselves.
            ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 0 WHERE \"WrtID\" = ?",
                                       {ids[row]}));
        }
        kundenId = rows.field(0, 1).asInt();
        setLockHolder(QStringLiteral("-"));
    }
    // The window is deleted while the connection is still there, and the global read-only flag is
    // reset so that it does not reach the next test. Deleting a null window does nothing.
    void TearDown() override {
        ReadOnlyMode = true; // the window goes without saving
        delete frmWartungen();
        ReadOnlyMode = false;
        dbMain().disconnect();
    }

    // Must run before the window is opened. With "-" as holder the tests can save, while the
    // address of another machine makes the window open read-only.
    void setLockHolder(const QString& holder) {
        ASSERT_TRUE(admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = "
                                   "0 WHERE \"KundenID\" = ?",
                                   {holder, kundenId}));
    }

    // The id has to be set before the window is opened, since it selects the maintenance to load.
    // Building every page at once lets the tests reach controls on tabs that nobody has shown.
    TfrmWartungen& open(int wrtId) {
        main->SelectedWrtID = QString::number(wrtId);
        auto* window =
            test::withEveryPage(dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen)));
        QApplication::processEvents();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    template <typename Control> Control* control(const char* name) const {
        auto* found = frmWartungen()->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList selectorDates() const {
        QStringList dates;
        // Column 2 of a selector entry holds the date as text, and column 0 the maintenance id.
        for (int entry = 0; entry < frmWartungen()->cmbAuswahl->entryCount(); ++entry)
            dates << frmWartungen()->cmbAuswahl->entryText(entry, 2);
        return dates;
    }
    // first, previous, next, last enabled.
    QString navigation() const {
        QString states;
        const TfrmWartungen& window = *frmWartungen();
        for (const QPushButton* button : {window.agbFirstWartung, window.agbPreviousWartung,
                                          window.agbNextWartung, window.agbLastWartung})
            states += button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }
    // The statement takes exactly one parameter, the key. The value comes back as text, so numbers
    // are compared as strings.
    QString stored(const char* sql, int key) { return test::valueOf(*admin, QString::fromUtf8(sql), {key}); }
    // The user's click on a tab.
    static void clickTab(ui::PageControl* pages, int index) {
        // A real mouse click on the tab bar, so the page changes the way it does for a user and
        // not through setCurrentIndex. The check afterwards catches a click that hit no tab, such
        // as a hidden one.
        QTabBar* bar = pages->findChild<QTabBar*>();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }

    int ids[3] = {};
    int kundenId = 0;
};

} // namespace

TEST_F(MaintenanceInteractionTest, TheSelectorListsNewestFirstAndTheButtonsFollowThePosition) {
    TfrmWartungen& window = open(ids[0]);
    EXPECT_EQ(selectorDates(), QStringList({"15.07.2010", "01.03.2009", "02.02.2008"}));
    // ids[0] has the middle date, so it stands at position 1 of 0 to 2 and all four buttons have
    // somewhere to go. At position 0 the first two are disabled, which navigation() gives as
    // "0011", and at position 2 the last two, "1100".
    EXPECT_EQ(window.cmbAuswahl->currentIndex(), 1);
    EXPECT_EQ(navigation(), "1111");

    window.agbFirstWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[1]);
    EXPECT_EQ(window.dtpWartungstermin->dateText(), "15.07.2010");
    EXPECT_EQ(navigation(), "0011");
    // A disabled button ignores click(), so it is enabled by hand to reach the handler and show
    // that it does not run past the start of the list.
    window.agbPreviousWartung->setEnabled(true);
    window.agbPreviousWartung->click(); // at the newest: stays there
    EXPECT_EQ(window.shownMaintenanceId(), ids[1]);

    window.agbLastWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[2]);
    EXPECT_EQ(window.dtpWartungstermin->dateText(), "02.02.2008");
    EXPECT_EQ(navigation(), "1100");
    window.agbPreviousWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[0]);
    window.agbNextWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[2]);

    // A choice in the list: nothing while it is dropped down, loaded once it is chosen.
    window.cmbAuswahl->setCurrentIndex(0);
    // Qt emits activated only for a choice by the user, so the test sends it after setting the
    // index.
    Q_EMIT window.cmbAuswahl->activated(0);
    EXPECT_EQ(window.shownMaintenanceId(), ids[1]);
    EXPECT_TRUE(services->dialogs.empty());
}

TEST_F(MaintenanceInteractionTest, SwitchingSavesTheMaintenanceAndItsChambersBeforeLoading) {
    TfrmWartungen& window = open(ids[0]);
    window.acbBeauftragter->setEditText(QStringLiteral("Neu Eingetragen"));
    // The name is a pattern in which %1 stands for the chamber number, here giving
    // "aseVK1Wassertiefe1". One edit in the header and one in a chamber show that both tables are
    // written by the switch.
    window.chamber(1).control<ui::SpinEdit>("aseVK%1Wassertiefe1")->setValueText(QStringLiteral("133"));
    window.agbFirstWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[1]);
    EXPECT_EQ(stored("SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", ids[0]),
              "Neu Eingetragen");
    // The cast takes off any decimal places, so that the text read back is exactly "133".
    EXPECT_EQ(stored("SELECT CAST(\"SchlSpiegelMessgK1_WT\" AS INTEGER) FROM \"tblwrt_vk\" "
                     "WHERE \"VKNummer\" = 1 AND \"WrtID\" = ?",
                     ids[0]),
              "133");
    // The edit belongs to the maintenance that was left and must not remain in the field once the
    // other one is loaded.
    EXPECT_NE(window.acbBeauftragter->currentText(), "Neu Eingetragen");

    // An unrated maintenance: the gate's message, and the one shown stays with the selector on it.
    window.setRatingIndex(-1);
    window.acbBeauftragter->setEditText(QStringLiteral("Bleibt"));
    // Queued before the click, because the message comes up while the click is still being
    // handled.
    services->dialogAnswers = {1};
    window.agbLastWartung->click();
    EXPECT_EQ(services->dialogCaptions(), QStringList({"Klarion 4.0  |  Wartung nicht gespeichert"}));
    EXPECT_EQ(window.shownMaintenanceId(), ids[1]);
    // The selector has to go back as well: if it stayed on the oldest entry while the newest is
    // shown, the next step would start from the wrong position.
    EXPECT_EQ(window.cmbAuswahl->currentColumnText(0), QString::number(ids[1]));
    EXPECT_EQ(window.acbBeauftragter->currentText(), "Bleibt");
    EXPECT_EQ(navigation(), "0011");
    // "Einlesen" discards the edits without the gate.
    window.agbEinlesen->click();
    // Still the one message from the refused switch, so reading in again has asked nothing. It
    // also brings back the stored rating 0 in place of the -1 set above.
    EXPECT_EQ(services->dialogs.size(), 1u);
    EXPECT_NE(window.acbBeauftragter->currentText(), "Bleibt");
    EXPECT_EQ(window.ratingIndex(), 0);
}

TEST_F(MaintenanceInteractionTest, SavingRebuildsTheSelectorAndTheEntryMovesWithItsDate) {
    TfrmWartungen& window = open(ids[2]);
    EXPECT_EQ(navigation(), "1100");
    // Later than the newest date so far, so after the save the entry moves from position 2 to
    // position 0 and the buttons turn from "1100" to "0011". The selector must follow the entry by
    // its id, as the old position now belongs to another maintenance.
    ASSERT_TRUE(window.dtpWartungstermin->setDateText(QStringLiteral("01.01.2011")));
    window.agbSpeichern->click();
    EXPECT_TRUE(services->dialogs.empty()) << "no message on success";
    EXPECT_EQ(selectorDates(), QStringList({"01.01.2011", "15.07.2010", "01.03.2009"}));
    EXPECT_EQ(window.cmbAuswahl->currentIndex(), 0);
    EXPECT_EQ(window.cmbAuswahl->currentColumnText(0), QString::number(ids[2]));
    EXPECT_EQ(navigation(), "0011");
}

TEST_F(MaintenanceInteractionTest, ReadOnlySwitchingWritesNothingAndLoads) {
    setLockHolder(QStringLiteral("192.0.2.99"));
    // Opening a locked customer raises a dialog, so its answer has to be waiting before the window
    // opens.
    services->dialogAnswers = {1};
    TfrmWartungen& window = open(ids[0]);
    ASSERT_TRUE(ReadOnlyMode);
    EXPECT_FALSE(window.agbSpeichern->isEnabled());
    services->dialogAnswers = {1};
    window.acbBeauftragter->setEditText(QStringLiteral("Nicht gespeichert"));
    // Taken from the database and not from the field, which already holds the edit that must not
    // be stored.
    const QString before =
        stored("SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", ids[0]);
    window.agbNextWartung->click();
    EXPECT_EQ(window.shownMaintenanceId(), ids[2]);
    EXPECT_EQ(window.dtpWartungstermin->dateText(), "02.02.2008");
    EXPECT_EQ(stored("SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", ids[0]), before);
}

TEST_F(MaintenanceInteractionTest, TheRemarksFollowThePageTheUserLeaves) {
    TfrmWartungen& window = open(ids[0]);
    // The tab clicks below need a window that is shown and laid out, so that the tabs have real
    // positions.
    window.show();
    const std::vector<ui::NotesMemo*> memos = window.remarksMemos();
    // Places 0 to 11 are the chambers' memos in order, 12 is the one on the biological page and 15
    // the one on " Probenahme ".
    ASSERT_EQ(memos.size(), 16u);
    const auto texts = [&] {
        QStringList all;
        for (const ui::NotesMemo* memo : memos)
            all << memo->text();
        return all;
    };
    // Chambers the plant does not have are hidden, and a hidden tab cannot be clicked.
    for (int chamber = 1; chamber <= 12; ++chamber)
        window.apcVKs->setPageVisible(chamber - 1, true);

    // Chamber 3 to chamber 5: only the chamber memos follow.
    clickTab(window.apcVKs, 2);
    // The page kinds count from 1 and the tab indexes from 0, so tab 2 gives kind 3.
    EXPECT_EQ(ActiveVKPageKind, 3);
    const QStringList before = texts();
    memos[2]->setText(QStringLiteral("Kammer drei"));
    clickTab(window.apcVKs, 4);
    EXPECT_EQ(ActiveVKPageKind, 5);
    // A change between chambers copies into the twelve chamber memos only; the last four texts are
    // still those taken before.
    QStringList expected(12, QStringLiteral("Kammer drei"));
    expected << before.mid(12);
    EXPECT_EQ(texts(), expected);

    // Chamber 2's memo, then straight to another main page: from chamber 2 to all.
    clickTab(window.apcVKs, 1);
    memos[1]->setText(QStringLiteral("Kammer zwei"));
    // Leaving the main page takes the text from the chamber tab shown at that moment, here chamber
    // 2, and spreads it over all 16 memos. A copy that took the first chamber's memo would bring
    // back the older text.
    clickTab(window.apcWartungen, 1);
    EXPECT_EQ(texts(), QStringList(16, QStringLiteral("Kammer zwei")));
    EXPECT_EQ(ActivePageKind, 2);

    // Biological page to " Bewertung " to " Betreiber ".
    memos[12]->setText(QStringLiteral("Biologie"));
    clickTab(window.apcWartungen, 5);
    EXPECT_EQ(texts(), QStringList(16, QStringLiteral("Biologie")));
    // Changed while " Bewertung " is shown. Leaving that page copies no remark, so the chamber
    // memos keep "Biologie".
    memos[12]->setText(QStringLiteral("nicht kopiert"));
    clickTab(window.apcWartungen, 6);
    EXPECT_EQ(ActivePageKind, 7);
    EXPECT_EQ(memos[0]->text(), "Biologie");

    // Typed on " Probenahme " and saved there: that memo's text is stored.
    clickTab(window.apcWartungen, 4);
    // The save comes while this page is still open, so no page change has copied the text yet. It
    // has to take the remark from the memo of the page shown, not from a fixed one.
    memos[15]->setText(QStringLiteral("Probe"));
    window.agbSpeichern->click();
    EXPECT_EQ(stored("SELECT \"BehobeneMaengel\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", ids[0]), "Probe");

    // A page turned by code carries the remark shown along.
    window.apcWartungen->setCurrentIndex(0);
    EXPECT_EQ(memos[0]->text(), "Probe");
    EXPECT_EQ(ActivePageKind, 1);
}

// A load that hides the chamber tab shown: the remark typed on the tab shown
// afterwards goes to the other chambers and into the save.
TEST_F(MaintenanceInteractionTest, ARemarkTypedAfterALoadHidTheTabShownIsKept) {
    ASSERT_TRUE(admin->execute("UPDATE \"tblwrt_vk\" SET \"IstAktiv\" = 1 WHERE \"WrtID\" IN (?, ?)",
                               {ids[0], ids[1]}));
    // Runs after the statement above, which made every chamber of both maintenances active, so
    // chamber 1 of ids[1] is the only one switched off. Loading it must hide the tab that is
    // shown.
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblwrt_vk\" SET \"IstAktiv\" = 0 WHERE \"WrtID\" = ? AND \"VKNummer\" = 1", {ids[1]}));
    TfrmWartungen& window = open(ids[0]);
    window.show();
    ASSERT_EQ(window.apcVKs->currentIndex(), 0);
    // Looks for the entry by its id in column 0, so the test does not rely on the position the
    // dates give it.
    for (int entry = 0; entry < window.cmbAuswahl->entryCount(); ++entry)
        if (window.cmbAuswahl->entryText(entry, 0) == QString::number(ids[1]))
            window.cmbAuswahl->setCurrentIndex(entry);
    window.cmbAuswahlChange();
    ASSERT_EQ(window.shownMaintenanceId(), ids[1]);
    ASSERT_FALSE(window.apcVKs->isPageVisible(0));
    const int shownTab = window.apcVKs->currentIndex();
    ASSERT_GT(shownTab, 0);
    // The tab change made by the load has to be noted too. If the kind stayed at 1, the remark
    // would later be taken from the hidden chamber 1 and the typed text would be lost.
    EXPECT_EQ(ActiveVKPageKind, shownTab + 1);

    window.chamber(shownTab + 1).remarks()->setText(QStringLiteral("Nach dem Laden"));
    // With tab 1 shown, for example, the text is typed in chamber 2, the click goes to tab 2, and
    // chamber 3 must then hold it.
    clickTab(window.apcVKs, shownTab + 1);
    EXPECT_EQ(window.chamber(shownTab + 2).remarks()->text(), "Nach dem Laden");
    window.agbSpeichern->click();
    EXPECT_EQ(stored("SELECT \"BehobeneMaengel\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", ids[1]),
              "Nach dem Laden");
}

TEST_F(MaintenanceInteractionTest, RulesRunOnTheUsersTickAndNotOnLoading) {
    TfrmWartungen& window = open(ids[0]);
    // Stored as the rules would never leave it: n.E. and i.O. of the first row.
    const QString vkRow =
        stored("SELECT \"WrtVKID\" FROM \"tblwrt_vk\" WHERE \"VKNummer\" = 1 AND \"WrtID\" = ?", ids[1]);
    ASSERT_TRUE(admin->execute(
        "UPDATE \"tblwrt_vk\" SET \"Lueftung_nE\" = 1, \"Lueftung_iO\" = 1 WHERE \"WrtVKID\" = ?", {vkRow}));
    window.agbFirstWartung->click();
    ui::StringGrid* grid = window.chamber(1).grid().grid;
    // Both boxes stay ticked although they exclude each other, so loading shows what is stored and
    // does not correct it.
    EXPECT_TRUE(grid->isChecked(1, 1));
    EXPECT_TRUE(grid->isChecked(1, 2));
    window.btnClear->click();
    EXPECT_FALSE(grid->isChecked(1, 1));

    // The space bar on a focused box applies the rules as a click does.
    window.show();
    // The plant's data may leave this tab hidden, and the grid can take the keyboard focus only
    // when its page is shown.
    window.apcVKs->setPageVisible(0, true);
    window.apcVKs->setCurrentIndex(0);
    // Both ticks are set by code and so stand side by side. The space bar on column 1 then ticks
    // "n.E." and must clear the two.
    grid->setChecked(1, 3, true);
    grid->setChecked(1, 2, true);
    grid->setFocus();
    grid->setCurrentCell(1, 1);
    QTest::keyClick(grid->viewport(), Qt::Key_Space);
    EXPECT_TRUE(grid->isChecked(1, 1));
    EXPECT_FALSE(grid->isChecked(1, 2));
    EXPECT_FALSE(grid->isChecked(1, 3));
}

TEST_F(MaintenanceInteractionTest, TheProtocolShowsTheLogoAbove700BytesAndNeedsTheLogoFile) {
    TfrmWartungen& window = open(ids[0]);
    // The images of this program folder are the build's own, shared by every
    // test: this one gets a folder of its own.
    const QString images = database.programFolder() + QStringLiteral("/daten/img");
    // QFile::remove does not delete a folder, so this succeeds only where the path is a link. The
    // link goes, and the shared images behind it stay for the other tests.
    ASSERT_TRUE(QFile::remove(images));
    ASSERT_TRUE(QDir().mkpath(images));
    const QDir sourceImages(QStringLiteral(K4_SOURCE_DIR "/daten/img"));
    for (const QString& picture : sourceImages.entryList({QStringLiteral("R10_*.png")}))
        ASSERT_TRUE(QFile::copy(sourceImages.filePath(picture), images + QLatin1Char('/') + picture));
    const QString logo = images + QStringLiteral("/logo.jpeg");
    // Writes a logo file of exactly the given size, prepares the protocol and returns its
    // "boolLogo" variable. With no report or no such variable the result is an empty QVariant,
    // which is told apart from a flag that is false.
    const auto logoFlag = [&](int size) -> QVariant {
        QFile file(logo);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(size, 'x'));
        // Closed before the protocol is prepared, so that all bytes are on disk when the size is
        // looked at.
        file.close();
        const std::unique_ptr<TReports> reports = window.prepareProtocol();
        if (!reports)
            return {};
        for (const auto& [name, value] : reports->Report->variables().values())
            if (name == QLatin1String("boolLogo"))
                return value;
        return {};
    };
    // The limit itself does not count: 700 bytes give false and 701 give true. The content is no
    // picture, so the flag depends on the size alone.
    EXPECT_EQ(logoFlag(700), QVariant(false));
    EXPECT_EQ(logoFlag(701), QVariant(true));
    QFile::remove(logo);
    // Without the file the button raises a message box, whose answer has to be queued first.
    services->messageBoxAnswers = {0x00000400}; // QMessageBox::Ok
    window.agbBerichtWartung->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.contains("logo.jpeg"));
}

TEST_F(MaintenanceInteractionTest, MailAndHomepageOpenOnlyEncodedWebAndMailAddresses) {
    open(ids[0]);
    auto* mail = control<QPushButton>("agbMail");
    auto* homepage = control<QPushButton>("agbHomepage");
    auto* address = control<QLineEdit>("edtWFEmail");
    auto* site = control<QLineEdit>("edtWFHomepage");
    address->setText(QString());
    site->setText(QString());
    services->dialogAnswers = {1, 1};
    mail->click();
    homepage->click();
    EXPECT_EQ(services->dialogCaptions(), QStringList({"Klarion 4.0  |  EMail kann nicht verfasst werden",
                                                       "Klarion 4.0  |  Homepage nicht aufrufbar"}));
    EXPECT_EQ(services->dialogs[0].text, "Bitte geben Sie eine EMail-Adresse ein.");
    EXPECT_EQ(services->dialogs[1].text,
              QString::fromUtf8("Bitte geben Sie eine Adresse für die Homepage ein."));
    EXPECT_TRUE(services->shellOpened.empty());

    // In a mail link "?" starts the header fields and "&" and "=" divide them, so within the
    // address they are encoded as %3F, %26 and %3D, and the space as %20. The "@" stays as it is.
    address->setText(QStringLiteral("a b&c=d?@firma.de"));
    mail->click();
    const struct {
        const char* typed;
        const char* opened; // nothing: refused with a message
    } sites[] = {
        {"www.firma.de/a b", "http://www.firma.de/a%20b"},
        {"HTTPS://firma.de/?x=1&y=2", "https://firma.de/?x=1&y=2"},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"firma.de:8080", "http://firma.de:8080"},
    };
    for (const auto& s : sites) {
        site->setText(QString::fromLatin1(s.typed));
        // Only refused entries raise a message, so only these get an answer; one too many would be
        // left in the queue.
        if (!s.opened)
            services->dialogAnswers.push_back(1);
        homepage->click();
    }
    // The complete list in order, so the two refused entries are shown to have opened nothing.
    // They account for two of the four dialogs, the empty fields for the other two.
    EXPECT_EQ(services->shellOpened,
              (std::vector<QString>{"mailto:a%20b%26c%3Dd%3F@firma.de", "http://www.firma.de/a%20b",
                                    "https://firma.de/?x=1&y=2", "http://firma.de:8080"}));
    EXPECT_EQ(services->dialogs.size(), 4u);
}

TEST_F(MaintenanceInteractionTest, TheRatingButtonAsksAndSetsTheFirstRating) {
    TfrmWartungen& window = open(ids[0]);
    EXPECT_FALSE(window.agbSetBewertung->isVisible());
    window.setRatingIndex(2);
    // The first answer declines and leaves the rating at 2, the second agrees and sets it to 0.
    // The button is hidden, but click() works on it as long as it is enabled.
    services->dialogAnswers = {7, 1};
    window.agbSetBewertung->click();
    EXPECT_EQ(window.ratingIndex(), 2);
    window.agbSetBewertung->click();
    EXPECT_EQ(window.ratingIndex(), 0);
    EXPECT_EQ(services->dialogs[0].buttons[0].caption, "&Ja");
    EXPECT_EQ(services->dialogs[0].buttons[1].caption, "&Nein");
}

TEST_F(MaintenanceInteractionTest, EachUndoButtonUndoesTheLastEditOfItsMemoAndASecondClickRestoresIt) {
    TfrmWartungen& window = open(ids[0]);
    for (int chamber = 1; chamber <= 12; ++chamber) // the plant's missing chambers are hidden and disabled
        window.apcVKs->setPageVisible(chamber - 1, true);
    // Pairs each button with its memo by object name: twelve for the chambers, whose names follow
    // a pattern, and six for other pages.
    std::vector<std::pair<QString, QString>> buttons;
    for (int chamber = 1; chamber <= 12; ++chamber)
        buttons.emplace_back(QStringLiteral("agbVK%1Undo").arg(chamber),
                             QStringLiteral("memVK%1Sonstige").arg(chamber));
    for (const auto& [button, memo] :
         {std::pair{"agbBioUndo", "memBiologischSonstige"}, std::pair{"agbWBSonstigeUndo", "memWBSonstige"},
          std::pair{"agbSonstUndo", "memSonstigesBemerkungen"},
          std::pair{"agbProbenUndo", "memProbeBemerkungen"}, std::pair{"agbBetrUndo", "memBetrAnmerkungen"},
          std::pair{"agbInternUndo", "memIntern"}})
        buttons.emplace_back(QString::fromLatin1(button), QString::fromLatin1(memo));
    for (const auto& [buttonName, memoName] : buttons) {
        auto* memo = frmWartungen()->findChild<ui::NotesMemo*>(memoName);
        auto* button = frmWartungen()->findChild<QPushButton*>(buttonName);
        ASSERT_TRUE(memo && button) << buttonName.toStdString();
        EXPECT_EQ(button->text(), "U N D O");
        memo->setText(QStringLiteral("alt"));
        // Typing has to append to the text, so the cursor goes to the end first: "alt" and "neu"
        // must give "altneu".
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, QStringLiteral("neu"));
        ASSERT_EQ(memo->text(), "altneu") << memoName.toStdString();
        // The three typed letters count as one edit, so a single click goes back to "alt". The
        // second click undoes that undo and does not go further back than "alt".
        button->click();
        EXPECT_EQ(memo->text(), "alt") << buttonName.toStdString();
        button->click();
        EXPECT_EQ(memo->text(), "altneu") << buttonName.toStdString();
    }
}
