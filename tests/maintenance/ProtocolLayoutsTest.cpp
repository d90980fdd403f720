/*
 * Prepares the maintenance protocol from its report templates against a demo database and checks
 * what stands on the finished pages. A test first changes stored rows through execute, which
 * commits, and then calls prepare, which loads a template into a new TReports, attaches the
 * protocol layouts and runs it. The checks read only the prepared pages, so a later change to the
 * database needs another prepare. Objects drawn by the layouts are recognised by names made of the
 * band name and "_Obj", while the template's own objects are looked up by their full names. Found
 * items point into the report, so the runner must outlive them.
 */
#include "maintenance/ProtocolLayouts.h"
#include "maintenance/ProtocolLayoutTables.h"
#include "store/ChecklistCatalogue.h"

#include "core/uReports.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/report/ReportDefinition.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

using namespace k4;
using namespace k4::maintenance;
using namespace k4::store;
using report::ItemKind;
using report::ReportObject;

namespace {

// Geometry on the prepared pages is in report units; expected sizes given in centimetres are
// multiplied by this.
constexpr double kCm = report::kUnitsPerCm;

// The items of a prepared report in print order, with the page they stand on.
struct PrintedItem {
    // Zero-based index into the report's pages.
    int page;
    // Not owned: it points into the pages of the runner and is valid only as long as that report
    // and its pages exist.
    const ReportObject* item;
};

// A demo database on the test server and the maintenances of its first plant
// (the activated-sludge plant: three chambers, the second with a fat
// separator, one biological stage, filtration, discharge into a sewer).
class MaintenanceProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        db::ConnectParams params = programDatabase.adminParams();
        connection.connect(params);
        programDatabase.activate();

