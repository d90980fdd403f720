/*
 * Runs the report engine from template to output: an XML template is loaded, datasets, variables
 * and host functions are attached, prepare() lays out the pages, and these are read back, exported
 * as PDF or shown in the preview. The fixture gives each test a table in memory, a report that
 * reads it and scripted answers in place of dialogs. Templates are loaded before anything is
 * prepared, and each prepare() builds the pages anew from the current data and variables. Faults
 * either reject a template on loading or are collected while preparing.
 */
#include "platform/db/Connection.h"
#include "platform/report/MemoryTable.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportError.h"

#include "support/FileWriteLimit.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace k4::report;

namespace {

// Pages 100 mm high with 10 mm margins: 80 mm (302.4 units) to print on.
constexpr double kMargin = 10 * kUnitsPerMm;

// Members are destroyed in reverse order, so the report goes before the dataset registered with
// it, and the dataset before the table it reads.
class ReportEngine : public ::testing::Test {
protected:
    // The callbacks capture the fixture and not the table's contents, so rows added or a table
    // closed later are seen by the next prepare().
    ReportEngine()
        : rows(QStringLiteral("Rows"),
               UserDataset::Requests{[this] { return table.eof(); }, [this] { table.first(); },
                                     [this] { table.next(); }, [this] { table.prior(); },
                                     [this](const QString& f) { return table.value(f); }}) {
        table.addField(QStringLiteral("Nr"));
        table.addField(QStringLiteral("Name"));
        table.createDataSet();
        report.addDataset(rows);
    }

    // The body is wrapped in the root element that the loader demands. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void load(const QByteArray& body) {
        const QString file = dir.filePath(QStringLiteral("test.fr3"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<report>" + body + "</report>");
        out.close();
        report.loadFromFile(file);
    }

    // Numbering starts at 1 on every call and the rows are appended, so a second call would repeat
    // the names.
    void fill(int count) {
        for (int i = 1; i <= count; ++i)
            table.appendRecord({QString::number(i), QStringLiteral("Zeile %1").arg(i)});
    }

    // Joins the texts of all pages in page order, which lets a test compare the whole output with
    // one list.
    QStringList allTexts() const {
        QStringList texts;
        for (const auto& page : report.pages())
            texts += page.texts();
        return texts;
    }

    QTemporaryDir dir;
    MemoryTable table;
    UserDataset rows;
    Report report;
    k4::test::ScopedScriptedServices services;
};

// The angle brackets of a field expression are written as entities here, since the template is XML
// and a bare one would open a tag.
const QByteArray kListPage = R"x(
  <page paper="210x100" margins="10,10,10,10">
    <band name="Header" kind="pageHeader" height="30"><text name="memHead" rect="0,0,300,20">Kopf</text></band>
    <band name="Title" kind="reportTitle" height="20"><text name="memTitle" rect="0,0,300,20">Liste</text></band>
    <band name="mdRows" kind="masterData" dataset="Rows" height="50">
      <text name="memRow" rect="10,5,300,20">[&lt;Rows."Name"&gt;]</text>
    </band>
    <band name="Footer" kind="pageFooter" height="20">
      <text name="memFoot" rect="0,0,300,20">Seite [Page] von [TotalPages]</text>
    </band>
  </page>)x";

} // namespace

