/*
 * Drives the search window as a user does, with the menu command, clicks and typed text, and
 * checks what follows in labels, buttons, grid cells, written files and stored rows. openSearch
 * comes first in a test, because it sets the pointer that the other helpers use. Questions to the
 * user go through scripted services: a test queues the answer before the click that raises the
 * dialog and afterwards reads the recorded captions and texts. The admin connection prepares the
 * data and reads back what the program has committed.
 */
#include "exchange/ExchangeModule.h"
#include "exchange/search/uFormSuche.h"

#include "plants/PlantWindowFixture.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"
#include "platform/zip/ZipArchive.h"
#include "store/PlantCreation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using k4::core::ChildWindow;
using k4::exchange::TfrmSuche;
using k4::plants::TfrmAnlagen;

namespace {

// The search window in the main window, with the plant window and the data
// exchange registered as the program registers them.
class SearchWindowTest : public PlantWindowFixture {
protected:
    // The base class comes first: the registration needs the main window that it sets up.
    void SetUp() override {
        PlantWindowFixture::SetUp();
        k4::exchange::RegisterExchangeModule(*main);
    }
    // The search window goes before the main window and the services it works with. If it has
    // already been closed and destroyed, the pointer is null and the delete does nothing.
    void TearDown() override {
        delete search.data();
        PlantWindowFixture::TearDown();
    }