        // The order by WrtID matters, because the tests address the maintenances by their position
        // in this result.
        const db::Dataset rows = select("SELECT w.\"WrtID\", w.\"AnlID\" FROM \"tblwrt\" w JOIN "
                                        "\"tblanl_erlaubnis\" e ON e.\"AnlID\" = w.\"AnlID\" "
                                        "WHERE e.\"ErlaubnisNr\" = 'KEH-2006-014' ORDER BY w.\"WrtID\"");
        // The rows below are taken by position, so demo data with another number of maintenances
        // must stop here. A fatal failure in SetUp keeps googletest from running the test body.
        ASSERT_EQ(rows.rowCount(), 3);
        withoutDefects = rows.field(0, 0).asInt();
        withDefects = rows.field(1, 0).asInt();
        plantId = rows.field(0, 1).asInt();
        // The picture of a ticked box, against which isTicked compares the printed ones.
        checked.load(QStringLiteral(K4_SOURCE_DIR "/daten/img/R10_checked.png"));
        // With a null image no real picture would compare as ticked, and the checks for unticked
        // boxes would pass without proving anything.
        ASSERT_FALSE(checked.isNull());
    }

    // Needs no commit, since it only reads; the returned dataset is used after the transaction has
    // ended.
    db::Dataset select(const char* sql, const db::Params& params = {}) {
        db::Transaction transaction(connection);
        return db::select(transaction, QString::fromUtf8(sql), params);
    }

    // The commit is what makes a change visible to the transactions of a report prepared
    // afterwards.
    void execute(const char* sql, const db::Params& params = {}) {
        db::Transaction transaction(connection);
        db::exec(transaction, QString::fromUtf8(sql), params);
        transaction.commit();
    }

    // Prepares the protocol of a maintenance; the flags of both layout calls
    // of the template are rewritten for the short form.
    std::unique_ptr<TReports> prepare(int wrtId, bool data = true, bool shortForm = false,
                                      const QString& fileName = QStringLiteral("R10_QX4.fr3")) {
        // Each call builds a fresh runner, so nothing of an earlier run carries over; the caller
        // owns it.
        auto runner = std::make_unique<TReports>();
        runner->Layouts = ProtocolLayouts();
        runner->Connection = &connection;
        runner->DatabaseName = programDatabase.connectString();
        EXPECT_TRUE(runner->LoadReport(fileName));
        // The flag stands as a literal in the script text of the bands, so it can be replaced only
        // after the template is loaded and before it is prepared. Only the second argument
        // changes; boolData still comes from the call below.
        if (shortForm) {
            for (auto& page : runner->Report->definition().pages) {
                for (auto& band : page.bands)
                    band.beforePrint.replace(QStringLiteral("(boolData, False,"),
                                             QStringLiteral("(boolData, True,"));
            }
        }
        const int prepared = runner->PrepareReport(true, wrtId, data, true, true, QStringLiteral("logo.jpeg"),
                                                   QStringLiteral("Erstellt mit Klarion Version 4.0.49.1"),
                                                   QStringLiteral("normal.fs3"));
        // This has to be EXPECT, as googletest's fatal assertions cannot be used in a function
        // that returns a value. The report's own errors serve as the message.
        EXPECT_EQ(prepared, 1) << runner->Report->errors().join(u'\n').toStdString();
        return runner;
    }

    static std::vector<PrintedItem> printed(const TReports& runner) {
        std::vector<PrintedItem> items;
        const auto& pages = runner.Report->pages();
        for (std::size_t p = 0; p < pages.size(); ++p) {
            // The item is bound by reference because its address is kept; the address of a copy
            // would dangle after the loop step.
            for (const auto& item : pages[p].items)
                items.push_back({static_cast<int>(p), &item});
        }
        return items;
    }

    // Texts that a run added to the bands whose names start with the prefix.
    static QStringList textsOf(const TReports& runner, const QString& bandPrefix) {
        QStringList texts;
        for (const auto& [page, item] : printed(runner)) {
            // The list keeps print order, so a caption is followed by what was drawn after it. The
            // reading checks rely on that.
            if (item->kind == ItemKind::Text && item->name.startsWith(bandPrefix))
                texts.append(item->text);
        }
        return texts;
    }

    // Returns the first match in print order, or null if nothing of that name was printed, which
    // the tests also use to show that a band is absent.
    static const ReportObject* findPrinted(const TReports& runner, const QString& name) {
        for (const auto& [page, item] : printed(runner)) {
            if (item->name == name)
                return item;
        }
        return nullptr;
    }

    // K4_KEEP_PROTOCOL_PDF names a folder that keeps the PDF for a look at the form.
    static void keepPdf(const TReports& runner, const QString& name) {
        // Nothing is written when the variable is unset or empty, so a normal run leaves no files
        // there.
        if (const QString folder = qEnvironmentVariable("K4_KEEP_PROTOCOL_PDF"); !folder.isEmpty())
            runner.Report->exportPdf(QDir(folder).filePath(name));
    }

    // QImage compares the picture contents, so a box counts as ticked whichever object or column
    // it belongs to.
    bool isTicked(const ReportObject& picture) const { return picture.image == checked; }

    // The box in a column (1 to 6) of the first row of a band whose caption is the text.
    const ReportObject* boxOf(const TReports& runner, const QString& bandPrefix, const QString& caption,
                              double columnLeft) const {
        // The column is given as columnLeft, the distance in report units from the left edge of
        // the caption to that of the box, for example 4.2 cm for "i.O." and 10.8 cm for "gering".
        const auto items = printed(runner);
        for (const auto& [page, item] : items) {
            if (item->kind != ItemKind::Text || !item->name.startsWith(bandPrefix) || item->text != caption)
                continue;
            for (const auto& [boxPage, box] : items) {
                // The same position can occur on several pages, so the page must match as well.
                // Top edges must agree to find the box of the same row. A caption without a box at
                // that distance is passed over and the next one with the same text is tried.
                if (boxPage == page && box->kind == ItemKind::Picture && box->name.startsWith(bandPrefix) &&
                    qAbs(box->geometry.top() - item->geometry.top()) < 0.01 &&
                    qAbs(box->geometry.left() - item->geometry.left() - columnLeft) < 0.01)
                    return box;
            }
        }
        return nullptr;
    }

    // Declared before the connection, so it is destroyed after it and the connection is gone
    // before its database. googletest creates the fixture anew for each test, so changes made by
    // one test do not reach the next.
    test::TestDatabase programDatabase{test::TestDatabase::Content::Demo};
    db::Connection connection;
    test::ScopedScriptedServices services;
    int withoutDefects = 0;
    int withDefects = 0;
    int plantId = 0;
    QImage checked;
};

