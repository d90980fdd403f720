/*
 * Checks how TReports loads a template, prepares it into pages and reports failures, with
 * templates that the tests write themselves. A test writes its template, fills the client datasets
 * where rows matter, calls LoadReport and then PrepareReport, and reads the printed texts back
 * from the pages. The first fixture steers the folders through an environment variable and works
 * without a database; the second adds a connection for template queries and for the functions that
 * read table columns. PrepareReport gives 1 for success and 0 for failure; where a failure also
 * shows a message box, the test queues the answer beforehand.
 */
#include "core/uReports.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// A program folder of its own with test templates and a style sheet.
class ReportRunner : public ::testing::Test {
protected:
    // The old value is saved in the initialiser list, before the body overwrites the variable, so
    // that the destructor can put it back. A TReports must be constructed only after this, because
    // its folders follow the variable.
    ReportRunner()
        : m_previousFolder(qgetenv("KLARION4_PROGRAM_DIR")) {
        QDir().mkpath(dir.filePath(QStringLiteral("daten/reports/styles")));
        QDir().mkpath(dir.filePath(QStringLiteral("daten/img")));
        write(QStringLiteral("daten/reports/styles/test.fs3"),
              R"x(<styles><style name="DataTiny" font="Arial,7"/></styles>)x");
        qputenv("KLARION4_PROGRAM_DIR", dir.path().toLocal8Bit());
    }
    ~ReportRunner() override { qputenv("KLARION4_PROGRAM_DIR", m_previousFolder); }

    // Returns void because ASSERT_TRUE needs it; a failed open ends this helper but not the
    // calling test. Leaving the function destroys the QFile, which flushes and closes it before
    // LoadReport reads the content.
    void write(const QString& relative, const QByteArray& content) {
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Takes only band elements, since the report and page tags are added here. A template with a
    // query needs its own full text, because queries stand beside the page and not inside it.
    void writeTemplate(const QString& name, const QByteArray& bands) {
        write(QStringLiteral("daten/reports/") + name, "<report><page>" + bands + "</page></report>");
    }

    // Expects a loaded template; without one the result is 0. Only the fifth argument is false, so
    // its value can be told apart from the other flags in the printed variables.
    int prepare(TReports& runner, int id = 7,
                const QString& footer = QStringLiteral("Erstellt mit Ravek Version 4.0")) {
        return runner.PrepareReport(true, id, true, true, false, QStringLiteral("logo.jpeg"), footer,
                                    QStringLiteral("test.fs3"));
    }

    // Joins the texts of the pages in page order, so page breaks do not show in the result. A
    // report that printed nothing gives an empty list.
    static QStringList texts(TReports& runner) {
        QStringList result;
        for (const auto& page : runner.Report->pages())
            result += page.texts();
        return result;
    }

    // Each test gets a fixture of its own and so starts with an empty folder, which is deleted
    // together with its content afterwards.
    QTemporaryDir dir;
    k4::test::ScopedScriptedServices services;

private:
    QByteArray m_previousFolder;
};

// The entities are decoded by the XML reader, so the report sees expressions such as
// [<UDS_Main."Name">]. Both expressions of the main band sit in one text, so a record with "A" and
// "1" prints as the single text "A 1".
const QByteArray kRowsBand = R"x(
  <band name="mdMain" kind="masterData" dataset="UDS_Main" height="20">
    <text name="memMain" rect="0,0,300,20">[&lt;UDS_Main."Name"&gt;] [&lt;UDS_Main."Wert"&gt;]</text>
  </band>
  <band name="mdAux" kind="masterData" dataset="UDS_Aux" height="20">
    <text name="memAux" rect="0,0,300,20">Datei [&lt;UDS_Aux."importdatei"&gt;]</text>
  </band>)x";

} // namespace

TEST_F(ReportRunner, FoldersFollowTheProgramFolder) {
    // The folder variables are globals and are compared only after a runner exists, since
    // constructing one sets them for the current program folder.
    TReports runner;
    const QString base = QDir(dir.path()).absolutePath();
    // The closing slash is part of the value, because file names are appended to these paths
    // directly.
    EXPECT_EQ(ReportPath, base + "/daten/reports/");
    EXPECT_EQ(ReportStylePath, base + "/daten/reports/styles/");
    EXPECT_EQ(ReportImagePath, base + "/daten/img/");
    EXPECT_TRUE(runner.DatabaseName.isEmpty());
    EXPECT_EQ(runner.Report->previewOptions().buttons, 2097u);
    EXPECT_FALSE(runner.Report->previewOptions().allowEdit);
    EXPECT_TRUE(runner.PdfExport->showDialog);
    EXPECT_FALSE(runner.PdfExport->showProgress);
}