TEST_F(ReportEngine, PrintsMasterRowsInOrderWithHeaderAndFooterOnEveryPage) {
    load(kListPage);
    fill(11);
    ASSERT_TRUE(report.prepare());
    // The pages are indexed right below, so a wrong count has to end the test here.
    ASSERT_EQ(report.pages().size(), 3u);
    // 302 units: header 30, footer 20, title 20 on the first page: 4 rows, then 5, then 2.
    EXPECT_EQ(report.pages()[0].texts(),
              QStringList({"Kopf", "Liste", "Zeile 1", "Zeile 2", "Zeile 3", "Zeile 4", "Seite 1 von 3"}));
    EXPECT_EQ(report.pages()[2].texts(), QStringList({"Kopf", "Zeile 10", "Zeile 11", "Seite 3 von 3"}));

    // Page 1 has no title, so its first row follows the header directly: 37.8 of margin, 30 of
    // header and 5 inside the band put the text at 72.8.
    const ReportObject* firstRow = report.pages()[1].findItem(QStringLiteral("memRow"));
    ASSERT_NE(firstRow, nullptr);
    EXPECT_NEAR(firstRow->geometry.left(), kMargin + 10, 1e-9);
    EXPECT_NEAR(firstRow->geometry.top(), kMargin + 30 + 5, 1e-9);
    const ReportObject* footer = report.pages()[1].findItem(QStringLiteral("memFoot"));
    // The footer is measured from the bottom: a page of 378 units less 37.8 of margin and 20 of
    // footer gives 320.2, however many rows stand above it.
    EXPECT_NEAR(footer->geometry.top(), 100 * kUnitsPerMm - kMargin - 20, 1e-9);
}

// Header, title and footer still print without any rows, so the report has one page and not none.
TEST_F(ReportEngine, EmptyOrClosedDatasetPrintsNoRows) {
    load(kListPage);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(allTexts(), QStringList({"Kopf", "Liste", "Seite 1 von 1"}));
    table.close();
    // The second run must give the same list and not a doubled one, as prepare() replaces the
    // earlier pages.
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(allTexts(), QStringList({"Kopf", "Liste", "Seite 1 von 1"}));
}

// The template's script calls back into the host before the bands are laid out, so items, heights
// and visibility changed there still shape the pages. A master band without a dataset prints once.
TEST_F(ReportEngine, HostCodeCreatesItemsHidesBandsAndFillsChildBandsDuringPreparation) {
    load(R"x(
      <script>Build(True)</script>
      <page paper="210x297">
        <band name="mdMain" kind="masterData" height="40" child="chdGrid">
          <text name="memMain" rect="0,0,200,20">Haupt</text>
        </band>
        <band name="chdGrid" kind="child" height="10"/>
        <band name="mdHidden" kind="masterData" height="20"><text rect="0,0,100,20">versteckt</text></band>
      </page>)x");
    report.addFunction(QStringLiteral("function Build(flag:boolean):integer"));
    report.setUserFunction([this](const QString& name, const QVariantList& arguments) -> QVariant {
        // The name arrives in upper case although the script writes Build, so a host function must
        // compare against that form.
        EXPECT_EQ(name, QStringLiteral("BUILD"));
        EXPECT_EQ(arguments, QVariantList({true}));
        Band* grid = report.findBand(QStringLiteral("chdGrid"));
        ReportObject caption;
        caption.text = QStringLiteral("[PUMPENSCHÄCHTE]");
        // Without this the bracketed caption would be evaluated as an expression and fail on an
        // unknown name.
        caption.expressions = false;
        caption.geometry = QRectF(136.06, 18.9, 94, 18.8);
        caption.style = QStringLiteral("Small");
        ReportObject& created = report.createObject(*grid, caption);
        EXPECT_EQ(created.name, QStringLiteral("Memo2")); // the hidden band holds Memo1
        // The caption ends at 18.9 + 18.8 = 37.7, which the template's height of 10 would not
        // hold.
        grid->height = 40;
        report.findBand(QStringLiteral("mdHidden"))->visible = false;
        return 1;
    });
    Style small;
    small.font = QFont(QStringLiteral("Arial"), 7);
    // The style is added after the template was loaded and is looked up by name, so it has to be
    // there before prepare() needs it.
    report.styles().add(QStringLiteral("Small"), small);

    ASSERT_TRUE(report.prepare()) << report.errors().join(u'\n').toStdString();
    ASSERT_EQ(report.pages().size(), 1u);
    EXPECT_EQ(report.pages()[0].texts(), QStringList({"Haupt", "[PUMPENSCHÄCHTE]"}));
    const ReportObject* created = report.pages()[0].findItem(QStringLiteral("Memo2"));
    ASSERT_NE(created, nullptr);
    EXPECT_NEAR(created->geometry.left(), kMargin + 136.06, 1e-9);
    // The child band stands right below its master band of 40, hence 37.8 + 40 + 18.9 = 96.7.
    EXPECT_NEAR(created->geometry.top(), kMargin + 40 + 18.9, 1e-9);
    EXPECT_DOUBLE_EQ(created->font.pointSizeF(), 7.0);
}

