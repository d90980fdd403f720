/*
 * Prepares two reports from a demo database and checks the printed pages. The fixture connects the
 * program's shared connection before a test and disconnects it afterwards. A test prepares a
 * TReports, compares some item texts with the expected values, and then passes the runner to a
 * common check of layout and PDF export. Preparation has to succeed first, because that check
 * reads the pages left in the runner.
 */
#include "core/PlantTypeEvaluation.h"
#include "core/uFormAbout.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"

#include "support/ReportItems.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// The program's connections pointed at a demo database on the test server.
class DemoReports : public ::testing::Test {
protected:
    void SetUp() override {
        // The connect call gets no database from this test, so the test database has to be
        // activated before it.
        programDatabase.activate();
        dbMain().connect(DatabaseConnectParams());
    }
    void TearDown() override { dbMain().disconnect(); }

    void expectOnePageWithoutOverlaps(TReports& runner) {
        const auto& pages = runner.Report->pages();
        // Keeps pages[0] from being read when there is no page. The assertion leaves only this
        // helper; the calling test goes on.
        ASSERT_EQ(pages.size(), 1u);
        std::vector<QRectF> texts;
        for (const auto& item : pages[0].items) {
            if (item.kind != k4::report::ItemKind::Text)
                continue;
            EXPECT_LE(item.geometry.bottom(), pages[0].size.height()) << item.name.toStdString();
            for (const QRectF& other : texts) {
                const QRectF overlap = other.intersected(item.geometry);
                // Rectangles that only touch share no area, and slivers below one square unit
                // pass: 200 wide by 0.004 high gives 0.8.
                EXPECT_LT(overlap.width() * overlap.height(), 1.0) << item.name.toStdString() << " overlaps";
            }
            texts.push_back(item.geometry);
        }
        const QString pdf = QDir(programDatabase.programFolder()).filePath("report.pdf");
        ASSERT_TRUE(runner.Report->exportPdf(pdf));
        EXPECT_GT(QFileInfo(pdf).size(), 5000);
    }

    k4::test::TestDatabase programDatabase{k4::test::TestDatabase::Content::Demo};
    k4::test::ScopedScriptedServices services;
};

} // namespace

TEST_F(DemoReports, PlantTypeEvaluationOfTheDemoMaintenances) {
    std::vector<PlantTypeFigures> figures = ReadPlantTypeFigures(dbMain());
    ASSERT_FALSE(figures.empty());
    TReports runner;
    ASSERT_EQ(PreparePlantTypeEvaluation(runner), 1) << runner.Report->errors().join('\n').toStdString();
    const QStringList names = k4::test::itemTexts(*runner.Report, "memBezeichnung");
    // Guards the indexing by row below: one printed name per plant type, in the order in which the
    // figures were read.
    ASSERT_EQ(names.size(), static_cast<int>(figures.size()));
    for (std::size_t row = 0; row < figures.size(); ++row) {
        EXPECT_EQ(names[row], figures[row].name);
        // Every demo maintenance has a measured sample: the median is its value at position n × 0,5 - 1.
        EXPECT_EQ(k4::test::itemTexts(*runner.Report, "memP50")[row],
                  CodValueAt(figures[row].typeId, PercentilePosition(figures[row].measuredCount, 0.5)));
        // A single space is the text for a percentile without a value.
        EXPECT_NE(k4::test::itemTexts(*runner.Report, "memP90")[row], " ");
    }
    expectOnePageWithoutOverlaps(runner);
}

TEST_F(DemoReports, SystemReportFromTheMainMenu) {
    TReports runner;
    ASSERT_EQ(PrepareSystemReport(runner, SystemReportOrigin::MainMenu), 1)
        << runner.Report->errors().join('\n').toStdString();
    EXPECT_EQ(k4::test::itemTexts(*runner.Report, "memTitle"), QStringList({"Systembericht"}));
    expectOnePageWithoutOverlaps(runner);
}