TEST_F(MaintenanceProtocol, LayoutTablesCoverEveryCatalogueColumnButTheSampleOnce) {
    QStringList drawn;
    auto collect = [&](const std::vector<ProtocolRow>& rows) {
        for (const ProtocolRow& row : rows) {
            // Headings only print a caption and stand for no column.
            if (row.isHeading())
                continue;
            // A row that continues the one before shares its stem. The two columns _nE and _iO
            // belong to the first of them and would otherwise be counted twice.
            if (!row.continues())
                drawn << row.Stem + QStringLiteral("_nE") << row.Stem + QStringLiteral("_iO");
            // An empty cell holds a place in the grid without a column behind it.
            for (const ProtocolCell& cell : row.Cells) {
                if (cell.Kind != ProtocolCellKind::Empty)
                    drawn << row.Stem + u'_' + cell.Suffix;
            }
        }
    };
    collect(ProtocolChamberRows());
    collect(ProtocolBioRows());
    for (const auto& kind : ProtocolFurtherTreatmentLayouts())
        collect(kind.Rows);
    collect(ProtocolOtherRows());

    QStringList catalogue;
    for (const auto& family : ChecklistCatalogue::families()) {
        // The samples are not drawn by these row tables, so their columns would show up as
        // missing.
        if (family.Family == ChecklistFamily::Proben)
            continue;
        for (const auto& item : family.Items) {
            for (const auto& option : item.Options)
                catalogue << item.columnName(option);
        }
    }
    // The comparison below would still hold if a column vanished from both the tables and the
    // catalogue; the fixed number notices that.
    EXPECT_EQ(drawn.size(), 490);
    EXPECT_EQ(QSet<QString>(drawn.begin(), drawn.end()).size(), drawn.size()) << "a column is drawn twice";
    // Drawing order and catalogue order differ, so both are sorted and the comparison is about
    // content alone.
    drawn.sort();
    catalogue.sort();
    EXPECT_EQ(drawn, catalogue);
}