// An item without a name takes the first name of its kind that no item of the
// template has at that point, in page, band and item order, whatever the case.
TEST_F(ReportEngine, UnnamedItemsTakeTheFirstFreeNameOfTheirKind) {
    // The third text finds Memo1 given and memo2 taken despite its small letter, so it becomes
    // Memo3. In the second band Memo4 is taken, which leaves Memo5 and Memo6.
    load(R"x(
      <page paper="210x297">
        <band name="mdOne" kind="masterData" height="40">
          <text rect="0,0,10,10">a</text>
          <text name="memo2" rect="0,0,10,10">b</text>
          <text rect="0,0,10,10">c</text>
        </band>
        <band name="mdTwo" kind="masterData" height="40">
          <text name="Memo4" rect="0,0,10,10">d</text>
          <text rect="0,0,10,10">e</text>
          <text rect="0,0,10,10">f</text>
        </band>
      </page>)x");
    QStringList names;
    for (const char* band : {"mdOne", "mdTwo"})
        for (const ReportObject& object : report.findBand(QString::fromLatin1(band))->objects)
            names << object.name;
    EXPECT_EQ(names, QStringList({"Memo1", "memo2", "Memo3", "Memo4", "Memo5", "Memo6"}));
}

TEST_F(ReportEngine, BeforePrintHookChangesTextsAndFillsCrossTabs) {
    load(R"x(
      <page>
        <band name="Title" kind="reportTitle" height="30">
          <text name="memReportTitle" rect="0,0,400,20" expressions="false">Vorlage</text>
          <crosstab name="CrossResults" rect="20,25,100,20" cellHeight="18"/>
        </band>
        <band name="Summary" kind="summary" height="20"><text name="memEnd" rect="0,0,100,20">Ende</text></band>
      </page>)x");
    int crossCalls = 0;
    // The hook gets each item by reference and what it changes is printed. The title has
    // expressions switched off in the template, so the brackets in the new text stay as they are.
    report.setBeforePrint([&](ReportObject& item) {
        if (item.kind == ItemKind::Text && item.name == u"memReportTitle")
            item.text = QStringLiteral("Suchbericht: Anlagen [Ergebnisse]");
        if (item.kind == ItemKind::CrossTab && item.name == u"CrossResults") {
            ++crossCalls;
            // The values are added out of order yet print sorted by the first index and then the
            // second: Erlaubnis, Ort, 4711, Musterdorf.
            item.crossTab.addValue(1, 2, QStringLiteral("Musterdorf"));
            item.crossTab.addValue(0, 2, QStringLiteral("Ort"));
            item.crossTab.addValue(0, 1, QStringLiteral("Erlaubnis"));
            item.crossTab.addValue(1, 1, 4711);
        }
    });
    ASSERT_TRUE(report.prepare());
    // The cross tab passes through the hook once as a whole, not once for each of its four cells.
    EXPECT_EQ(crossCalls, 1);
    EXPECT_EQ(allTexts(), QStringList({"Suchbericht: Anlagen [Ergebnisse]", "Erlaubnis", "Ort", "4711",
                                       "Musterdorf", "Ende"}));
    const auto& page = report.pages()[0];
    // Every cell becomes an item of its own on the page, named after the cross tab and the two
    // indexes; cellHeight sets the distance of 18 between the rows.
    const ReportObject* head = page.findItem(QStringLiteral("CrossResults_0_1"));
    const ReportObject* cell = page.findItem(QStringLiteral("CrossResults_1_2"));
    ASSERT_TRUE(head && cell);
    EXPECT_NEAR(head->geometry.left(), kMargin + 20, 1e-9);
    EXPECT_NEAR(cell->geometry.top(), head->geometry.top() + 18, 1e-9);
    EXPECT_GT(cell->geometry.left(), head->geometry.left());
}

