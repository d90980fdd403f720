/*
 * Checks how a tree of TImportSet nodes turns one XML record into database statements, SQL text
 * lines and log lines. The fixture's run() writes the record to a file, resets the helpers kept
 * outside the tree and calls ImportNode on the root. execute() then runs the resulting statements
 * in the import's own transaction, and value() reads the effect back over the same connection.
 * Some tests use a small hand-built plant mapping, others build special trees, and the last one
 * collects the queries of the Klarion4 mappings and inspects their plans.
 */
#include "exchange/import/uImportSet.h"
#include "exchange/import/uImportSet_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/xml/XPathDocument.h"

#include "support/TestDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include <gtest/gtest.h>

using namespace k4::exchange;

using k4::test::TestDatabase;

namespace {

// The path in square brackets is replaced by that element's value in the record. For an unknown
// permit number the subquery yields NULL, which equals no stored id.
const QString kPlantOfRecord =
    QStringLiteral("(SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\"=[/R/E/Nr])");
// Changes just the plants whose contract value is -1; a plant newly inserted by the tests shows 2
// after it.
const QString kPost =
    QStringLiteral("UPDATE \"tblanl\" SET \"Wartungsvertrag\"=2 WHERE \"Wartungsvertrag\"=-1;");

// Columns and sources belong together by position, so each source is added right after its column.
void addColumns(TImportSet& node, std::initializer_list<std::pair<const char*, const char*>> columns) {
    for (const auto& [column, source] : columns) {
        node.AddColumn(column);
        node.AddSource(source);
    }
}

// A small plant and maintenance mapping in the shape of the real ones: a
// refusal of a known maintenance, a change note, a key lookup on the permit
// number, a sub key, update-only columns and a post statement.
std::unique_ptr<TImportSet> plantTree() {
    auto root = std::make_unique<TImportSet>("R");
    // Kind 0 refuses the record when the plant already has a maintenance on that date: ImportNode
    // returns 2 and writes nothing.
    root->AddPreCheck("/R/W/Datum", "tblwrt", "Wartungstermin", "AnlID", kPlantOfRecord, 0);
    // Kind 1 never refuses. It logs a CHANGENOTIFY line, true when the record's value differs from
    // the stored one or nothing is stored yet.
    root->AddPreCheck("/R/E/Freq", "tblanl_erlaubnis", "Wartungshaeufigkeit", "AnlID", kPlantOfRecord, 1);
    root->AddPreCheck("/R/E/Freq", "tblanl_erlaubnis", "Wartungshaeufigkeit", "", "",
                      5); // other kinds are skipped
    // Belongs to the root, so it comes out once per record, behind the statements of all children.
    root->AddPostSQL(kPost);

    TImportSet& plant = root->AddChild("A");
    // Looks for the plant whose permit number equals /R/E/Nr. If one is found, nodes writing to
    // the listed tables update its rows, while other tables still get inserts. The uneven blanks
    // in the list must not matter.
    plant.SetKeyLookup("tblanl_erlaubnis", "ErlaubnisNr", "/R/E/Nr", "tblanl, tblanl_erlaubnis,tblanl_vk",
                       "AnlID");
    // Only this column changes on a known plant; the place in the record counts for new plants
    // alone.
    plant.SetUpdateColumns("tblanl", "DatumNaechsteWartung");
    plant.AddTable("tblanl");
    addColumns(plant,
               {{"KundenID", "$-1"}, {"Ort", "Ort"}, {"DatumNaechsteWartung", "DatumNaechsteWartung"}});

    TImportSet& permit = root->AddChild("E");
    // The empty column list means that a known plant's permit row is not updated at all.
    permit.SetUpdateColumns("tblanl_erlaubnis", "");
    permit.AddTable("tblanl_erlaubnis");
    permit.AddLogValue("Nr");
    // For a new plant "=" reads the current value of the plant generator, so this node and the
    // ones after it must follow the node that inserts the plant. The question mark drops the
    // column when the element is missing or empty.
    addColumns(permit, {{"AnlID", "="}, {"ErlaubnisNr", "Nr"}, {"Wartungshaeufigkeit", "?Freq"}});

    TImportSet& chamber = root->AddChild("VK");
    // A plant has several chambers, so the plant id alone would hit all of them; the sub key adds
    // the chamber number to the condition.
    chamber.SetSubKey("VKNummer");
    chamber.AddTable("tblanl_vk");
    addColumns(chamber, {{"AnlID", "="}, {"VKNummer", "VKNummer"}, {"Groesse_VK1", "?Groesse_VK1"}});

    TImportSet& maintenance = root->AddChild("W");
    // tblwrt is not in the lookup's table list, so a maintenance is inserted for known plants too.
    maintenance.AddTable("tblwrt");
    addColumns(maintenance, {{"AnlID", "="}, {"Wartungstermin", "Datum"}});
    return root;
}

// The chambers come as finished XML, the other arguments as plain text. Place and next maintenance
// date are fixed, so tests can look for Neustadt and 01.02.2030.
QByteArray plantRecord(const QByteArray& permit, const QByteArray& frequency, const QByteArray& chambers,
                       const QByteArray& date = "01.01.2026") {
    return "<R><Version>4.06</Version><A><Ort>Neustadt</Ort><DatumNaechsteWartung>01.02.2030</"
           "DatumNaechsteWartung></A>"
           "<E><Nr>" +
           permit + "</Nr><Freq>" + frequency + "</Freq></E>" + chambers + "<W><Datum>" + date +
           "</Datum></W></R>";
}

// Splitting "a CR LF b CR LF" gives a, b and an empty rest, which is dropped. Empty output gives
// just the empty rest and so an empty list.
QStringList linesOf(const QByteArray& bytes) {
    QStringList lines = k4::text::decode(k4::text::Charset::Win1252, bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    return lines;
}

} // namespace

class ImportSetTest : public ::testing::Test {
protected:
    // The sql lines show the values as literals, while the statements carry the same values as
    // parameters. The result is 0 for an imported record, 1 when the root element is absent and 2
    // for a refused record; -1 means that ImportNode has not run.
    struct Outcome {
        int result = -1;
        QStringList sql;
        QStringList log;
        std::vector<ImportStatement> statements;
    };