TEST_F(MaintenanceProtocol, FullProtocolShowsTheRecordedTicksReadingsAndChamberSeparators) {
    auto runner = prepare(withDefects);
    const auto& pages = runner->Report->pages();
    ASSERT_GE(pages.size(), 2u);

    // One grid per active chamber, each 11 rows and 2 units high; the separator
    // row is captioned only for the chamber with a fat separator.
    std::vector<QStringList> chambers;
    // Collected over all chambers in print order.
    std::vector<double> lineHeights;
    for (const auto& [page, item] : printed(*runner)) {
        // A chamber's title opens a new list and the grid texts after it go into the last one, so
        // the title has to be printed before its grid.
        if (item->name == u"memVKTitel")
            chambers.emplace_back();
        else if (item->name.startsWith(u"chdVK_1_Obj") && item->kind == ItemKind::Text)
            chambers.back().append(item->text);
        else if (item->name.startsWith(u"chdVK_1_Obj") && item->kind == ItemKind::Line)
            lineHeights.push_back(item->geometry.height());
    }
    ASSERT_EQ(chambers.size(), 3u);
    EXPECT_FALSE(chambers[0].contains(QStringLiteral("Fettabscheider")));
    EXPECT_TRUE(chambers[1].contains(QStringLiteral("Fettabscheider")));
    EXPECT_TRUE(chambers[1].contains(QStringLiteral("Überpr. d. Fachbtr. erf.")));
    EXPECT_EQ(chambers[0].count(QStringLiteral("Korrosion")), 1);
    // Two vertical lines for each of the three chambers.
    ASSERT_EQ(lineHeights.size(), 6u);
    // Eleven rows of 0.5 cm make 5.5 cm, and the grid is 2 units higher than that.
    for (double height : lineHeights)
        EXPECT_NEAR(height, 11 * 0.5 * kCm + 2, 0.01);

    // Ticks follow the stored values: the slight-defects maintenance ticks
    // "gering", not "i.O.", in the chamber's ventilation row.
    const ReportObject* gering =
        boxOf(*runner, QStringLiteral("chdVK_1"), QStringLiteral("Lüftung"), 10.8 * kCm);
    const ReportObject* inOrder =
        boxOf(*runner, QStringLiteral("chdVK_1"), QStringLiteral("Lüftung"), 4.2 * kCm);
    ASSERT_TRUE(gering && inOrder);
    EXPECT_TRUE(isTicked(*gering));
    EXPECT_FALSE(isTicked(*inOrder));
    // The same caption and distance in the grid of the biological stage, where the same
    // maintenance is recorded as in order. A tick taken from the chamber's row by mistake would
    // fail here.
    const ReportObject* bioInOrder =
        boxOf(*runner, QStringLiteral("mdBR1"), QStringLiteral("Lüftung"), 4.2 * kCm);
    ASSERT_TRUE(bioInOrder);
    EXPECT_TRUE(isTicked(*bioInOrder));

    // Readings with the value right after their caption; template pictures ticked by their columns.
    const QStringList bio = textsOf(*runner, QStringLiteral("mdBR1_Obj"));
    // Readings print with one decimal and a comma, whatever number of digits is stored.
    EXPECT_TRUE(bio.contains(QStringLiteral("9960,0"))) << bio.join(u'|').toStdString();
    EXPECT_TRUE(bio.contains(QStringLiteral("5,0")));
    EXPECT_TRUE(bio.contains(QStringLiteral("Stärke Kohlelamellen [mm]:")));
    const QStringList filtration = textsOf(*runner, QStringLiteral("mdWG1_Obj"));
    EXPECT_TRUE(filtration.contains(QStringLiteral("640,5")));
    EXPECT_EQ(findPrinted(*runner, QStringLiteral("memWG1"))->text, QStringLiteral("Filtration"));
    const QStringList other = textsOf(*runner, QStringLiteral("mdSO_Obj"));
    // Headings and rows follow the parts the plant has: the pump shafts appear with their first
    // shaft only, and the buffer tank group is missing together with its heading.
    EXPECT_TRUE(other.contains(QStringLiteral("[PUMPENSCHÄCHTE]")));
    EXPECT_TRUE(other.contains(QStringLiteral("Schacht 1")));
    EXPECT_FALSE(other.contains(QStringLiteral("Schacht 2")));
    EXPECT_FALSE(other.contains(QStringLiteral("[PUFFERBEHÄLTER]")));
    EXPECT_TRUE(other.contains(QStringLiteral("Einleitungsstelle")));
    EXPECT_FALSE(other.contains(QStringLiteral("Sickergraben")));
    EXPECT_TRUE(other.contains(QStringLiteral("505,0")));

    struct Picture {
        const char* name;
        bool ticked;
    };
    // Each group of pictures is checked with one ticked and one unticked member, so a rule that
    // ticks everything or nothing fails.
    for (const Picture& picture :
         {Picture{"picSA_B2", true}, Picture{"picSA_A1", false}, Picture{"picMD_A1", false},
          Picture{"picMD_B3", true}, Picture{"picPN_A1", true}, Picture{"picPN_B1", false}}) {
        const ReportObject* item = findPrinted(*runner, QString::fromLatin1(picture.name));
        ASSERT_TRUE(item) << picture.name;
        EXPECT_EQ(isTicked(*item), picture.ticked) << picture.name;
    }

    // No text of the grid overlaps another on its page.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // Starts empty on each page, since texts on different pages cannot overlap.
        std::vector<QRectF> texts;
        for (const auto& item : pages[p].items) {
            // Template texts are left out, and so are empty texts, which occupy an area but print
            // nothing.
            if (item.kind != ItemKind::Text || !item.name.contains(u"_Obj") || item.text.isEmpty())
                continue;
            // The printed text without its gaps; a reading's value starts where its caption's text ends.
            const QRectF text = item.geometry.adjusted(item.gapX, 2, -item.gapX, -2);
            for (const QRectF& other : texts) {
                const QRectF overlap = other.intersected(text);
                // Rectangles that do not meet give an empty intersection and the area 0. The limit
                // of one square unit leaves room for edges that merely touch after rounding.
                EXPECT_LT(overlap.width() * overlap.height(), 1.0) << item.text.toStdString();
            }
            texts.push_back(text);
        }
    }

    keepPdf(*runner, QStringLiteral("protokoll.pdf"));
    // Written into the program folder of the test database, independent of the folder for kept
    // copies.
    const QString pdf = QDir(programDatabase.programFolder()).filePath(QStringLiteral("protokoll.pdf"));
    ASSERT_TRUE(runner->Report->exportPdf(pdf));
    // A rough lower limit that tells a PDF with drawn pages from one with hardly any content.
    EXPECT_GT(QFileInfo(pdf).size(), 10000);
}