// One picture carries its data in the template, one borrows the image of another item and one is
// read from a file whose path comes from a variable.
TEST_F(ReportEngine, PicturesComeFromEmbeddedDataFilesOrOtherPictures) {
    QImage tick(17, 17, QImage::Format_ARGB32);
    tick.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tick.save(&buffer, "PNG");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));

    // Base64 has no quotes, ampersands or angle brackets, so the data can go into the attribute
    // without escaping.
    load(R"x(<page><band name="Title" kind="reportTitle" height="40">
        <picture name="picChecked" rect="0,0,17,17" visible="false" data=")x" +
         png.toBase64() + R"x("/>
        <picture name="picBox" rect="20,0,17,17" source="picChecked" frame="all"/>
        <picture name="picLogo" rect="40,0,80,40" file="[cLogoName]" visibleIf="boolLogo"/>
      </band></page>)x");
    report.variables().add(QStringLiteral("cLogoName"), dir.filePath(QStringLiteral("logo.png")));
    report.variables().add(QStringLiteral("boolLogo"), true);
    ASSERT_TRUE(report.prepare()) << report.errors().join(u'\n').toStdString();
    const auto& page = report.pages()[0];
    // The hidden picture does not reach the page but still serves as the source for picBox.
    EXPECT_EQ(page.findItem(QStringLiteral("picChecked")), nullptr);
    ASSERT_NE(page.findItem(QStringLiteral("picBox")), nullptr);
    EXPECT_EQ(page.findItem(QStringLiteral("picBox"))->image.size(), QSize(17, 17));
    ASSERT_NE(page.findItem(QStringLiteral("picLogo")), nullptr);
    // The image keeps its own 40 by 20 pixels; the 80 by 40 rectangle does not resample it.
    EXPECT_EQ(page.findItem(QStringLiteral("picLogo"))->image.size(), QSize(40, 20));

    // The condition is evaluated on each run, so a changed variable takes effect without loading
    // the template again.
    report.variables().add(QStringLiteral("boolLogo"), false);
    ASSERT_TRUE(report.prepare());
    EXPECT_EQ(report.pages()[0].findItem(QStringLiteral("picLogo")), nullptr);
}

TEST_F(ReportEngine, FaultsDuringPreparationAreCollectedAndShownOnce) {
    load(R"x(
      <page>
        <band name="Title" kind="reportTitle" height="60">
          <text name="memField" rect="0,0,100,20">[&lt;Rows."Missing"&gt;]</text>
          <text name="memVariable" rect="0,20,100,20">[nobody]</text>
          <text name="memGood" rect="0,40,100,20">gut</text>
        </band>
        <band name="mdNowhere" kind="masterData" dataset="Nowhere" height="20"/>
        <band name="mdCall" kind="masterData" height="20" beforePrint="Unknown()"/>
      </page>)x");
    // With a record present, the missing field is what is wrong with memField.
    fill(1);
    // The answer for the message box has to be queued before prepare() opens it.
    services->messageBoxAnswers.push_back(0x400);
    EXPECT_FALSE(report.prepare());
    // One fault each from the missing field, the unknown variable, the unknown dataset and the
    // unknown function: a fault does not stop the run, so the later ones are found too.
    EXPECT_EQ(report.errors().size(), 4);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.contains(u"memField"));
    EXPECT_TRUE(services->messageBoxes[0].text.contains(u"Nowhere"));
    // Pages are built even when prepare() returns false; items with a fault are left out and the
    // sound ones stay.
    EXPECT_EQ(allTexts(), QStringList({"gut"}));

    report.silent = true;
    EXPECT_FALSE(report.prepare());
    // The count is still the one from the first run: in silent mode the faults are reported by the
    // result and errors() alone.
    EXPECT_EQ(services->messageBoxes.size(), 1u);
}

