/*
 * Prepares the plant report for one plant of the demo data and inspects the finished pages: texts,
 * positions, page breaks, PDF export and the preview window. The fixture finds the plant by its
 * permit number over an admin connection, and the report reads through that same connection. A
 * test calls prepare(), which loads the layout and then fills it, and only after that looks at the
 * pages, exports them or shows them. The pump test changes the plant's rows before it prepares the
 * report, so the order of these two steps matters.
 */
#include "core/uReports.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/ReportItems.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <QDir>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// The demo data set on the test server, with the program folder of a test database.
class PlantReport : public ::testing::Test {
protected:
    void SetUp() override {
        k4::db::ConnectParams params = programDatabase.adminParams();
        connection.connect(params);
        programDatabase.activate();

        k4::db::Transaction transaction(connection);
        // Looking the plant up by its permit number keeps the tests independent of the key it has
        // in the demo data.
        plantId = k4::db::select(
                      transaction,
                      QStringLiteral("SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?"),
                      {QStringLiteral("KEH-2006-014")})
                      .field(0, 0)
                      .asInt();
        // A fatal failure here keeps the test body from running without a usable plant.
        ASSERT_GT(plantId, 0);
    }

    // Returns -1 when the layout cannot be loaded and otherwise the result of PrepareReport, where
    // the tests expect 1. The runner gets only a pointer to the fixture's connection, which
    // outlives it because the runners are local to the test bodies.
    int prepare(TReports& runner) {
        runner.Connection = &connection;
        runner.DatabaseName = programDatabase.connectString();
        if (!runner.LoadReport(QStringLiteral("R04_QX4.fr3")))
            return -1;
        return runner.PrepareReport(true, plantId, true, true, true, QStringLiteral("logo.jpeg"),
                                    QStringLiteral("Erstellt mit Ravek Version 4.0.49.1"),
                                    QStringLiteral("normal.fs3"));
    }

    static QStringList itemTexts(TReports& runner, const QString& name) {
        return k4::test::itemTexts(*runner.Report, name);
    }

    k4::test::TestDatabase programDatabase{k4::test::TestDatabase::Content::Demo};
    // Declared after programDatabase, so the connection is destroyed before the database it points
    // to.
    k4::db::Connection connection;
    k4::test::ScopedScriptedServices services;
    int plantId = 0;
};

} // namespace

TEST_F(PlantReport, PreparesEveryPartOfTheDemoPlantWithoutOverlappingTexts) {
    TReports runner;
    ASSERT_EQ(prepare(runner), 1) << runner.Report->errors().join(u'\n').toStdString();
    const auto& pages = runner.Report->pages();
    // Two pages are the least that lets the page numbers and the repeated footer show anything.
    ASSERT_GE(pages.size(), 2u);

    EXPECT_EQ(itemTexts(runner, QStringLiteral("memErlaubnisNr")), QStringList({"KEH-2006-014"}));
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memSubTitle")).value(0),
              QStringLiteral("Kleinkläranlage, Erlaubnis-Nr. KEH-2006-014"));
    const QStringList volumes = itemTexts(runner, QStringLiteral("memKammerVolumen"));
    ASSERT_EQ(volumes.size(), 12);
    // The first three volumes make up the total checked below: 5,25 + 6,00 + 6,75 = 18,00. The
    // fourth is printed as 0,00 and not left blank.
    EXPECT_EQ(volumes.mid(0, 4), QStringList({"5,25", "6,00", "6,75", "0,00"}));
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memKammerK1")).mid(0, 3),
              QStringList({"1,75", "2,00", "2,25"}));
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memGesamtVolumen")), QStringList({"18,00 m³"}));
    // simplified() trims the text and reduces runs of white space to one blank, so the spacing
    // between the parts of the name does not matter.
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memEigentuemerName")).value(0).simplified(),
              QStringLiteral("Andreas Huber"));
    for (const char* section :
         {"memSecBio", "memSecWeitgb", "memSecPumpen", "memSecEinleitung", "memSecEigentuemer"})
        EXPECT_EQ(itemTexts(runner, QString::fromLatin1(section)).size(), 1) << section;
    const QString total = QString::number(pages.size());
    // The last label has to name the final page count twice, for example "Seite 2 von 2" for two
    // pages.
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memPage")).last(), "Seite " + total + " von " + total);
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memFooter")).size(), static_cast<int>(pages.size()));
    const auto* logo = pages[0].findItem(QStringLiteral("picLogo"));
    // Has to be fatal, because the next line dereferences the pointer.
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->image.isNull());

    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Item positions are relative to their own page, so the list starts empty for each page.
        // Otherwise texts at the same place on two pages would count as overlapping.
        std::vector<QRectF> texts;
        for (const auto& item : pages[p].items) {
            if (item.kind != k4::report::ItemKind::Text)
                continue;
            EXPECT_LE(item.geometry.bottom(), pages[p].size.height()) << item.name.toStdString();
            for (const QRectF& other : texts) {
                const QRectF overlap = other.intersected(item.geometry);
                EXPECT_LT(overlap.width() * overlap.height(), 1.0)
                    << "page " << p + 1 << ": " << item.name.toStdString() << " overlaps";
            }
            texts.push_back(item.geometry);
        }
    }
}