TEST_F(ReportRunner, MissingTemplateLoadsNotAndPreparesNothing) {
    TReports runner;
    EXPECT_FALSE(runner.LoadReport(QStringLiteral("R99_QX4.fr3")));
    // Preparing after a failed load is an allowed order of calls: it ends with 0, leaves no pages
    // and stays silent, unlike a fault while the report runs.
    EXPECT_EQ(prepare(runner), 0);
    EXPECT_TRUE(runner.Report->pages().empty());
    EXPECT_TRUE(services->messageBoxes.empty());
}

TEST_F(ReportRunner, MissingStyleSheetGivesZeroWithoutMessage) {
    writeTemplate(QStringLiteral("plain.fr3"), "<band kind=\"reportTitle\" height=\"20\"/>");
    TReports runner;
    ASSERT_TRUE(runner.LoadReport(QStringLiteral("plain.fr3")));
    // The template has loaded, so the zero comes from the style sheet name alone. No answer is
    // queued because this failure must not open a message box.
    EXPECT_EQ(runner.PrepareReport(true, 1, true, true, false, {}, {}, QStringLiteral("missing.fs3")), 0);
    EXPECT_TRUE(services->messageBoxes.empty());
}

TEST_F(ReportRunner, SetsTheSevenVariablesInOrderAsTypedValues) {
    // The bars keep an empty value visible: with no database name the text begins with a bar
    // instead of closing the gap.
    writeTemplate(QStringLiteral("vars.fr3"), R"x(
      <band kind="reportTitle" height="20">
        <text name="memVars" rect="0,0,700,20">[cDBName]|[intID]|[boolData]|[boolHeader]|[cFooter]|[boolLogo]|[cLogoName]</text>
      </band>)x");
    TReports runner;
    ASSERT_TRUE(runner.LoadReport(QStringLiteral("vars.fr3")));
    // The footer carries quotes and square brackets on purpose. They must be printed as they are,
    // and "[1]" must not be evaluated as an expression inside the text.
    ASSERT_EQ(prepare(runner, 42, QStringLiteral("Erstellt mit 'Ravek' [1]")), 1);
    // The id 42 comes out as a number, the flags as True or False, and the logo name with the
    // image folder put in front of it. The False in sixth place is the fifth argument of prepare.
    EXPECT_EQ(texts(runner),
              QStringList({"|42|True|True|Erstellt mit 'Ravek' [1]|False|" + ReportImagePath + "logo.jpeg"}));
    QStringList names;
    // Reads the names in the order the report holds them, so the comparison fails on a changed
    // order as well as on a missing or additional variable.
    for (const auto& [name, value] : runner.Report->variables().values())
        names.append(name);
    EXPECT_EQ(names, QStringList(
                         {"cDBName", "intID", "boolData", "boolHeader", "cFooter", "boolLogo", "cLogoName"}));

    // A second runner shows that the first slot is filled from DatabaseName, which has to be set
    // before the report is prepared. The 7 is the default id of prepare.
    TReports withDatabase;
    withDatabase.DatabaseName = QStringLiteral("server/3050:klarion4");
    ASSERT_TRUE(withDatabase.LoadReport(QStringLiteral("vars.fr3")));
    ASSERT_EQ(prepare(withDatabase), 1);
    EXPECT_TRUE(texts(withDatabase).value(0).startsWith(u"server/3050:klarion4|7|"));
}