TEST_F(MaintenanceProtocol, SeparatorRowCaptionFollowsTheChambersSeparator) {
    // Chambers 1 to 3 get the kinds 0, 3 and 7; chamber 2 had 1 before.
    const int kinds[] = {0, 3, 7};
    for (int n = 1; n <= 3; ++n)
        execute("UPDATE \"tblanl_vk\" SET \"Abscheider\" = ? WHERE \"AnlID\" = ? AND \"VKNummer\" = ?",
                {kinds[n - 1], plantId, n});
    auto runner = prepare(withoutDefects);
    QStringList captions;
    int chamber = 0;
    std::vector<int> separatorRows;
    for (const auto& [page, item] : printed(*runner)) {
        if (item->name == u"memVKTitel")
            ++chamber;
        // The search for "abs" ignores case and so finds both the abbreviated "...abs." and
        // "Abscheider". The chamber number in front shows which grid the caption came from.
        if (item->name.startsWith(u"chdVK_1_Obj") && item->text.contains(u"abs", Qt::CaseInsensitive))
            captions << QString::number(chamber) + u':' + item->text;
    }
    // Kind 0 prints no caption, hence no entry starting with 1. Kind 3 has a caption of its own,
    // and 7 gets the general word.
    EXPECT_EQ(captions, QStringList({"2:Leichtflüssigkeitsabs.", "3:Abscheider"}));

    execute("UPDATE \"tblanl_vk\" SET \"Abscheider\" = 2 WHERE \"AnlID\" = ? AND \"VKNummer\" = 1",
            {plantId});
    // The pages of the first run still show the old kind, so the report is prepared again. The
    // captions above are copies and do not depend on the runner replaced here.
    runner = prepare(withoutDefects);
    EXPECT_TRUE(textsOf(*runner, QStringLiteral("chdVK_1_Obj")).contains(QStringLiteral("Stärkeabscheider")));
}

TEST_F(MaintenanceProtocol, BioFelderChoosesTheRowsOfAStage) {
    struct Case {
        const char* bioFelder;
        QStringList drawn;
        QStringList absent;
    };
    // Whole texts are compared, so "Beschickung" is not found inside "Stoßbeschickung". Both
    // filler rows carry the caption "Füllkörper"; only their cells, "nicht bewachsen" or "treiben
    // ab", tell which of the two was drawn.
    const Case cases[] = {
        {"|Beschickung|",
         {"Beschickung", "Schwimmsch. defekt", "Zählerstand [h]:"},
         {"Stoßbeschickung", "Lüftung"}},
        {"|Stossbesch1|", {"Stoßbeschickung", "Schwimms. defekt"}, {"Beschickung"}},
        {"|FuellKpFestbett|", {"Füllkörper", "nicht bewachsen", "verschlammt"}, {"treiben ab"}},
        {"|FuellKp|", {"Füllkörper", "treiben ab"}, {}},
        {"", {}, {"Lüftung", "Korrosion"}},
    };
    for (const Case& c : cases) {
        // Adds the row list to each failure below, including those reported inside prepare.
        SCOPED_TRACE(c.bioFelder);
        // The list belongs to the plant type and not to the maintenance. Each case overwrites the
        // one before, so nothing has to be restored.
        execute("UPDATE \"tbldef_anl_typen\" SET \"BioFelder\" = ? WHERE \"DefAnlTypenID\" = 13",
                {QString::fromUtf8(c.bioFelder)});
        auto runner = prepare(withoutDefects);
        const QStringList texts = textsOf(*runner, QStringLiteral("mdBR1_Obj"));
        for (const QString& text : c.drawn)
            EXPECT_EQ(texts.count(text), 1) << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        // Reached with the empty row list, which lists no row but still leaves the band itself on
        // the page.
        if (texts.isEmpty()) {
            // No row: the band keeps only its own objects, 1.5 cm and 2 units high.
            const auto* bottom = findPrinted(*runner, QStringLiteral("lnBR1Bottom"));
            const auto* top = findPrinted(*runner, QStringLiteral("lnBR1Left"));
            ASSERT_TRUE(bottom && top);
            EXPECT_NEAR(bottom->geometry.top() - top->geometry.top() + 6, 1.5 * kCm + 2, 0.01);
        }
    }
}