TEST_F(ReportEngine, BrokenTemplatesAreRejectedWithTheirFault) {
    struct Case {
        QByteArray content;
        const char* fault;
    };
    // The second column is a word the message must contain. Unknown elements, attributes and band
    // kinds are rejected and not skipped, so a misspelt template cannot load with parts missing.
    const Case cases[] = {
        {"<report><page>", "XML"},
        {"no xml at all", "XML"},
        {"<styles/>", "Wurzelelement"},
        {"<report><chart/></report>", "chart"},
        {"<report><page><band><memo/></band></page></report>", "memo"},
        {"<report><page><band><text rect=\"1,2,3\"/></band></page></report>", "Rechteck"},
        {"<report><page><band><text colour=\"red\"/></band></page></report>", "colour"},
        {"<report><page><band kind=\"detail\"/></page></report>", "detail"},
        {"<report><query name=\"q\"/></report>", "SQL"},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QStringLiteral("broken.fr3"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        // Only ReportError is caught; an exception of another type would fail the test.
        try {
            report.loadFromFile(file);
            ADD_FAILURE() << "accepted: " << c.content.constData();
        } catch (const ReportError& error) {
            EXPECT_TRUE(error.message().contains(file)) << error.message().toStdString();
            // For malformed XML only the file's path is checked, not the wording of the fault.
            if (QByteArray(c.fault) != "XML") {
                EXPECT_TRUE(error.message().contains(QLatin1String(c.fault)))
                    << error.message().toStdString();
            }
        }
    }
    EXPECT_THROW(report.loadFromFile(dir.filePath(QStringLiteral("missing.fr3"))), ReportError);
}

// The variable reaches the query through the template's parameter as a value, never as part of the
// SQL text. Field names are matched whatever their case: the template asks for sectionkey and the
// column is SectionKey.
TEST_F(ReportEngine, TemplateQueryReadsTheDatabaseWithAVariableAsParameter) {
    k4::test::TestDatabase database;
    auto connection = database.connectAdmin();
    load(R"x(
      <query name="Settings">
        <sql>SELECT "SectionKey", "SectionValue" FROM "tblsys_ini" WHERE "Section" = :cSection ORDER BY "SectionKey"</sql>
        <param name="cSection" expression="cSection"/>
      </query>
      <page>
        <band name="mdSettings" kind="masterData" dataset="Settings" height="20">
          <text name="memKey" rect="0,0,300,20">[&lt;Settings."sectionkey"&gt;]: [&lt;Settings."SectionValue"&gt;]</text>
        </band>
      </page>)x");
    // The report gets a plain pointer, so the connection has to stay alive while prepare() reads
    // through it.
    report.setConnection(connection.get());
    // As a value this text equals no section name and gives no rows; pasted into the statement,
    // its quotes would change the condition and rows would print.
    report.variables().add(QStringLiteral("cSection"), QStringLiteral("General' OR 'x'='x"));
    ASSERT_TRUE(report.prepare()) << report.errors().join(u'\n').toStdString();
    EXPECT_TRUE(allTexts().isEmpty());

    report.variables().add(QStringLiteral("cSection"), QStringLiteral("General"));
    ASSERT_TRUE(report.prepare()) << report.errors().join(u'\n').toStdString();
    EXPECT_EQ(allTexts(), QStringList({"DatabaseDate: 14.07.2010", "DatabaseVersion: Klarion4 1.19"}));
}

// Without an attachment the queries cannot read: the preparation fails with
// the query's own fault instead of stopping at its shared transaction.
TEST_F(ReportEngine, TemplateQueryOnAConnectionWithoutAttachmentFailsWithItsOwnFault) {
    k4::db::Connection unconnected;
    load(R"x(
      <query name="Settings"><sql>SELECT "SectionKey" FROM "tblsys_ini"</sql></query>
      <page>
        <band name="mdSettings" kind="masterData" dataset="Settings" height="20">
          <text name="memKey" rect="0,0,300,20">[Settings."SectionKey"]</text>
        </band>
      </page>)x");
    report.setConnection(&unconnected);
    // Keeps the expected fault from opening a message box, for which no answer is queued.
    report.silent = true;
    EXPECT_FALSE(report.prepare());
    EXPECT_TRUE(
        report.errors().join(u'\n').contains(QStringLiteral("mdSettings: Keine Verbindung zur Datenbank.")))
        << report.errors().join(u'\n').toStdString();
}

TEST_F(ReportEngine, ExportsPdfAndPreviewsWithPrintZoomFindAndExport) {
    load(kListPage);
    fill(8);
    ASSERT_TRUE(report.prepare());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(report.exportPdf(pdf));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "%PDF");
    EXPECT_GT(written.size(), 1000);

    PdfExport exporter;
    // This does not suppress the question for the file name: the export button below still takes
    // its path from the scripted file answers.
    exporter.showDialog = false;
    PreviewOptions options;
    options.buttons = PreviewOptions::bit(PreviewButton::Print) | PreviewOptions::bit(PreviewButton::Zoom) |
                      PreviewOptions::bit(PreviewButton::Find) |
                      PreviewOptions::bit(PreviewButton::ExportQuick);
    // The options are single bits joined by or: 2097 is 2048 + 32 + 16 + 1, one bit for each of
    // the four buttons.
    EXPECT_EQ(options.buttons, 2097u);
    PreviewWindow preview(report.pages(), options, &exporter);
    preview.show();
    // The widgets are dereferenced further down, so a missing one must end the test here.
    ASSERT_TRUE(preview.printButton() && preview.zoomBox() && preview.findEdit() && preview.exportButton());
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);

    preview.zoomBox()->setCurrentIndex(4);
    EXPECT_DOUBLE_EQ(preview.pageView()->zoom(), 2.0);
    // The search ignores case, as the rows read Zeile. Eight rows hold a single match, and the
    // second search returns false because it does not start over from the top.
    preview.findEdit()->setText(QStringLiteral("zeile 7"));
    EXPECT_TRUE(preview.findNext());
    EXPECT_FALSE(preview.findNext());

    // The scripted print dialog answers false; the count shows that the button opened it exactly
    // once.
    services->printAnswers.push_back(false);
    preview.printButton()->click();
    EXPECT_EQ(services->printDialogs, 1);

    const QString quick = dir.filePath(QStringLiteral("quick.pdf"));
    services->fileAnswers.push_back(quick);
    preview.exportButton()->click();
    EXPECT_TRUE(QFile::exists(quick));
}