    // One import connection serves the whole test, so a later record sees what execute() wrote for
    // an earlier one.
    void SetUp() override {
        database.activate();
        ASSERT_TRUE(import.Connect(4, database.connectString()));
    }

    // One record through the engine, with the per-record state reset as the
    // statement builder does it.
    Outcome run(TImportSet& root, const QByteArray& record) {
        // The counter gives each record a file of its own, so several runs in one test do not
        // overwrite each other.
        const QString path = dir.filePath(QStringLiteral("r%1.xml").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>" + record);
        file.close();
        const k4::xml::XPathDocument document(path);
        EXPECT_TRUE(document.isLoaded());
        // These helpers live outside the tree and keep ids between calls. Without the reset, an id
        // found for one record could carry over into the next.
        ResetUpdHelper();
        InitIDHelper();
        QBuffer sql;
        QBuffer log;
        sql.open(QIODevice::WriteOnly);
        log.open(QIODevice::WriteOnly);
        Outcome outcome;
        ImportOutput output{sql, log, outcome.statements};
        outcome.result = root.ImportNode(import, output, document, QString());
        // Each statement has exactly one text line. This holds because line breaks within values
        // are escaped in the text output.
        EXPECT_EQ(outcome.statements.size(), static_cast<std::size_t>(linesOf(sql.data()).size()));
        outcome.sql = linesOf(sql.data());
        outcome.log = linesOf(log.data());
        return outcome;
    }

    // Executes the statements in the import's transaction, as the import does.
    void execute(const std::vector<ImportStatement>& statements) {
        for (const ImportStatement& statement : statements) {
            // The values go in as text, in the order of the question marks; the server converts
            // them to the column types. Nothing is committed here.
            k4::db::Params params;
            for (const QString& value : statement.Values)
                params.add(value);
            k4::db::exec(import.Transaction, statement.Sql, params);
        }
    }

    // Returns the first field of the first row, or an empty string when there is no row. It reads
    // through the import's connection and so sees rows that are not committed yet.
    QString value(const QString& select, const k4::db::Params& params = {}) {
        import.OpenQuery(select, params);
        return import.DataSet.eof() ? QString() : import.DataSet.fields(0).asString();
    }

    // A plant with the permit number P-1, maintenance frequency 2 and chambers 1 and 2.
    QString arrangeKnownPlant() {
        // Uses a connection of its own, as if the plant had been there before the import.
        auto admin = database.connectAdmin();
        k4::db::Transaction transaction(*admin);
        const QString id =
            k4::db::select(transaction,
                           "INSERT INTO \"tblanl\" (\"Ort\") VALUES ('Altdorf') RETURNING \"AnlID\"")
                .field(0, 0)
                .asString();
        k4::db::exec(transaction,
                     "INSERT INTO \"tblanl_erlaubnis\" (\"AnlID\", \"ErlaubnisNr\", \"Wartungshaeufigkeit\") "
                     "VALUES (?, 'P-1', 2)",
                     {id});
        for (int number : {1, 2})
            k4::db::exec(
                transaction,
                "INSERT INTO \"tblanl_vk\" (\"AnlID\", \"VKNummer\", \"Groesse_VK1\") VALUES (?, ?, 1)",
                {id, number});
        // Until this commit the rows are invisible to the import's connection.
        transaction.commit();
        return id;
    }

    // Declared before the import connection and so destroyed after it: the connection is closed
    // while the database still exists.
    TestDatabase database;
    TDatabase import;
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(ImportSetTest, EverySourceCodeGivesItsColumnAndValue) {
    TImportSet root("R");
    TImportSet& group = root.AddChild("G");
    group.AddTable("tblx");
    group.AddLogValue("Plain");
    // The first character of a source decides: $ gives a fixed value, a bracket an SQL expression,
    // + the next id, = the current id, ? an optional element, and # leaves the column out.
    // Anything else names an element, and a missing one gives an empty string, not a dropped
    // column.
    const std::pair<const char*, const char*> sources[] = {
        {"KundenID", "$-1"},
        {"Expr", "(SELECT 1 FROM RDB$DATABASE)"},
        {"AnlID", "+"},
        {"WrtID", "="},
        {"Opt", "?Opt"},
        {"Opt2", "?Opt2"},
        {"OptEmpty", "?OptEmpty"},
        {"Hook", "#special"},
        {"Plain", "Plain"},
        {"Missing", "Missing"},
    };
    for (const auto& [column, source] : sources) {
        group.AddColumn(column);
        group.AddSource(source);
    }
    group.AddTable(""); // a table without name only logs
    group.AddLogValue("Opt2");
    group.AddPostSQL("POST;");
    TImportSet& nested = group.AddChild("H");
    nested.AddTable("tbly");
    nested.AddColumn("N");
    nested.AddSource("N");

    // Opt is missing and OptEmpty is empty, so both columns disappear. The second G lacks Opt2 as
    // well and has no H, so it yields just one insert and the post statement.
    const Outcome outcome =
        run(root, "<R><G><Opt2>x</Opt2><OptEmpty></OptEmpty><Plain>O'Neil&#10;b\\n</Plain>"
                  "<H><N>1</N></H></G><G><Plain>2</Plain></G></R>");
    EXPECT_EQ(outcome.result, 0);
    // The next id is read as the current value plus one with a step of 0, so reading it does not
    // move the generator.
    const QString generated = "'-1',(SELECT 1 FROM RDB$DATABASE),(SELECT GEN_ID(\"Gen_tblanl\",0) + 1 FROM "
                              "RDB$DATABASE),(SELECT GEN_ID(\"Gen_tblwrt\",0) FROM RDB$DATABASE)";
    // In the text form the quote is doubled, the line break becomes \n and a real backslash is
    // doubled, which keeps the two apart. The post statement follows the nested node's insert and
    // is repeated for each G.
    EXPECT_EQ(
        outcome.sql,
        QStringList({"INSERT INTO \"tblx\" "
                     "(\"KundenID\",\"Expr\",\"AnlID\",\"WrtID\",\"Opt2\",\"Plain\",\"Missing\") "
                     "VALUES (" +
                         generated + ",'x','O''Neil\\nb\\\\n','');",
                     "INSERT INTO \"tbly\" (\"N\") VALUES ('1');", "POST;",
                     "INSERT INTO \"tblx\" (\"KundenID\",\"Expr\",\"AnlID\",\"WrtID\",\"Plain\",\"Missing\") "
                     "VALUES (" +
                         generated + ",'2','');",
                     "POST;"}));
    // Log paths carry the position of each element, so the two G groups can be told apart. A
    // missing Opt2 is still logged, with an empty value, although its column was dropped.
    EXPECT_EQ(outcome.log,
              QStringList({"[VALUE][/R[1]/G[1]/Plain]:O''Neil\\nb\\\\n", "[VALUE][/R[1]/G[1]/Opt2]:x",
                           "[VALUE][/R[1]/G[2]/Plain]:2", "[VALUE][/R[1]/G[2]/Opt2]:"}));

    // The statements that run carry every value of the record as a parameter.
    ASSERT_EQ(outcome.statements.size(), 5u);
    const QString fragments = "(SELECT 1 FROM RDB$DATABASE),(SELECT GEN_ID(\"Gen_tblanl\",0) + 1 FROM "
                              "RDB$DATABASE),(SELECT GEN_ID(\"Gen_tblwrt\",0) FROM RDB$DATABASE)";
    EXPECT_EQ(
        outcome.statements[0].Sql,
        "INSERT INTO \"tblx\" (\"KundenID\",\"Expr\",\"AnlID\",\"WrtID\",\"Opt2\",\"Plain\",\"Missing\") "
        "VALUES (?," +
            fragments + ",?,?,?)");
    // Parameters hold the raw text: a single quote, a real line break and a single backslash. The
    // four values match the four question marks, as expressions and ids stay in the SQL.
    EXPECT_EQ(outcome.statements[0].Values, QStringList({"-1", "x", "O'Neil\nb\\n", ""}));
    // The closing semicolon belongs to the text line only and is cut from the statement that runs.
    EXPECT_EQ(outcome.statements[2].Sql, "POST");
    EXPECT_TRUE(outcome.statements[2].Values.isEmpty());

    EXPECT_THROW(group.AddSource("+"), std::logic_error); // no column for it
    group.AddColumn("Ort");
    // The source "=" needs an id column such as AnlID or WrtID; for any other column it is refused
    // while the mapping is being built.
    EXPECT_THROW(group.AddSource("="), std::invalid_argument);
}

TEST_F(ImportSetTest, ANewPlantIsInsertedAndTheSameMaintenanceIsThenRefused) {
    const auto tree = plantTree();
    const QByteArray record = plantRecord(
        "P-NEW", "3",
        "<VK><VKNummer>1</VKNummer><Groesse_VK1>2.5</Groesse_VK1></VK><VK><VKNummer>2</VKNummer></VK>");

    const Outcome first = run(*tree, record);
    ASSERT_EQ(first.result, 0);
    // The plant is unknown, so there is no stored frequency to match and the note says true.
    EXPECT_EQ(first.log, QStringList({"[CHANGENOTIFY][/R/E/Freq]:true", "[VALUE][/R[1]/E[1]/Nr]:P-NEW"}));
    // One insert each for plant, permit and maintenance, two for the chambers, and the post
    // statement.
    ASSERT_EQ(first.sql.size(), 6);
    EXPECT_TRUE(
        first.sql[0].startsWith("INSERT INTO \"tblanl\" (\"KundenID\",\"Ort\",\"DatumNaechsteWartung\")"));
    EXPECT_EQ(first.sql.last(), kPost);
    execute(first.statements);

    const QString id = value("SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = 'P-NEW'");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(value("SELECT \"Ort\" || '/' || \"Wartungsvertrag\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {id}),
              "Neustadt/2");
    // The second chamber has no size element, so its optional column was left out of the insert
    // and stays NULL.
    EXPECT_EQ(value("SELECT LIST(\"VKNummer\" || ':' || COALESCE(\"Groesse_VK1\", 'NULL'), ' ') FROM "
                    "(SELECT * FROM \"tblanl_vk\" WHERE \"AnlID\" = ? ORDER BY \"VKNummer\")",
                    {id}),
              "1:2.5000 2:NULL");
    EXPECT_EQ(value("SELECT \"Wartungstermin\" FROM \"tblwrt\" WHERE \"AnlID\" = ?", {id}), "01.01.2026");

    // The second copy's check sees the first copy's maintenance in the same transaction.
    const Outcome second = run(*tree, record);
    EXPECT_EQ(second.result, 2);
    EXPECT_TRUE(second.sql.isEmpty());
    // A refusal also suppresses the change note and the logged permit number, so the log shows no
    // trace of the record.
    EXPECT_TRUE(second.log.isEmpty());

    // Another date is another maintenance of the now known plant.
    const Outcome other = run(*tree, plantRecord("P-NEW", "3", "", "02.01.2026"));
    EXPECT_EQ(other.result, 0);
    // The first copy has stored frequency 3 by now, so the same value is no longer a change.
    EXPECT_EQ(other.log.first(), "[CHANGENOTIFY][/R/E/Freq]:false");
}

TEST_F(ImportSetTest, AKnownPlantIsUpdatedOnlyWhereTheMappingAllows) {
    const QString id = arrangeKnownPlant();
    const auto tree = plantTree();
    // Four chambers: number 1 with a size, an empty number, no number at all, and number 2 without
    // a size. Only the first and the last can be matched to a row.
    const Outcome outcome =
        run(*tree, plantRecord("P-1", "2",
                               "<VK><VKNummer>1</VKNummer><Groesse_VK1>2.5</Groesse_VK1></VK>"
                               "<VK><VKNummer></VKNummer><Groesse_VK1>9</Groesse_VK1></VK>"
                               "<VK><Groesse_VK1>8</Groesse_VK1></VK><VK><VKNummer>2</VKNummer></VK>"));
    ASSERT_EQ(outcome.result, 0);
    const QString key = "'" + id + "'";
    EXPECT_EQ(
        outcome.sql,
        QStringList(
            {"UPDATE \"tblanl\" SET \"DatumNaechsteWartung\"='01.02.2030' WHERE \"AnlID\"=" + key + ";",
             // the permit's update-only list is empty; chambers without number are left alone
             "UPDATE \"tblanl_vk\" SET \"AnlID\"=" + key +
                 ",\"VKNummer\"='1',\"Groesse_VK1\"='2.5' WHERE \"AnlID\"=" + key + " AND \"VKNummer\"='1';",
             "UPDATE \"tblanl_vk\" SET \"AnlID\"=" + key + ",\"VKNummer\"='2' WHERE \"AnlID\"=" + key +
                 " AND \"VKNummer\"='2';",
             // tables outside the lookup's list are inserted, with the found id
             "INSERT INTO \"tblwrt\" (\"AnlID\",\"Wartungstermin\") VALUES (" + key + ",'01.01.2026');",
             kPost}));
    EXPECT_EQ(outcome.log, QStringList({"[CHANGENOTIFY][/R/E/Freq]:false", "[VALUE][/R[1]/E[1]/Nr]:P-1"}));
    EXPECT_EQ(outcome.statements[1].Sql,
              "UPDATE \"tblanl_vk\" SET \"AnlID\"=?,\"VKNummer\"=?,\"Groesse_VK1\"=? WHERE "
              "\"AnlID\"=? AND \"VKNummer\"=?");
    // The values follow the question marks from left to right, first those of SET, then those of
    // WHERE, so the id and the chamber number appear twice.
    EXPECT_EQ(outcome.statements[1].Values, QStringList({id, "1", "2.5", id, "1"}));
    // The found id is kept in two places: in the node that did the lookup, and in the shared
    // helper from which the following nodes take their key.
    EXPECT_EQ(tree->Children[0]->KeyLookup.FoundId, id);
    EXPECT_EQ(UpdHelper.KeyValue, id);

    execute(outcome.statements);
    EXPECT_EQ(
        value("SELECT \"Ort\" || '/' || \"DatumNaechsteWartung\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {id}),
        "Altdorf/01.02.2030");
    // Chamber 2 keeps its size of 1, because the update leaves out a column whose optional element
    // is missing.
    EXPECT_EQ(value("SELECT LIST(\"VKNummer\" || ':' || \"Groesse_VK1\", ' ') FROM "
                    "(SELECT * FROM \"tblanl_vk\" WHERE \"AnlID\" = ? ORDER BY \"VKNummer\")",
                    {id}),
              "1:2.5000 2:1.0000");
    // The known permit row was not updated, and no second one may have been inserted either.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_erlaubnis\""), "1");
}

TEST_F(ImportSetTest, ChangeNotesCompareTheRecordWithTheStoredValue) {
    arrangeKnownPlant();
    const auto tree = plantTree();
    const struct {
        QByteArray frequency;
        QStringList notes;
    } cases[] = {
        {"2", {"[CHANGENOTIFY][/R/E/Freq]:false"}},
        {"3", {"[CHANGENOTIFY][/R/E/Freq]:true"}},
        {"", {}}, // an empty element is not checked
    };
    // The statements of these runs are not executed, so every case compares with the stored
    // frequency 2, and the maintenance date never becomes a known one that would be refused.
    for (const auto& c : cases) {
        const Outcome outcome = run(*tree, plantRecord("P-1", c.frequency, ""));
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.log.filter("CHANGENOTIFY"), c.notes) << c.frequency.constData();
    }
}

TEST_F(ImportSetTest, AnAbsentElementWritesNothing) {
    const auto tree = plantTree();
    // No element of the record matches the root any more, so neither the checks nor the children
    // produce output.
    tree->ElementName = "Other";
    const Outcome outcome = run(*tree, plantRecord("P-2", "1", ""));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_TRUE(outcome.sql.isEmpty());
    EXPECT_TRUE(outcome.log.isEmpty());
}

TEST_F(ImportSetTest, EscapedValuesAndIdFragmentsRunAsTheyShould) {
    // Values come back exactly from a statement line, backslashes and line breaks included.
    const QString values[] = {"O'Neil", "a\r\nb", "C:\\new\\rest", "\\\\n", "ä€"};
    // UnescapeSql works on the whole statement line. In C:\new the backslash was doubled before,
    // so the n behind it is not taken for a line break. Doubled quotes stay for the server to
    // resolve.
    for (const QString& v : values)
        EXPECT_EQ(value(k4::exchange::UnescapeSql("SELECT CAST('" + EscapeSql(v) +
                                                  "' AS VARCHAR(50)) FROM RDB$DATABASE")),
                  v)
            << v.toStdString();

    // Reading a "next" id moves only the invoice generator.
    InitIDHelper();
    // The order has to follow TIDHelperField, as the loop below turns the index into a field.
    const QString generators[] = {"Gen_tblkunden", "Gen_tblanl", "Gen_tblwrt", "Gen_tblwrt_vk",
                                  "Gen_tblkfm_rechnungen"};
    // A step of 0 returns the generator's value without changing it, so measuring does not disturb
    // the result.
    const auto current = [&](const QString& generator) {
        return value(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE")
                         .arg(k4::db::quoteIdentifier(generator)))
            .toLongLong();
    };
    // Each id is read twice. The first four generators give before + 1 both times, whereas the
    // invoice generator gives before + 1 and then before + 2.
    for (int f = 0; f < 5; ++f) {
        const qint64 before = current(generators[f]);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(value("SELECT " + IDHelperNext(TIDHelperField(f)) + " FROM RDB$DATABASE").toLongLong(),
                      f == 4 ? before + i + 1 : before + 1);
        EXPECT_EQ(current(generators[f]), f == 4 ? before + 2 : before) << generators[f].toStdString();
    }
}

TEST_F(ImportSetTest, TheKeyLookupAskedWithTheChecksFindsWhatItFindsAlone) {
    const QString oldest = arrangeKnownPlant();
    arrangeKnownPlant(); // a younger plant with the same permit number
    // The lookup rides along with the change note; an overlong key makes the
    // database refuse the joined statement, and alone it finds no plant.
    const struct {
        // Two plants share P-1, and the lookup must return the smaller id. The key of 60
        // characters has to end like an unknown permit number: no id is found and the plant is
        // inserted.
        QByteArray permit;
        QString found;
        QString firstStatement;
    } cases[] = {
        {"P-1", oldest, "UPDATE \"tblanl\""},
        {QByteArray(60, 'P'), "NOT_SET", "INSERT INTO \"tblanl\""},
    };
    for (const auto& c : cases) {
        auto root = std::make_unique<TImportSet>("R");
        // Without a key column the check asks whether any row has this frequency. Both arranged
        // plants have 2, so the note says false in both cases.
        root->AddPreCheck("/R/E/Freq", "tblanl_erlaubnis", "Wartungshaeufigkeit", "", "", 1);
        TImportSet& plant = root->AddChild("A");
        plant.SetKeyLookup("tblanl_erlaubnis", "ErlaubnisNr", "/R/E/Nr", "tblanl", "AnlID");
        plant.AddTable("tblanl");
        addColumns(plant, {{"Ort", "Ort"}});

        const Outcome outcome = run(*root, plantRecord(c.permit, "2", ""));
        EXPECT_EQ(outcome.result, 0);
        // The note must also be right when the database refuses the joined statement, so a failing
        // lookup may not spoil the answers of the checks.
        EXPECT_EQ(outcome.log, QStringList({"[CHANGENOTIFY][/R/E/Freq]:false"}));
        EXPECT_EQ(root->Children[0]->KeyLookup.FoundId, c.found) << c.permit.constData();
        ASSERT_FALSE(outcome.sql.isEmpty());
        EXPECT_TRUE(outcome.sql.first().startsWith(c.firstStatement)) << outcome.sql.first().toStdString();
    }
}

TEST_F(ImportSetTest, ChecksThatCompareWithTheSameKeyComputeItOnce) {
    arrangeKnownPlant();
    // The key advances a sequence each time the server computes it.
    const auto plantBy = [](const char* xpath) {
        // The sequence value is multiplied by 0, so the key remains the plant's id while each
        // computation leaves a countable step. MIN returns one row even when nothing matches, so
        // an unknown number counts as well.
        return QStringLiteral(
                   "(SELECT MIN(\"AnlID\") + 0 * GEN_ID(\"Gen_tblwrt\", 1) FROM \"tblanl_erlaubnis\" "
                   "WHERE \"ErlaubnisNr\"=[%1])")
            .arg(QLatin1String(xpath));
    };
    TImportSet root("R");
    // The first three checks use the same expression with the same value and can share one key,
    // though they compare different columns and tables.
    root.AddPreCheck("/R/E/Freq", "tblanl_erlaubnis", "Wartungshaeufigkeit", "AnlID", plantBy("/R/E/Nr"), 1);
    root.AddPreCheck("/R/E/Nr", "tblanl_erlaubnis", "ErlaubnisNr", "AnlID", plantBy("/R/E/Nr"), 1);
    root.AddPreCheck("/R/A/Ort", "tblanl", "Ort", "AnlID", plantBy("/R/E/Nr"), 1);
    // The same expression with another value is a key of its own: no plant has that number.
    root.AddPreCheck("/R/E/Freq", "tblanl_erlaubnis", "Wartungshaeufigkeit", "AnlID", plantBy("/R/A/Ort"), 1);
    const auto sequence = [&] {
        return value("SELECT GEN_ID(\"Gen_tblwrt\", 0) FROM RDB$DATABASE").toLongLong();
    };

    const qint64 before = sequence();
    const Outcome outcome = run(root, plantRecord("P-1", "2", ""));
    EXPECT_EQ(outcome.result, 0);
    // Frequency and permit number equal the stored ones. The place is Neustadt against a stored
    // Altdorf, and the last key finds no plant, so these two count as changes.
    EXPECT_EQ(outcome.log, QStringList({"[CHANGENOTIFY][/R/E/Freq]:false", "[CHANGENOTIFY][/R/E/Nr]:false",
                                        "[CHANGENOTIFY][/R/A/Ort]:true", "[CHANGENOTIFY][/R/E/Freq]:true"}));
    // Four checks but only two different keys: P-1 and Neustadt in the place of the number.
    // Computing the key for each check would give 4.
    EXPECT_EQ(sequence() - before, 2);
}

// Every check and key lookup of both mappings finds its rows through the index
// of its condition. Firebird must not walk an id's index in order to reach the
// smallest id (its plan would name the index after "ORDER"): that walk grows
// with the table, so each record would cost more the more plants the
// database holds. A chamber comes from the index over plant and number, never
// from the one over the number alone, which holds an entry for every plant.
// Both with the statistics of the empty tables a new database starts with and
// with computed ones, as a restored database has them.
TEST_F(ImportSetTest, ChecksAndLookupsReadTheIndexOfTheirKeyNotAnIdIndexInOrder) {
    QStringList statements;
    // A std::function and not a plain lambda, because it calls itself for the children and needs a
    // name to do so.
    const std::function<void(const TImportSet&)> collect = [&](const TImportSet& node) {
        for (const TImportPreCheckRecord& check : node.PreChecks)
            statements << check.Count;
        // A lookup has only an expression for its id, so it is wrapped in a select from the
        // one-row system table to make a complete query.
        if (node.KeyLookup.Active)
            statements << "SELECT " + KeyLookupId(node.KeyLookup) + " FROM RDB$DATABASE";
        for (const auto& child : node.Children)
            collect(*child);
    };
    for (const unsigned char kind : {0, 1})
        collect(TImportSet_Klarion4(kind));
    // With an empty list the loops below would pass without checking anything.
    ASSERT_GT(statements.size(), 20);
    // The empty-table statistics have to come first: recomputing changes the database, and the
    // earlier state would be gone for the second round.
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "computed statistics" : "statistics of the empty tables");
        const auto admin = database.connectAdmin();
        if (computed)
            k4::test::recomputeIndexStatistics(*admin);
        k4::db::Transaction transaction(*admin);
        for (const QString& sql : statements) {
            // Only the access plan is of interest; the rows a statement would return play no part.
            const QString plan = k4::db::Query(transaction, sql).plan();
            // The blanks on both sides match the keyword of the plan and not an index name that
            // happens to contain these letters.
            EXPECT_FALSE(plan.contains(QLatin1String(" ORDER "))) << sql.toStdString() << "\n"
                                                                  << plan.toStdString();
            EXPECT_FALSE(plan.contains(QLatin1String("tblanl_vk_I2A"))) << sql.toStdString() << "\n"
                                                                        << plan.toStdString();
            // Statements that mention the chamber number must name the combined index in their
            // plan; merely avoiding the other index is not enough, as a full table scan would do
            // that too.
            if (sql.contains(QLatin1String("\"VKNummer\""))) {
                EXPECT_TRUE(plan.contains(QLatin1String("tblanl_vk_AnlID_VKNummer")))
                    << sql.toStdString() << "\n"
                    << plan.toStdString();
            }
        }
    }
}