// The demo plant's pump table starts at the foot of the first page: its heading and its
// column captions must move to the next page together with its first row.
TEST_F(PlantReport, APumpTableHeadingStaysOnThePageOfItsFirstRow) {
    TReports runner;
    ASSERT_EQ(prepare(runner), 1) << runner.Report->errors().join(u'\n').toStdString();
    // Gives the index of the first page that holds an item of this name, or -1 when no page has
    // one.
    const auto pageOf = [&](const QString& name) {
        const auto& pages = runner.Report->pages();
        for (std::size_t p = 0; p < pages.size(); ++p) {
            if (pages[p].findItem(name))
                return static_cast<int>(p);
        }
        return -1;
    };
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memPumpeSchacht")), QStringList({"Schacht 1"}));
    EXPECT_EQ(itemTexts(runner, QStringLiteral("memSecPumpen")).size(), 1);
    // Without this check two missing items would compare as equal, -1 with -1, and the comparisons
    // below would pass.
    ASSERT_NE(pageOf(QStringLiteral("memPumpeSchacht")), -1);
    EXPECT_EQ(pageOf(QStringLiteral("memSecPumpen")), pageOf(QStringLiteral("memPumpeSchacht")));
    EXPECT_EQ(pageOf(QStringLiteral("memPumpenSpalte")), pageOf(QStringLiteral("memPumpeSchacht")));
}

TEST_F(PlantReport, PumpTableRowsFollowEachOtherAndNoPumpPrintsItsNote) {
    struct Case {
        int pumps;
        QStringList rows;
    };
    for (const Case& c : {Case{0, {}}, Case{3, {"Schacht 1", "Schacht 2", "Schacht 3"}}}) {
        // The pump rows already exist and only their flag is switched. A limit of 3 marks the
        // numbers up to 3 as present and clears the others, and a limit of 0 leaves no pump
        // numbered from 1 upwards. The update uses the connection the report reads from.
        ASSERT_TRUE(connection.execute(
            QStringLiteral("UPDATE \"tblanl_ps\" SET \"Vorhanden\" = IIF(\"PSNummer\" <= ?, 1, 0) "
                           "WHERE \"AnlID\" = ?"),
            {c.pumps, plantId}));
        TReports runner;
        ASSERT_EQ(prepare(runner), 1) << runner.Report->errors().join(u'\n').toStdString();
        // The section heading is printed once in both cases, even when only the note follows it.
        EXPECT_EQ(itemTexts(runner, QStringLiteral("memSecPumpen")).size(), 1) << c.pumps;
        EXPECT_EQ(itemTexts(runner, QStringLiteral("memPumpeSchacht")), c.rows);
        EXPECT_EQ(itemTexts(runner, QStringLiteral("memKeinePumpen")).size(), c.pumps == 0 ? 1 : 0);
        // Rows on one page follow each other without a gap.
        std::vector<std::pair<std::size_t, QRectF>> rows;
        const auto& pages = runner.Report->pages();
        for (std::size_t p = 0; p < pages.size(); ++p) {
            for (const auto& item : pages[p].items) {
                if (item.name == QLatin1String("memPumpeSchacht"))
                    rows.emplace_back(p, item.geometry);
            }
        }
        // Starting at the second row skips lists with no row or just one.
        for (std::size_t row = 1; row < rows.size(); ++row) {
            // A row that opens a new page has no row above it to touch, so only neighbours on the
            // same page are compared.
            if (rows[row].first == rows[row - 1].first) {
                EXPECT_NEAR(rows[row].second.top(), rows[row - 1].second.bottom(), 0.5) << "row " << row + 1;
            }
        }
    }
}

TEST_F(PlantReport, ExportsAPdfAndOpensThePreviewWithItsButtons) {
    TReports runner;
    ASSERT_EQ(prepare(runner), 1) << runner.Report->errors().join(u'\n').toStdString();
    const QString pdf = QDir(programDatabase.programFolder()).filePath(QStringLiteral("anlage.pdf"));
    ASSERT_TRUE(runner.Report->exportPdf(pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 10000);

    QStringList buttons;
    // ShowReport() does not return while the preview is open, so the inspection has to be queued
    // beforehand. The timer fires once the preview's event loop runs.
    QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        for (const auto* button : preview->findChildren<QToolButton*>())
            buttons.append(button->text());
        // Closing the preview lets ShowReport() return; without this the test would wait forever.
        preview->close();
    });
    runner.ShowReport();
    // findChildren searches all levels of the window, so one more tool button anywhere in the
    // preview would change this list.
    EXPECT_EQ(buttons, QStringList({"Drucken", "Suchen", "PDF", "Schließen"}));
}