TEST_F(ReportRunner, PrintsTheClientDatasetsInRecordOrderAndEmptiesThemAfterwards) {
    writeTemplate(QStringLiteral("rows.fr3"), kRowsBand);
    struct Case {
        const char* what;
        int mainRecords; // -1: defined but never created
        bool auxCreated;
        QStringList expected;
    };
    // With three records the main band prints "A 1", "B 2" and "C 3" before the aux band follows.
    // A table without records and one that was never created both print nothing, and neither
    // counts as a failure.
    const Case cases[] = {
        {"three rows and one aux row", 3, true, {"A 1", "B 2", "C 3", "Datei import.xml"}},
        {"created without records", 0, true, {"Datei import.xml"}},
        {"never created", -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReports runner;
        runner.MainDataSet->addField(QStringLiteral("Name"));
        runner.MainDataSet->addField(QStringLiteral("Wert"));
        if (c.mainRecords >= 0)
            runner.MainDataSet->createDataSet();
        // Builds the rows from the index: i = 0 gives "A" and "1", i = 2 gives "C" and "3".
        // Records can be appended only because a count above zero implies that the table was
        // created above.
        for (int i = 0; i < c.mainRecords; ++i)
            runner.MainDataSet->appendRecord({QString(QChar(u'A' + i)), QString::number(i + 1)});
        if (c.auxCreated) {
            // The field is written with a capital here and in lower case in the template, so the
            // lookup of field names must ignore case.
            runner.AuxDataSet->addField(QStringLiteral("Importdatei"));
            runner.AuxDataSet->createDataSet();
            runner.AuxDataSet->appendRecord({QStringLiteral("import.xml")});
        }
        ASSERT_TRUE(runner.LoadReport(QStringLiteral("rows.fr3")));
        ASSERT_EQ(prepare(runner), 1) << runner.Report->errors().join(u'\n').toStdString();
        EXPECT_EQ(texts(runner), c.expected);
        // An open table is closed and loses its fields; one never opened keeps them.
        EXPECT_FALSE(runner.MainDataSet->isActive());
        EXPECT_FALSE(runner.AuxDataSet->isActive());
        // Only the third case expects 2, the two fields defined above. For the aux table the count
        // is 0 in each case, there because no field was ever added.
        EXPECT_EQ(runner.MainDataSet->fieldCount(), c.mainRecords >= 0 ? 0 : 2);
        EXPECT_EQ(runner.AuxDataSet->fieldCount(), 0);
    }
}

TEST_F(ReportRunner, RegistersScriptFunctionsByTheEndOfTheTemplateName) {
    // The order matters, since functionNames is compared as a list.
    const QStringList q4 = {"BuildR10_Q4", "BuildR10_Q4_Custom_BioFields", "BuildR10_Q4_Custom_WeitgbFields"};
    struct Case {
        QString file;
        QStringList functions;
    };
    // The ending is matched without regard to case, and "qx4" counts like "q4". The last entry
    // shows that the quarter ending alone is not enough: without "r10" before it no function is
    // registered.
    const Case cases[] = {
        {"test_r10_qx4.fr3", q4},
        {"TEST_R10_Q4.FR3", q4},
        {"alt_r10.Fr3", {"BuildR10"}},
        {"R04_QX4.fr3", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        writeTemplate(c.file, "<band kind=\"reportTitle\" height=\"10\"/>");
        TReports runner;
        ASSERT_TRUE(runner.LoadReport(c.file));
        ASSERT_EQ(prepare(runner), 1);
        EXPECT_EQ(runner.Report->functionNames(), c.functions);
        EXPECT_EQ(runner.Report->hasUserFunction(), !c.functions.isEmpty());
    }
}

TEST_F(ReportRunner, ScriptCallsReachTheLayoutRunsAndUnknownNamesGiveNothing) {
    // boolData is a report variable, set from the arguments of prepare, while the other two
    // arguments are literals. The layout is therefore expected to receive true, false, true.
    writeTemplate(QStringLiteral("proto_R10_QX4.fr3"), R"x(
      <band name="chdVK_1" kind="reportTitle" height="10" beforePrint="BuildR10_Q4(boolData, False, True)"/>)x");
    std::vector<std::tuple<bool, bool, bool>> runs;
    TReports runner;
    // The callback stores its arguments in runs, which is declared before the runner and so
    // outlives it. The band lookup proves that the layout gets the loaded report and can reach the
    // bands of its template.
    runner.Layouts.buildR10_Q4 = [&](k4::report::Report& report, bool data, bool shortForm,
                                     bool chambersOnly) {
        EXPECT_NE(report.findBand(QStringLiteral("chdVK_1")), nullptr);
        runs.emplace_back(data, shortForm, chambersOnly);
    };
    ASSERT_TRUE(runner.LoadReport(QStringLiteral("proto_R10_QX4.fr3")));
    EXPECT_EQ(prepare(runner), 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_tuple(true, false, true));

    // A direct call must use the upper case name and gives 1 once the layout has run. The mixed
    // case spelling, which works inside a script, gives an invalid QVariant here, just like an
    // unknown or empty name.
    EXPECT_EQ(runner.CallScriptFunction(QStringLiteral("BUILDR10_Q4"), {false, true, false}), QVariant(1));
    EXPECT_EQ(runs.size(), 2u);
    for (const char* name : {"BuildR10_Q4", "SOMETHING", ""})
        EXPECT_FALSE(runner.CallScriptFunction(QString::fromLatin1(name), {true, true, true}).isValid())
            << name;
    EXPECT_EQ(runs.size(), 2u);

    // With no layout assigned the script call fails, so an answer for the message box must be
    // waiting before prepare is called.
    services->messageBoxAnswers.push_back(0x400);
    TReports withoutLayout;
    ASSERT_TRUE(withoutLayout.LoadReport(QStringLiteral("proto_R10_QX4.fr3")));
    EXPECT_EQ(prepare(withoutLayout), 0);
    EXPECT_EQ(services->messageBoxes.size(), 1u);
}

TEST_F(ReportRunner, ThrowingBeforePrintHandlerGivesZero) {
    writeTemplate(QStringLiteral("hook.fr3"), R"x(
      <band kind="reportTitle" height="20"><text name="memReportTitle" rect="0,0,100,20">x</text></band>)x");
    TReports runner;
    // Set before LoadReport, so the handler has to survive the loading of a template. It throws
    // for the first object about to be printed.
    runner.Report->setBeforePrint([](k4::report::ReportObject&) { throw std::runtime_error("kaputt"); });
    ASSERT_TRUE(runner.LoadReport(QStringLiteral("hook.fr3")));
    services->messageBoxAnswers.push_back(0x400);
    EXPECT_EQ(prepare(runner), 0);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    // The text of the exception must reach the user, not merely the fact that something failed.
    EXPECT_TRUE(services->messageBoxes[0].text.contains(u"kaputt"));
}

TEST_F(ReportRunner, ValueRequestForAMissingFieldIsAPreparationFault) {
    writeTemplate(QStringLiteral("rows.fr3"), kRowsBand);
    TReports runner;
    // Only "Name" is defined, while the band also asks for "Wert". Unlike a table that was never
    // created, an active table with a missing field stops the report, and the message has to name
    // that field.
    runner.MainDataSet->addField(QStringLiteral("Name"));
    runner.MainDataSet->createDataSet();
    runner.MainDataSet->appendRecord({QStringLiteral("A")});
    ASSERT_TRUE(runner.LoadReport(QStringLiteral("rows.fr3")));
    services->messageBoxAnswers.push_back(0x400);
    EXPECT_EQ(prepare(runner), 0);
    EXPECT_TRUE(services->messageBoxes.at(0).text.contains(u"Wert"));
}

namespace {

// The test database; templates lie in a folder of the test's own, since the
// program folder links to the shared reports folder.
class ReportRunnerDatabase : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the admin connection is already open
    // when the database is activated.
    ReportRunnerDatabase() { database.activate(); }

    // Call this after constructing the runner, because construction sets ReportPath and would undo
    // the change made here. Only the template folder is moved; the style path is left alone, so
    // normal.fs3 is still found there.
    bool load(TReports& runner, const QString& name, const QByteArray& content) {
        ReportPath = database.programFolder() + "/own/";
        QDir().mkpath(ReportPath);
        QFile out(ReportPath + name);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        out.write(content);
        // Closed explicitly so that the buffered content is on disk before LoadReport opens the
        // file.
        out.close();
        // The runner gets a plain pointer. The fixture keeps ownership and outlives the runner,
        // which is local to the test body.
        runner.Connection = connection.get();
        return runner.LoadReport(name);
    }

    k4::test::TestDatabase database;
    // Declared after the database, so it is initialised from it and destroyed before it.
    std::unique_ptr<k4::db::Connection> connection = database.connectAdmin();
    k4::test::ScopedScriptedServices services;
};

} // namespace

TEST_F(ReportRunnerDatabase, TemplateQueryReadsWithIntIdOnTheGivenConnection) {
    TReports runner;
    ASSERT_TRUE(load(runner, QStringLiteral("query.fr3"), R"x(<report>
      <query name="Status" sql="SELECT &quot;Beschreibung&quot; FROM &quot;tblsys_status&quot; WHERE &quot;Wert_Integer&quot; = :intID ORDER BY &quot;Beschreibung&quot;"><param name="intID" expression="intID"/></query>
      <page><band name="md" kind="masterData" dataset="Status" height="20">
        <text name="memStatus" rect="0,0,300,20">[&lt;Status."Beschreibung"&gt;]</text></band></page></report>)x"));
    // The id 0 becomes the variable intID, which the param element hands to the query. The two
    // rows with that value print one text each, and ORDER BY keeps their order fixed.
    ASSERT_EQ(runner.PrepareReport(true, 0, true, true, false, {}, {}, QStringLiteral("normal.fs3")), 1)
        << runner.Report->errors().join(u'\n').toStdString();
    ASSERT_EQ(runner.Report->pages().size(), 1u);
    EXPECT_EQ(runner.Report->pages()[0].texts(), QStringList({"Einstellungen", "SynBlocking"}));
}

TEST_F(ReportRunnerDatabase, ColumnListFunctionsListTheEmptyColumnsOfTheirTables) {
    TReports runner;
    // The queries start with a one-row select from the Firebird system table. The column functions
    // find them by name and put their own statement in its place.
    ASSERT_TRUE(load(runner, QStringLiteral("proto_r10_qx4.fr3"), R"x(<report>
      <query name="FIBQueryWrtBio1" sql="SELECT 1 AS &quot;X&quot; FROM RDB$DATABASE"/>
      <query name="FIBQueryWrtWeitgb_1" sql="SELECT 1 AS &quot;X&quot; FROM RDB$DATABASE"/>
      <page><band name="Title" kind="reportTitle" height="20">
        <text name="memColumns" rect="0,0,300,20">[BuildR10_Q4_Custom_WeitgbFields()]</text></band></page></report>)x"));
    ASSERT_EQ(runner.PrepareReport(true, 0, true, true, false, {}, {}, QStringLiteral("normal.fs3")), 1)
        << runner.Report->errors().join(u'\n').toStdString();

    const QString weitgb = runner.Report->pages().at(0).findItem(QStringLiteral("memColumns"))->text;
    EXPECT_TRUE(weitgb.startsWith(u"NULL AS \"WrtWeitgbID\", NULL AS \"WrtID\", NULL AS \"KundenID\", NULL "
                                  u"AS \"AnlID\", NULL AS \"WeitgbNummer\", "))
        << weitgb.toStdString();
    EXPECT_FALSE(weitgb.contains(u"\"Vorhanden\""));
    // The separator also follows the last column, so the list always ends with a comma and a
    // space.
    EXPECT_TRUE(weitgb.endsWith(u"\", "));

    // Called directly after the preparation, which shows that the functions and the queries of the
    // template remain usable once the pages exist.
    const QString bio =
        runner.CallScriptFunction(QStringLiteral("BUILDR10_Q4_CUSTOM_BIOFIELDS"), {}).toString();
    EXPECT_TRUE(bio.startsWith(
        u"NULL AS \"WrtBioID\", NULL AS \"WrtID\", NULL AS \"KundenID\", NULL AS \"AnlID\", NULL AS \"B_"))
        << bio.toStdString();
    EXPECT_FALSE(bio.contains(u"\"BioNummer\""));
    EXPECT_FALSE(bio.contains(u"\"Vorhanden\""));
    const k4::report::SqlDataset* query = runner.Report->findQuery(QStringLiteral("FIBQueryWrtBio1"));
    // The condition is never true, so the statement supplies the column names of the table without
    // reading a row. The query must be closed again afterwards.
    EXPECT_EQ(query->sql(), QStringLiteral("SELECT * FROM \"tblwrt_bio\" WHERE 1=2"));
    EXPECT_FALSE(query->isOpen());
}

TEST_F(ReportRunnerDatabase, ColumnListQuotesColumnNamesAsIdentifiers) {
    // The new column is called B_Zulauf "neu", with quotes inside the name, which SQL writes
    // doubled. It is added before the report runs, because the list is built from the table as it
    // then stands.
    ASSERT_TRUE(connection->execute(
        QStringLiteral("ALTER TABLE \"tblwrt_bio\" ADD \"B_Zulauf \"\"neu\"\"\" INTEGER")));
    TReports runner;
    ASSERT_TRUE(load(runner, QStringLiteral("proto_r10_qx4.fr3"), R"x(<report>
      <query name="FIBQueryWrtBio1" sql="SELECT 1 AS &quot;X&quot; FROM RDB$DATABASE"/>
      <page><band name="Title" kind="reportTitle" height="20">
        <text name="memColumns" rect="0,0,300,20">[BuildR10_Q4_Custom_BioFields()]</text></band></page></report>)x"));
    ASSERT_EQ(runner.PrepareReport(true, 0, true, true, false, {}, {}, QStringLiteral("normal.fs3")), 1)
        << runner.Report->errors().join(u'\n').toStdString();

    const QString bio = runner.Report->pages().at(0).findItem(QStringLiteral("memColumns"))->text;
    // The quotes have to be doubled again in the output, or the name would end early inside the
    // generated SQL. The column was added last, so it closes the list.
    EXPECT_TRUE(bio.endsWith(u"NULL AS \"B_Zulauf \"\"neu\"\"\", ")) << bio.toStdString();
}