// A preview that is not maximized fits the page to its width and hands its size on to the next
// window. Once the user picks a zoom, resizing no longer changes it.
TEST_F(ReportEngine, ThePreviewShowsAWholePageWidthAndReopensAtTheSizeItWasLeftAt) {
    load(kListPage);
    fill(60);
    ASSERT_TRUE(report.prepare());
    PreviewOptions options;
    options.maximized = false;
    // The page view's parent is the area that shows it, so a view no wider than its parent needs
    // no sideways scrolling.
    const auto wholeWidthShown = [](const PreviewWindow& preview) {
        return preview.pageView()->width() <= preview.pageView()->parentWidget()->width();
    };
    {
        PreviewWindow preview(report.pages(), options, nullptr);
        preview.show();
        // Sizes are settled only when the pending layout and resize events have run, so they are
        // processed before measuring.
        QApplication::processEvents();
        EXPECT_TRUE(wholeWidthShown(preview)) << preview.pageView()->width();
        EXPECT_GT(preview.height(), 380);
        preview.resize(700, 500);
        QApplication::processEvents();
        EXPECT_TRUE(wholeWidthShown(preview));
        // Closing the window through reject() is the moment the size must be kept; the block then
        // destroys it before the next preview is built.
        preview.reject();
    }
    PreviewWindow again(report.pages(), options, nullptr);
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_TRUE(wholeWidthShown(again));
    again.zoomBox()->setCurrentIndex(4); // the user's own zoom stays
    again.resize(750, 500);
    EXPECT_DOUBLE_EQ(again.pageView()->zoom(), 2.0);
}