TEST_F(MaintenanceProtocol, AStageThatIsNotPresentIsAbsent) {
    // Presence is read from the maintenance's own stage rows. Swapping stage 1 for stage 2 shows
    // that each band follows its own number.
    execute("UPDATE \"tblwrt_bio\" SET \"Vorhanden\" = 0 WHERE \"WrtID\" = ? AND \"BioNummer\" = 1",
            {withoutDefects});
    execute("UPDATE \"tblwrt_bio\" SET \"Vorhanden\" = 1 WHERE \"WrtID\" = ? AND \"BioNummer\" = 2",
            {withoutDefects});
    auto runner = prepare(withoutDefects);
    // The prefix has no "_Obj" here, so texts of the template whose names start this way are ruled
    // out too.
    EXPECT_TRUE(textsOf(*runner, QStringLiteral("mdBR1")).isEmpty());
    EXPECT_EQ(findPrinted(*runner, QStringLiteral("lnBR1Bottom")), nullptr);
    // Stage 2 is of the plant type "Mehrkammergrube": its four rows and nothing else.
    const QStringList stage2 = textsOf(*runner, QStringLiteral("mdBR2_Obj"));
    // The filter looks for the word inside the texts, so this also excludes a second text that
    // merely contains it.
    EXPECT_EQ(stage2.filter(QStringLiteral("Lüftung")).size(), 1);
    EXPECT_TRUE(stage2.contains(QStringLiteral("Ablauf / Dichtigkeit")));
    EXPECT_FALSE(stage2.contains(QStringLiteral("Belüftung, Kompressor")));
}

TEST_F(MaintenanceProtocol, ShortFormHidesTheGridAndKeepsTheTicksOfTheTemplatePictures) {
    auto runner = prepare(withDefects, true, true);
    keepPdf(*runner, QStringLiteral("protokoll_kurz.pdf"));
    // Without "_Obj" in the prefix, each of these bands must print no text at all, neither from
    // the grid nor from the template.
    for (const char* band : {"chdVK_1", "mdBR1", "mdWG1", "mdSO", "mdUB1"})
        EXPECT_TRUE(textsOf(*runner, QString::fromLatin1(band)).isEmpty()) << band;
    // The full protocol prints and ticks this picture for the same maintenance; in the short form
    // it is not printed at all.
    EXPECT_EQ(findPrinted(*runner, QStringLiteral("picMD_B3")), nullptr);
    for (const char* picture : {"picPN_A1", "picSA_B2"}) {
        const ReportObject* item = findPrinted(*runner, QString::fromLatin1(picture));
        ASSERT_TRUE(item) << picture;
        EXPECT_TRUE(isTicked(*item)) << picture;
    }
}

TEST_F(MaintenanceProtocol, EmptyFormDrawsEveryRowWithoutTicksOrReadings) {
    // Uses the maintenance whose ticks and readings the full protocol shows, so any stored value
    // that slipped into the empty form would be noticed.
    auto runner = prepare(withDefects, false);
    keepPdf(*runner, QStringLiteral("protokoll_leer.pdf"));
    int boxes = 0;
    for (const auto& [page, item] : printed(*runner)) {
        if (item->kind != ItemKind::Picture)
            continue;
        ++boxes;
        EXPECT_FALSE(isTicked(*item)) << item->name.toStdString();
    }
    // Makes sure the loop had boxes to look at; without any picture its check would pass
    // unnoticed.
    EXPECT_GT(boxes, 300);
    const QStringList bio = textsOf(*runner, QStringLiteral("mdBR1_Obj"));
    EXPECT_TRUE(bio.contains(QStringLiteral("Belüftung, Kompressor")));
    // Lines to write on stand where the readings would be.
    EXPECT_GE(bio.count(QStringLiteral("______")), 3);
    EXPECT_FALSE(bio.contains(QStringLiteral("9960,0")));
}

