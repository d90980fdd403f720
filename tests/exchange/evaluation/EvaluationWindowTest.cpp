/*
 * Tests the evaluation window through the real main window, its menu and a test database. The
 * fixture connects the program and keeps a second, administrative connection, through which the
 * tests insert plants, maintenances and samples before the window reads them. The tests then
 * compare the plant list, the chart's points, the navigation buttons, printing, error dialogs and
 * the stored window position. Dialogs and printers are answered by scripted services, so an
 * expected dialog needs its answer queued beforehand. A last test checks the rounding of the bar
 * values alone.
 */
#include "exchange/ExchangeModule.h"
#include "exchange/evaluation/uFormAuswertung.h"

#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/ColumnComboBox.h"
#include "store/PlantCreation.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using k4::core::ChildWindow;
using k4::exchange::TfrmAuswertung;

namespace {

// The evaluation window in the main window, on a database without plants that
// each test fills with the plants and samples it needs.
class EvaluationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the connect below, which gets default parameters and names no database
        // itself.
        database.activate();
        main = std::make_unique<k4::core::TfrmMain>();
        k4::exchange::RegisterExchangeModule(*main);
        main->show();
        k4::core::dbMain().connect(k4::core::DatabaseConnectParams());
    }
    void TearDown() override {
        // The window goes before the connection is closed and before its main window is destroyed.
        // If it has already been deleted, the QPointer is null and the delete does nothing.
        delete window.data();
        k4::core::dbMain().disconnect();
    }

    // Opens the window by its menu entry and remembers it in the fixture. values(), labels(),
    // navigation() and expectUsable() read that pointer, so they need an open() before them.
    TfrmAuswertung& open() {
        main->menuItem("AnlagenspezifischeEntwicklung1")->trigger();
        QApplication::processEvents();
        window = dynamic_cast<TfrmAuswertung*>(main->FindChildWindow(ChildWindow::Auswertung));
        EXPECT_NE(window.data(), nullptr);
        return *window;
    }

    // Commits at once, so that the window's own connection can see the change.
    void exec(const QString& sql, const k4::db::Params& params = {}) {
        k4::db::Transaction transaction(*admin);
        k4::db::exec(transaction, sql, params);
        transaction.commit();
    }
    // Creates a plant and returns its AnlID. The permit number is set by an update, which relies
    // on CreatePlantRecord having made the permit row.
    int plant(const QString& permit) {
        k4::db::Transaction transaction(*admin);
        const int anlId = k4::store::CreatePlantRecord(transaction);
        k4::db::exec(transaction, "UPDATE \"tblanl_erlaubnis\" SET \"ErlaubnisNr\" = ? WHERE \"AnlID\" = ?",
                     {permit, anlId});
        transaction.commit();
        return anlId;
    }
    // A maintenance on the date, with a sample row holding the COD value (or none), or without a sample row.
    void maintenance(int anlId, const QString& date, std::optional<double> cod, bool sample = true) {
        k4::db::Transaction transaction(*admin);
        // RETURNING hands back the new key, which the sample row needs.
        const int wrtId =
            k4::db::select(transaction,
                           "INSERT INTO \"tblwrt\" (\"AnlID\", \"KundenID\", \"Wartungstermin\") "
                           "VALUES (?, -1, ?) RETURNING \"WrtID\"",
                           {anlId, date})
                .field(0, 0)
                .asInt();
        if (sample) {
            // An absent COD value is bound as a null QVariant and stored as NULL, which is not the
            // same as having no sample row.
            k4::db::exec(transaction, "INSERT INTO \"tblwrt_probe\" (\"WrtID\", \"P_CSB\") VALUES (?, ?)",
                         {wrtId, cod ? QVariant(*cod) : QVariant()});
        }
        transaction.commit();
    }

    // The heights of the bars as drawn, already rounded; the measured values stand in labels().
    std::vector<double> values() const {
        std::vector<double> shown;
        for (const auto& point : window->chtAuswertung->points())
            shown.push_back(point.value);
        return shown;
    }
    QStringList labels() const {
        QStringList shown;
        for (const auto& point : window->chtAuswertung->points())
            shown.append(point.label);
        return shown;
    }
    // First, previous, next, last.
    std::vector<bool> navigation() const {
        return {window->agbFirstAnlage->isEnabled(), window->agbPreviousAnlage->isEnabled(),
                window->agbNextAnlage->isEnabled(), window->agbLastAnlage->isEnabled()};
    }
    // To be checked after the window has worked: it must be enabled again and leave no wait cursor
    // behind, also after an error.
    void expectUsable() const {
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Members are destroyed in reverse order, so the database outlives the administrative
    // connection made from it, the main window and the services.
    k4::test::TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    k4::test::ScopedScriptedServices services;
    std::unique_ptr<k4::core::TfrmMain> main;
    // Becomes null by itself when the window is destroyed.
    QPointer<TfrmAuswertung> window;
    QTemporaryDir dir;
};