TEST_F(ReportEngine, ThePdfExportAsksInTheDocumentsFolderFirstThenInTheLastFolderUsed) {
    load(kListPage);
    fill(3);
    ASSERT_TRUE(report.prepare());
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Documents"));
    // On Linux, Qt looks for the documents folder in the user's configuration and otherwise falls
    // back to Documents under HOME. Both variables are set so that the temporary home is used and
    // not that of the person running the tests.
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");

    PdfExport exporter;
    exporter.showDialog = false;
    const QString written = dir.filePath(QStringLiteral("bericht.pdf"));
    services->fileAnswers = {written, ""};
    EXPECT_TRUE(exporter.exportInteractive(report.pages(), nullptr));
    // The second call exports nothing, but its dialog is recorded all the same, with the folder it
    // opened in.
    EXPECT_FALSE(exporter.exportInteractive(report.pages(), nullptr));
    ASSERT_EQ(services->fileDialogs.size(), 2u);
    EXPECT_EQ(services->fileDialogs[0].folder, home.filePath("Documents"));
    // The folder of the first export has replaced the documents folder as the starting point.
    EXPECT_EQ(services->fileDialogs[1].folder, QFileInfo(written).absolutePath());
}

// The failure is met twice, once because the folder is missing and once because the disk refuses
// the data. Both must end in a message naming the file.
TEST_F(ReportEngine, AnExportThatCannotWriteItsFileSaysSoAndLeavesTheFileAsItWas) {
    load(kListPage);
    fill(3);
    ASSERT_TRUE(report.prepare());
    PdfExport exporter;
    exporter.showDialog = false;
    PreviewWindow preview(report.pages(), PreviewOptions{}, &exporter);
    ASSERT_NE(preview.exportButton(), nullptr);

    // A folder that does not exist, through the preview's button.
    const QString missing = dir.filePath(QStringLiteral("fehlt/bericht.pdf"));
    services->fileAnswers = {missing};
    // One answer is queued for the one box that the failed export opens.
    services->messageBoxAnswers = {0x400};
    preview.exportButton()->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].icon, k4::sys::MessageIcon::Critical);
    EXPECT_TRUE(services->messageBoxes[0].text.contains("bericht.pdf\" kann nicht geschrieben werden"))
        << services->messageBoxes[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    // A disk that refuses the writes: the older file stays as it was.
    const QString older = dir.filePath(QStringLiteral("alt.pdf"));
    {
        // The block closes the file, so its three bytes are on disk before the export tries to
        // replace it.
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("alt");
    }
    services->fileAnswers = {older};
    services->messageBoxAnswers = {0x400};
    {
        // The limit lasts only as long as this object, so the block keeps it to the export alone.
        k4::test::FileWriteLimit refusingDisk;
        EXPECT_FALSE(preview.exportPdf());
    }
    ASSERT_EQ(services->messageBoxes.size(), 2u);
    EXPECT_TRUE(services->messageBoxes[1].text.contains("alt.pdf"))
        << services->messageBoxes[1].text.toStdString();
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("alt"));
    // A partly written file left beside the old one with alt in its name would appear in this
    // list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("alt")),
              QStringList({"alt.pdf"}));
}