    TfrmSuche& openSearch() {
        main->menuItem("Suche1")->trigger();
        QApplication::processEvents();
        search = dynamic_cast<TfrmSuche*>(main->FindChildWindow(ChildWindow::Suche));
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(search.data(), nullptr);
        return *search;
    }
    // The user's change of page: a click on its tab.
    void choosePage(int page) {
        QTabBar* tabs = search->apcSuche->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        // A failing ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(search->activeKind(), page);
    }
    // The click is delivered before the call returns and the search runs within it, so tests read
    // the result straight away.
    void start() { QTest::mouseClick(search->agbSucheStarten, Qt::LeftButton); }
    // Each statement committed on its own, as a schema change must be.
    void changeSchema(std::initializer_list<const char*> statements) {
        for (const char* sql : statements) {
            k4::db::Transaction transaction(*admin);
            k4::db::exec(transaction, QString::fromUtf8(sql));
            transaction.commit();
        }
    }
    // Reads over the admin connection, so it sees what has been committed and not what a window
    // merely displays.
    QString stored(const QString& sql, const k4::db::Params& params = {}) {
        return k4::test::valueOf(*admin, sql, params);
    }
    int plantOf(const QString& permit) {
        return stored("SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?", {permit})
            .toInt();
    }
    int rowOf(int anlId) {
        // Row 0 holds the headings, so the search starts at 1. Column 0 carries the plant id. The
        // result is -1 when no row matches, which is no valid row for doubleClick.
        for (int row = 1; row < search->asgResults->rowCount(); ++row) {
            if (search->asgResults->cellText(row, 0).toInt() == anlId)
                return row;
        }
        return -1;
    }
    void doubleClick(int row) {
        k4::ui::ResultsGrid* grid = search->asgResults;
        // The click position is computed from where the cell is drawn at the moment, so the row
        // has to exist in the grid.
        const QRect cell = grid->visualRect(grid->cellIndex(row, 1));
        // A double click follows a first click on the same cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }
    // The buttons that act on results and go on and off with them. The XML export is the
    // exception: it also needs the plant page. The report buttons are not in the list and are
    // checked by name.
    std::vector<QPushButton*> resultButtons() const {
        return {search->agbAuswahlOeffnen, search->agbExportXML, search->agbExportExcel,
                search->agbExportCSV};
    }

    // Turns null by itself when the window is destroyed, which is what lets TearDown delete it
    // without checking.
    QPointer<TfrmSuche> search;
    // Exports are written here, and the directory disappears together with the fixture.
    QTemporaryDir dir;
};

TEST_F(SearchWindowTest, TheCommandOpensOneWindowThatOpensEnlargedOnTheFirstPage) {
    EXPECT_TRUE(main->menuItem("Suche1")->isEnabled());
    EXPECT_EQ(main->menuItem("Suche1")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_TRUE(main->toolButton("agbSuche")->isEnabled());
    TfrmSuche& window = openSearch();
    EXPECT_EQ(window.windowTitle(), "Klarion 4.0  |  Suche");
    EXPECT_GE(window.widget()->width(), 925);
    EXPECT_GE(window.widget()->height(), 564);
    EXPECT_TRUE(main->SucheOpen);
    EXPECT_EQ(window.activeKind(), 0);
    EXPECT_EQ(window.lblResults->text(), "Keine Ergebnisse");
    for (QPushButton* button : resultButtons())
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(window.agbReportResults->isEnabled());
    EXPECT_TRUE(window.isEnabled());

    // Enlarged, the details reach down beside the results; reduced, the results take the whole width.
    EXPECT_EQ(window.expandCollapseImage(), TfrmSuche::kDetailsEnlarged);
    // Both sizes are taken before the button is pressed, as the checks below compare against them.
    const QSize enlargedDetails = window.asgDetails->size();
    const QSize enlargedResults = window.asgResults->size();
    EXPECT_GT(window.fraDetails->geometry().bottom(), window.fraResults->geometry().top());
    QTest::mouseClick(window.agbExpandCollapse, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window.expandCollapseImage(), TfrmSuche::kDetailsReduced);
    EXPECT_LT(window.asgDetails->height(), enlargedDetails.height());
    EXPECT_GT(window.asgResults->width(), enlargedResults.width());
    EXPECT_LT(window.fraDetails->geometry().bottom(), window.fraResults->geometry().top());

    // The lists: states by id, associations of the chosen state, processes and the cesspit.
    EXPECT_GT(window.cmbAnlBundesland->count(), 1);
    EXPECT_EQ(window.cmbAnlVerfahren->currentColumnText(0).isEmpty(), false);
    // The cesspit is no process of its own in the data, so it is expected as the last entry,
    // behind the processes.
    EXPECT_EQ(window.cmbAnlVerfahren->entryText(window.cmbAnlVerfahren->count() - 1, 0),
              "Abflusslose Sammelgrube");
    EXPECT_EQ(window.cmbSAbfJahr->currentText(), "2026"); // the scripted clock: 17.12.2026
    EXPECT_EQ(window.cmbSAbfQuartal->currentText(), "4");
    EXPECT_EQ(window.cmblWFrWartungsfirma->currentText(), "Kläranlagenservice Niederbayern GmbH & Co. KG");
    EXPECT_EQ(window.dtpProtWartungstermin->date(), QDate(2026, 12, 17));

    // Ticking a criterion enables its controls; status 5 leaves the period off.
    EXPECT_FALSE(window.aedAnlOrt->isEnabled());
    // Ticking the district alone also enables the place field: the two criteria are used together.
    window.chkAnlOrtsteil->setChecked(true);
    EXPECT_TRUE(window.aedAnlOrt->isEnabled());
    EXPECT_TRUE(window.aedAnlOrtsteil->isEnabled());
    window.SEntA.chkStatus->setChecked(true);
    EXPECT_TRUE(window.SEntA.dtpVon->isEnabled());
    window.SEntA.cmbStatus->setCurrentIndex(5);
    // The test calls the change handler itself after setting the index from code. The period
    // fields were enabled by the tick before, so this proves that the status switches them off
    // again.
    window.cmbSEntStatusAChange();
    EXPECT_FALSE(window.SEntA.dtpVon->isEnabled());

    // A second use of the command must lead to the window that is already open, not to another
    // one.
    main->menuItem("Suche1")->trigger();
    EXPECT_EQ(main->FindChildWindow(ChildWindow::Suche), &window);
    EXPECT_TRUE(window.close());
    QApplication::processEvents();
    EXPECT_FALSE(main->SucheOpen);
}

TEST_F(SearchWindowTest, SevenResultsThenNoneThenAnotherPage) {
    {
        // Committed, and the transaction closed by the block, before the window opens, so that its
        // search sees the plant: six from the demo data and this one make seven.
        k4::db::Transaction transaction(*admin);
        k4::store::PlantCreation::create(transaction);
        transaction.commit();
    }
    TfrmSuche& window = openSearch();
    start();
    EXPECT_EQ(window.lblResults->text(), "7 Ergebnisse");
    for (QPushButton* button : resultButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(window.agbReportResults->isEnabled());
    EXPECT_TRUE(window.agbReportDetails->isEnabled());
    EXPECT_TRUE(window.isEnabled());

    window.chkAnlErlaubnisnummer->setChecked(true);
    window.aedAnlErlaubnisnummer->setText("gibt es nicht*");
    // The message about the missing result appears during the click in start, so its answer has to
    // be waiting by then.
    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    start();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("|  Kein Suchergebnis"));
    EXPECT_EQ(window.lblResults->text(), "Keine Ergebnisse");
    for (QPushButton* button : resultButtons())
        EXPECT_FALSE(button->isEnabled());

    // Brings the seven results back, so that the change of page below has something to clear.
    window.chkAnlErlaubnisnummer->setChecked(false);
    start();
    ASSERT_EQ(window.lblResults->text(), "7 Ergebnisse");
    choosePage(4);
    EXPECT_EQ(window.lblResults->text(), "Keine Ergebnisse");
    // An emptied grid keeps its heading row and one blank row, hence 2 and not 0 or 1. The column
    // count has already changed to that of the new page.
    EXPECT_EQ(window.asgResults->rowCount(), 2);
    EXPECT_EQ(window.asgResults->columnCount(), 9);
    EXPECT_EQ(window.asgResults->cellText(1, 1), "");
    for (QPushButton* button : resultButtons())
        EXPECT_FALSE(button->isEnabled());
    start();
    // The five removals of the demo data.
    EXPECT_EQ(window.lblResults->text(), "5 Ergebnisse");
    EXPECT_TRUE(window.agbExportCSV->isEnabled());
    EXPECT_FALSE(window.agbExportXML->isEnabled()); // plants only
}

TEST_F(SearchWindowTest, ADatabaseWithoutReadDatesGetsThemWhenTheSearchOpens) {
    // A database made before the dates were read once when written.
    changeSchema({"DROP TRIGGER \"tblwrt_Datum\"", "DROP TRIGGER \"tblwrt_probe_Datum\"",
                  "DROP TRIGGER \"tblwrt_sonst_Datum\"", "DROP TRIGGER \"tblwrt_anl_betreiber_Datum\"",
                  "DROP TRIGGER \"tblanl_vk_faekal_Datum\"", "DROP TABLE \"tblwrt_datum\"",
                  "DROP TABLE \"tblanl_vk_faekal_datum\"", "DROP FUNCTION \"DatumAusText\"",
                  "DROP INDEX \"tblwrt_firmen_Firma\""});
    TfrmSuche& window = openSearch();
    start();
    // The missing parts are added without a question or a message to the user.
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_TRUE(window.lblResults->text().endsWith(" Ergebnisse"));
    EXPECT_NE(window.lblResults->text(), "Keine Ergebnisse");
    // Equal counts show that the maintenances already stored were given their dated rows too, not
    // just those written from now on.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblwrt_datum\""), stored("SELECT COUNT(*) FROM \"tblwrt\""));
}

TEST_F(SearchWindowTest, DatedRowsWithoutTheLatestMaintenancesValuesGetThemWhenTheSearchOpens) {
    // A database whose dated maintenances carried only their dates.
    changeSchema({"DROP TRIGGER \"tblwrt_Datum\"", "DROP TRIGGER \"tblwrt_probe_Datum\"",
                  "DROP TRIGGER \"tblwrt_sonst_Datum\"", "DROP TRIGGER \"tblwrt_anl_betreiber_Datum\"",
                  "ALTER TABLE \"tblwrt_datum\" DROP \"Wartungstermin\", DROP \"P_CSB\", DROP \"P_BSB5\", "
                  "DROP \"Bewertung\", DROP \"Betreiber\", DROP \"MitBetreiber\""});
    TfrmSuche& window = openSearch();
    start();
    EXPECT_TRUE(services->dialogs.empty());
    const int row = rowOf(plantOf("KEH-2006-014"));
    // rowOf gives -1 for a plant that is not listed, and the loop below would then read no real
    // row.
    ASSERT_GT(row, 0);
    // The whole row is collected and searched, so the test does not depend on the position of a
    // column.
    QStringList texts;
    for (int column = 0; column < window.asgResults->columnCount(); ++column)
        texts << window.asgResults->cellText(row, column);
    EXPECT_TRUE(texts.contains("18.03.2010")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(QString::fromUtf8("ohne sichtbare Mängel")))
        << texts.join(" | ").toStdString();
    // And the triggers keep them from now on.
    k4::db::Transaction transaction(*admin);
    // Without a WHERE this touches each rating row, so the count below can demand that no dated
    // row has another value.
    k4::db::exec(transaction, "UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 2");
    transaction.commit();
    // IS DISTINCT FROM also counts NULL as different from 2. A plain <> would pass over dated rows
    // that never received a value.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblwrt_datum\" WHERE \"Bewertung\" IS DISTINCT FROM 2"), "0");
}

TEST_F(SearchWindowTest, AFailingSearchSaysWhyAndLeavesNothingOfTheSearchBefore) {
    TfrmSuche& window = openSearch();
    // The window holds no transaction between its queries.
    EXPECT_FALSE(window.dbSuche.Transaction.isActive());
    // A successful search first, so that there are results, enabled buttons and stored criteria
    // which the failing one could leave behind.
    start();
    ASSERT_EQ(window.lblResults->text(), "6 Ergebnisse");
    EXPECT_FALSE(window.dbSuche.Transaction.isActive());

    // A character the database cannot hold makes the statement fail.
    window.chkAnlErlaubnisnummer->setChecked(true);
    window.aedAnlErlaubnisnummer->setText(QString::fromUtf8("KEH-\u0141"));
    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    start();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("|  Suche fehlgeschlagen"));
    EXPECT_TRUE(services->dialogs[0].text.startsWith("Die Suche konnte nicht ausgeführt werden."));
    // The failure path has to undo what a search sets up for its duration: the window accepts
    // input again and no wait cursor is left over.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.lblResults->text(), "Keine Ergebnisse");
    for (QPushButton* button : resultButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_FALSE(window.agbReportResults->isEnabled());
    EXPECT_FALSE(window.agbReportDetails->isEnabled());
    EXPECT_FALSE(window.SearchEngine.HasResults);
    // The same emptied state as after a change of page: headings and one blank row.
    EXPECT_EQ(window.asgResults->rowCount(), 2);
    EXPECT_EQ(window.asgResults->cellText(1, 1), "");
    // The criteria kept are those of the search that ran.
    EXPECT_FALSE(window.GetResultsSet_Anlagen.UseErlaubnisNr);
    EXPECT_FALSE(window.dbSuche.Transaction.isActive());

    // A double click on the emptied grid opens nothing.
    QTest::mouseClick(window.agbAuswahlOeffnen, Qt::LeftButton);
    EXPECT_FALSE(main->AnlagenOpen);
}

TEST_F(SearchWindowTest, DoubleClickOpensThePlantAndAnOpenPlantWindowSavesItsEditFirst) {
    const int keh = plantOf("KEH-2006-014");
    const int la = plantOf("LA-2007-233");
    openSearch();
    start();
    doubleClick(rowOf(keh));
    ASSERT_TRUE(main->AnlagenOpen);
    auto* plants = dynamic_cast<TfrmAnlagen*>(main->FindChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(plants, nullptr);
    window = plants; // the fixture deletes it
    EXPECT_EQ(plants->aedAnlagenID->text().toInt(), keh);
    // The field that carries the chosen plant's id is back to a single blank once the plant window
    // is open, so the id does not linger for a later opening.
    EXPECT_EQ(main->SelectedAnlID, " ");

    // Changed on screen but not saved. Choosing another plant from the search must store it before
    // the window moves on.
    qobject_cast<QLineEdit*>(plants->control("edtStrasse"))->setText("Geänderte Straße 1");
    search->asgResults->setCurrentCell(rowOf(la), 1);
    QTest::mouseClick(search->agbAuswahlOeffnen, Qt::LeftButton);
    QApplication::processEvents();
    // The open plant window is reused and loads the other plant; no second window appears.
    EXPECT_EQ(main->FindChildWindow(ChildWindow::Anlagen), plants);
    EXPECT_EQ(plants->aedAnlagenID->text().toInt(), la);
    EXPECT_EQ(stored("SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {keh}), "Geänderte Straße 1");
    // The first plant's lock is free again, the second's taken.
    EXPECT_EQ(stored("SELECT k.\"IPAdresse\" FROM \"tblkunden\" k JOIN \"tblanl\" a ON a.\"KundenID\" = "
                     "k.\"KundenID\" WHERE a.\"AnlID\" = ?",
                     {keh}),
              "-");

    // A plant whose check fails stays, with its edit.
    qobject_cast<QLineEdit*>(plants->control("edtErlaubnisnummer"))->clear();
    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    doubleClick(rowOf(keh));
    EXPECT_EQ(plants->aedAnlagenID->text().toInt(), la);
    EXPECT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(search->isEnabled());
}

TEST_F(SearchWindowTest, ExportsWriteEveryRowAndColumnAndXmlOnlyPlants) {
    TfrmSuche& window = openSearch();
    start();
    // The heading row and the six demo plants.
    ASSERT_EQ(window.asgResults->rowCount(), 7);

    services->fileAnswers.push_back(dir.filePath("ergebnis.csv"));
    QTest::mouseClick(window.agbExportCSV, Qt::LeftButton);
    ASSERT_EQ(services->fileDialogs.size(), 1u);
    EXPECT_EQ(services->fileDialogs[0].caption, "Ravek 4.0 - CSV-Export (Suchergebnisse | Schlammabfuhren)");
    QFile csv(dir.filePath("ergebnis.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The lines end in CR LF, so splitting leaves an empty part after the last one, which is
    // skipped. What remains is one heading line and six plants.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    // endsWith tolerates characters in front of the first heading, such as a byte order mark,
    // while the order and spelling of the headings stay fixed.
    EXPECT_TRUE(
        lines[0].endsWith("TFID,Erlaubnisnummer,PLZ,Ort,Ortsteil,Straße,HNr.,Verfahren,Letzte Wartung,CSB,"
                          "BSB5,Eigenwartung,Bewertung"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines.join('\n').contains("KEH-2006-014"));

    services->fileAnswers.push_back(dir.filePath("ergebnis.xlsx"));
    QTest::mouseClick(window.agbExportExcel, Qt::LeftButton);
    EXPECT_EQ(services->fileDialogs[1].caption,
              "Ravek 4.0 - Microsoft Excel-Export (Suchergebnisse | Schlammabfuhren)");
    k4::zip::ZipReader workbook(dir.filePath("ergebnis.xlsx"));
    // The texts are looked for in the sheet itself, so the export has to write them into the
    // cells. A separate table of shared strings would fail these checks.
    const auto strings = workbook.read("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(strings.has_value());
    EXPECT_TRUE(QString::fromUtf8(*strings).contains("KEH-2006-014"));
    EXPECT_TRUE(QString::fromUtf8(*strings).contains("Erlaubnisnummer"));

    // A cancelled dialog writes nothing.
    services->fileAnswers.push_back(QString());
    QTest::mouseClick(window.agbExportCSV, Qt::LeftButton);
    EXPECT_TRUE(services->dialogs.empty());

    // Given without an ending on purpose: the export adds .xml.zip, and the archive is opened
    // under that name below.
    services->fileAnswers.push_back(dir.filePath("Anlagen"));
    services->messageBoxAnswers.push_back(0x00000400); // the export's end message
    QTest::mouseClick(window.agbExportXML, Qt::LeftButton);
    const auto list = k4::zip::ZipReader(dir.filePath("Anlagen.xml.zip")).read("Ravek_TransferListe.xml");
    ASSERT_TRUE(list.has_value());
    // The list has to be decoded from its own character set before it is searched. One entry for
    // each of the six plants is expected.
    EXPECT_EQ(k4::text::decode(k4::text::Charset::Iso8859_15, *list).count("<TransferSatz_Anlage>"), 6);

    // The plant page is covered above; these are the remaining pages. Each finds rows with the
    // criteria it opens with, as the enabled CSV button shows, and none of them offers the XML
    // export.
    for (int page = 1; page < 6; ++page) {
        choosePage(page);
        start();
        EXPECT_TRUE(window.agbExportCSV->isEnabled()) << page;
        EXPECT_FALSE(window.agbExportXML->isEnabled()) << page;
    }
}

} // namespace