TEST_F(MaintenanceProtocol, ReadingsPrintTheirValueRightAfterTheCaptionAndADashForNothing) {
    // One value for each rule: 12.34 is shortened to 12,3 and 7 gains a decimal. 0.04 would round
    // to 0,0 and therefore prints a dash, just like NULL and a stored 0.
    execute("UPDATE \"tblwrt_bio\" SET \"B_BelKompressor_Kohle\" = 12.34, \"B_BelKompressor_ZS\" = 0.04, "
            "\"B_SchlammRueckf_ZS\" = NULL, \"B_UeberschSchlAbz_ZS\" = 0, \"B_Tauchbelueftung_ZS\" = 7 "
            "WHERE \"WrtID\" = ? AND \"BioNummer\" = 1",
            {withDefects});
    auto runner = prepare(withDefects);
    const QStringList texts = textsOf(*runner, QStringLiteral("mdBR1_Obj"));
    // The occurrence counts from 0, because several rows share the caption "Zählerstand [h]:".
    auto readingAfter = [&](const char* caption, int occurrence) {
        // Starting at -1 makes the first search begin at index 0; each further search begins one
        // past the last hit. For occurrence 1 the second hit is taken, and the text after it is
        // the reading.
        qsizetype at = -1;
        for (int n = 0; n <= occurrence; ++n)
            at = texts.indexOf(QString::fromUtf8(caption), at + 1);
        // A missing caption gives a text that no reading can equal, so it shows up as a failure.
        return at < 0 ? QStringLiteral("(fehlt)") : texts.value(at + 1);
    };
    // Rows with readings in drawing order: Kompressor (Kohle, ZS), Tauchbelüftung, Schlammrückführung,
    // Überschussschlamm.
    EXPECT_EQ(readingAfter("Stärke Kohlelamellen [mm]:", 0), QStringLiteral("12,3"));
    EXPECT_EQ(readingAfter("Zählerstand [h]:", 0), QStringLiteral("-"));
    EXPECT_EQ(readingAfter("Zählerstand [h]:", 1), QStringLiteral("7,0"));
    EXPECT_EQ(readingAfter("Zählerstand [h]:", 2), QStringLiteral("-"));
    EXPECT_EQ(readingAfter("Zählerstand [h]:", 3), QStringLiteral("-"));
}