TEST_F(EvaluationWindowTest, ChartsTheFirstPlantsSamplesByDateAndStepsThroughThePlants) {
    const int first = plant("A-1");
    // C-3 is created before B-2, so the order expected in the list cannot come from the order of
    // creation.
    plant("C-3");
    plant("B-2");
    // Without its row for chamber 1 this plant must not be listed. Its permit would sort before
    // A-1, so it would change the first entry as well as the count.
    exec("DELETE FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 1", {plant("A-0 ohne Kammer 1")});
    // The dates are out of order on purpose. As text, "05.03.2009" would come before "17.11.2008";
    // as dates it comes after.
    maintenance(first, "05.03.2009", 12.5);
    maintenance(first, "17.11.2008", std::nullopt); // a sample without a COD value
    maintenance(first, "01.01.2010", 99.0, false);  // no sample row: no bar
    maintenance(first, "20.04.2010", 13.5);

    EXPECT_TRUE(main->menuItem("AnlagenspezifischeEntwicklung1")->isEnabled());
    EXPECT_EQ(main->menuItem("AnlagenspezifischeEntwicklung1")->shortcut(), QKeySequence("Ctrl+N"));
    TfrmAuswertung& form = open();
    EXPECT_EQ(form.windowTitle(), "Klarion 4.0  |  Auswertung");
    EXPECT_EQ(form.widget()->size(), QSize(821, 564));
    EXPECT_TRUE(main->AuswertungOpen);
    expectUsable();

    // Four plants exist; the one without chamber 1 is missing.
    ASSERT_EQ(form.cmbAuswahl->entryCount(), 3);
    EXPECT_EQ(form.cmbAuswahl->entryText(0, 0), "A-1");
    EXPECT_EQ(form.cmbAuswahl->entryText(1, 0), "B-2");
    EXPECT_EQ(form.cmbAuswahl->entryText(2, 0), "C-3");
    // Column 5 of an entry holds the plant's AnlID.
    EXPECT_EQ(form.cmbAuswahl->entryText(0, 5), QString::number(first));
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 0);

    // By date as a date; NULL gives 0 and "[]"; halves go to the even number, the label shows the value.
    EXPECT_TRUE(form.chtAuswertung->isVisibleTo(&form));
    // In date order: NULL gives 0, 12.5 goes down to 12 and 13.5 up to 14. The maintenance without
    // a sample row, with its 99.0, does not appear.
    EXPECT_EQ(values(), (std::vector<double>{0, 12, 14}));
    EXPECT_EQ(labels(), (QStringList{"17.11.2008\n\r[]", "05.03.2009\n\r[12,5]", "20.04.2010\n\r[13,5]"}));
    EXPECT_EQ(form.chtAuswertung->title(), "Erlaubnisnummer: A-1\r ");
    EXPECT_EQ(form.chtAuswertung->valueAxisTitle(), "CSB- Wert (mg/l)");
    EXPECT_TRUE(form.agbAnlagenDrucken->isEnabled());
    // On the first entry there is nothing before it, so only next and last are enabled.
    EXPECT_EQ(navigation(), (std::vector<bool>{false, false, true, true}));

    // A plant without samples: no chart, no print, the title stays.
    form.agbNextAnlage->click();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 1);
    EXPECT_FALSE(form.chtAuswertung->isVisibleTo(&form));
    EXPECT_FALSE(form.agbAnlagenDrucken->isEnabled());
    EXPECT_EQ(form.chtAuswertung->title(), "Erlaubnisnummer: A-1\r ");
    EXPECT_EQ(navigation(), (std::vector<bool>{true, true, true, true}));

    form.agbLastAnlage->click();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 2);
    EXPECT_EQ(navigation(), (std::vector<bool>{true, true, false, false}));
    // "Next" on the last entry keeps it and reads anew.
    maintenance(form.cmbAuswahl->currentId().toInt(), "01.02.2011", 40.0);
    // The handler is called directly, because click() does nothing on a disabled button.
    form.agbNextAnlageClick();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 2);
    EXPECT_EQ(values(), (std::vector<double>{40}));
    EXPECT_EQ(form.chtAuswertung->title(), "Erlaubnisnummer: C-3\r ");

    form.agbFirstAnlage->click();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 0);
    // Back on A-1, its three bars are read again.
    EXPECT_EQ(values().size(), 3u);
    // "Previous" on the first entry keeps it and reads anew.
    maintenance(first, "01.06.2011", 20.0);
    form.agbPreviousAnlageClick();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 0);
    // The new sample is the latest and comes last; 20 needs no rounding.
    EXPECT_EQ(values(), (std::vector<double>{0, 12, 14, 20}));

    // The user's choice in the list.
    form.cmbAuswahl->setCurrentIndex(2);
    // Setting the index in code is not a user's choice, so the signal that reports one is sent by
    // hand.
    Q_EMIT form.cmbAuswahl->activated(2);
    EXPECT_EQ(form.chtAuswertung->title(), "Erlaubnisnummer: C-3\r ");

    main->menuItem("AnlagenspezifischeEntwicklung1")->trigger();
    // Triggering the menu entry again must lead to the window already open, not to a second one.
    EXPECT_EQ(main->FindChildWindow(ChildWindow::Auswertung), &form);
    expectUsable();
}

TEST_F(EvaluationWindowTest, ASinglePlantDisablesAllFourButtonsAndAnEmptyListDrawsNothing) {
    {
        TfrmAuswertung& form = open();
        EXPECT_EQ(form.cmbAuswahl->currentIndex(), -1);
        EXPECT_FALSE(form.chtAuswertung->isVisibleTo(&form));
        EXPECT_FALSE(form.agbAnlagenDrucken->isEnabled());
        // With no plant shown, the chart keeps a general title that ends in a no-break space.
        EXPECT_EQ(form.chtAuswertung->title(),
                  QStringLiteral("Erlaubnisnummer der Anlage\r") + QChar(0x00A0));
        // With no entries the index -1 differs from 0 but equals the count less one, 0 - 1, and
        // the buttons stand as on a last entry.
        EXPECT_EQ(navigation(), (std::vector<bool>{true, true, false, false}));
        // Previous is enabled here, so the click reaches its handler, which must cope with the
        // empty list and stay at -1.
        form.agbPreviousAnlage->click();
        EXPECT_EQ(form.cmbAuswahl->currentIndex(), -1);
        expectUsable();
        // The empty window is closed and its events are handled before the plant is added, so the
        // next open() starts with a new list.
        EXPECT_TRUE(form.close());
        QApplication::processEvents();
    }
    maintenance(plant("EINZIG-1"), "01.02.2010", 30.0);
    TfrmAuswertung& form = open();
    EXPECT_EQ(form.cmbAuswahl->entryCount(), 1);
    EXPECT_EQ(values(), (std::vector<double>{30}));
    // The only entry is both the first and the last, so there is nowhere to go.
    EXPECT_EQ(navigation(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(EvaluationWindowTest, PrintsTheChartInLandscapeOnTheDefaultPrinter) {
    maintenance(plant("DRUCK-1"), "01.02.2010", 30.0);
    TfrmAuswertung& form = open();
    const QString pdf = dir.filePath("auswertung.pdf");
    // Output for the default printer goes into this file, where its content can be checked.
    services->defaultPrinterFile = pdf;
    form.agbAnlagenDrucken->click();
    EXPECT_EQ(services->defaultPrinterUses, 1);
    // The chart goes straight to the default printer, without asking for one.
    EXPECT_EQ(services->printDialogs, 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    ASSERT_TRUE(content.startsWith("%PDF"));
    // The page box gives width and height after "0 0"; a width greater than the height means
    // landscape.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"))
            .match(QString::fromLatin1(content));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble()); // landscape

    // Without a printer the user is told so.
    services->defaultPrinterFile.clear();
    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    form.agbAnlagenDrucken->click();
    // Exactly one dialog also shows that the successful print before it raised none.
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("|  Drucken nicht möglich"));
}

TEST_F(EvaluationWindowTest, AFailingChartQuerySaysWhyAndGivesTheWindowBack) {
    const int anlId = plant("KAPUTT-1");
    maintenance(anlId, "bald", 30.0); // no date: the ordering fails
    // Queued before open(), because the first plant's chart is read while the window opens and the
    // dialog appears there.
    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    TfrmAuswertung& form = open();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("|  Auswertung fehlgeschlagen"));
    EXPECT_TRUE(services->dialogs[0].text.startsWith("Die Werte der Anlage konnten nicht gelesen werden."));
    // After the failed query the window looks as it does for a plant without samples: no chart and
    // no printing.
    EXPECT_FALSE(form.chtAuswertung->isVisibleTo(&form));
    EXPECT_FALSE(form.agbAnlagenDrucken->isEnabled());
    expectUsable();
}

TEST_F(EvaluationWindowTest, ThePositionIsStoredAtEveryCloseAndUsedOnlyWhenEnabled) {
    // Both rounds start from the stored position 5, 6, so the setting alone makes the difference
    // in where the window opens.
    for (const bool returnToPosition : {false, true}) {
        {
            // Saved before the window opens, which reads the position then.
            k4::core::TConfiguration configuration;
            configuration.Load();
            configuration.ReturnToPosition = returnToPosition ? "Enabled" : "Disabled";
            configuration.AuswertungX = "5";
            configuration.AuswertungY = "6";
            ASSERT_TRUE(configuration.Save());
        }
        TfrmAuswertung& form = open();
        // When disabled, the stored 5, 6 is ignored and the window opens at 0, 0.
        EXPECT_EQ(form.pos(), returnToPosition ? QPoint(5, 6) : QPoint(0, 0));
        form.move(40, 30);
        EXPECT_TRUE(form.close());
        QApplication::processEvents();
        EXPECT_FALSE(main->AuswertungOpen);
        // A new object loaded from storage shows what the close has saved. The position is
        // expected in both rounds, even when it is not used for opening.
        k4::core::TConfiguration configuration;
        configuration.Load();
        EXPECT_EQ(configuration.AuswertungX, "40");
        EXPECT_EQ(configuration.AuswertungY, "30");
    }
}

TEST(EvaluationBarValue, HalvesGoToTheEvenNumber) {
    // 12.5 and 13.5 together tell this rule from plain rounding up, which would give 13 and 14.
    // 0.5 and -2.5 cover zero and negative values; 250.25 is no half and simply goes to the
    // nearest number.
    const std::pair<double, double> cases[] = {{12.5, 12}, {13.5, 14}, {12.4, 12}, {12.6, 13},
                                               {0.5, 0},   {0, 0},     {-2.5, -2}, {250.25, 250}};
    for (const auto& [value, bar] : cases)
        EXPECT_EQ(TfrmAuswertung::BarValue(value), bar) << value;
}

} // namespace