TEST_F(MaintenanceProtocol, FurtherTreatmentKindChoosesTitleAndRows) {
    struct Case {
        int verfahren;
        QString title;
        QString firstRow;
    };
    // The first row tells the kinds apart. A number without a layout, here 5, prints "-" as its
    // title and has no row.
    const Case cases[] = {
        {1, "Filtration", "Lüftung"},
        {4, "Schönungsteich", "Abwasserteich"},
        {2, "P-Elimination", "Korrosion"},
        {3, "Hygienisierung", "UV-Lampe"},
        {5, "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verfahren);
        // The process is part of the plant's data, so the same maintenance prints another section
        // once the plant is changed.
        execute("UPDATE \"tblanl_weitgb\" SET \"Verfahren\" = ? WHERE \"AnlID\" = ? AND \"WeitgbNummer\" = 1",
                {c.verfahren, plantId});
        auto runner = prepare(withDefects);
        EXPECT_EQ(findPrinted(*runner, QStringLiteral("memWG1"))->text, c.title);
        const QStringList texts = textsOf(*runner, QStringLiteral("mdWG1_Obj"));
        // On an empty list value(0) yields an empty text, which equals the empty first row
        // expected for 5.
        EXPECT_EQ(texts.value(0), c.firstRow);
    }
}

TEST_F(MaintenanceProtocol, DischargeAndPlantPartsChooseTheOtherRows) {
    struct Case {
        const char* setup;
        QStringList drawn;
        QStringList absent;
    };
    // The statements add up, since all cases run on one database: after the DELETE the discharge
    // record stays away for the cases that follow. A case that updates it must therefore stand
    // before that one.
    const Case cases[] = {
        {"UPDATE \"tblanl_einleitung\" SET \"EinlEinleitungIn\" = 4, \"K4Grundwasser\" = 1 WHERE \"AnlID\" = "
         "?",
         {"Stoßbeschickung", "Pumpe", "Hochwasseralarm", "Verteilerschacht", "Sickerschacht"},
         {"Sickergraben", "Sickermulde", "Einleitungsstelle"}},
        {"UPDATE \"tblanl_einleitung\" SET \"EinlEinleitungIn\" = 0 WHERE \"AnlID\" = ?",
         {"Einleitungsstelle"},
         {"Stoßbeschickung", "Sickergraben"}},
        // No discharge record: the empty value draws the groundwater rows and the discharge point.
        {"DELETE FROM \"tblanl_einleitung\" WHERE \"AnlID\" = ?",
         {"Stoßbeschickung", "Sickergraben", "Sickerschacht", "Sickermulde", "Einleitungsstelle"},
         {}},
        {"UPDATE \"tblanl_ps\" SET \"Vorhanden\" = 0 WHERE \"AnlID\" = ?",
         {"[KONTROLLE / EINLEITUNG]"},
         {"[PUMPENSCHÄCHTE]", "Schacht 1", "Pumpe 1"}},
        {"UPDATE \"tblanl_bio\" SET \"SchlammKompost\" = 1 WHERE \"AnlID\" = ? AND \"BioNummer\" = 4",
         {"[SCHLAMM-KOMPOSTIER-SYSTEM]", "Füllgrad", "Separator [%]:", "Entleerung Komposter"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each statement has a single question mark, which takes the plant.
        execute(c.setup, {plantId});
        auto runner = prepare(withDefects);
        const QStringList texts = textsOf(*runner, QStringLiteral("mdSO_Obj"));
        for (const QString& text : c.drawn)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(texts.contains(text)) << text.toStdString();
    }
}

TEST_F(MaintenanceProtocol, OlderLayoutReadsTheColumnsTheSchemaStillHasAndTheRestAsEmpty) {
    // Runs the older template through the same layouts and the same data as the newer one.
    auto runner = prepare(withDefects, true, false, QStringLiteral("R10.fr3"));
    std::vector<double> lineHeights;
    std::vector<double> lineLefts;
    for (const auto& [page, item] : printed(*runner)) {
        if (item->name.startsWith(u"chdVK_1_Obj") && item->kind == ItemKind::Line) {
            lineHeights.push_back(item->geometry.height());
            lineLefts.push_back(item->geometry.left());
        }
    }
    ASSERT_EQ(lineHeights.size(), 6u);
    // The chamber grid of this template has 13 rows instead of 11, which makes 6.5 cm and 2 units.
    EXPECT_NEAR(lineHeights[0], 13 * 0.5 * kCm + 2, 0.01);
    // The first two lines are the left and right edge of the first chamber's grid.
    EXPECT_NEAR(lineLefts[1] - lineLefts[0], 17.4 * kCm, 0.01);

    // Columns of both versions tick; the older ones read as empty.
    const ReportObject* gering = boxOf(*runner, QStringLiteral("chdVK_1"), QStringLiteral("Lüftung"), 428);
    // Box distances in this template are given directly in report units, 428 here and 164 below,
    // and differ from those of the newer grid.
    ASSERT_TRUE(gering);
    EXPECT_TRUE(isTicked(*gering));
    const ReportObject* pump =
        boxOf(*runner, QStringLiteral("chdVK_1"), QStringLiteral("Pufferspeicher"), 164);
    // The row and its box must still be drawn even though its value reads as empty; only the tick
    // is missing.
    ASSERT_TRUE(pump);
    EXPECT_FALSE(isTicked(*pump));
    const QStringList other = textsOf(*runner, QStringLiteral("mdSO_Obj"));
    EXPECT_TRUE(other.contains(QStringLiteral("Einleitungsstelle")));
    EXPECT_FALSE(other.contains(QStringLiteral("Sickergrube")));
    // The band is called mdBR in this template, without a stage number, so the prefix mdBR1 of the
    // other tests would find nothing.
    const QStringList bio = textsOf(*runner, QStringLiteral("mdBR_Obj"));
    EXPECT_TRUE(bio.contains(QStringLiteral("Lüftung")));
    EXPECT_FALSE(bio.contains(QStringLiteral("Pflanzenbeet")));
    for (const char* picture : {"picMD_B3", "picPN_A1"})
        EXPECT_TRUE(isTicked(*findPrinted(*runner, QString::fromLatin1(picture)))) << picture;
    EXPECT_FALSE(isTicked(*findPrinted(*runner, QStringLiteral("picUB_A1"))));
    keepPdf(*runner, QStringLiteral("protokoll_alt.pdf"));
}

} // namespace
