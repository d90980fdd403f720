/*
 * Runs TExportSet::WriteXml against a test database and compares the complete XML text, so order
 * and omissions count as much as values. The suite fills two tables once; each test then connects
 * its own TDatabase, builds a node tree with tree(), alters it where its case needs that, and gets
 * the decoded output from write(). Because the tables are shared, a test that adds rows has to
 * remove them again.
 */
#include "exchange/export/uExportSet.h"
#include "exchange/transfer/uDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "support/TestDatabase.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace k4::exchange;
using k4::test::TestDatabase;

namespace {

// Two tables of parents and children, written as a small tree.
class TExportSetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database = new TestDatabase();
        const auto admin = database->connectAdmin();
        for (const char* ddl :
             {"CREATE TABLE \"tst_parent\" (\"ID\" INTEGER, \"Name\" VARCHAR(40), \"Anzahl\" INTEGER, "
              "\"Notiz\" BLOB SUB_TYPE TEXT, \"Groesse\" NUMERIC(18,4), \"Tiefe\" NUMERIC(18,4), \"Flag\" "
              "BOOLEAN)",
              "CREATE TABLE \"tst_child\" (\"ParentID\" INTEGER, \"Wert\" VARCHAR(20))"})
            ASSERT_TRUE(admin->execute(QString::fromLatin1(ddl)));
        // The rows must be committed here: the tests read through another connection, which does
        // not see uncommitted work.
        k4::db::Transaction transaction(*admin);
        const QString parent = QStringLiteral("INSERT INTO \"tst_parent\" VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The gaps differ between the rows: the first has NULL in Anzahl and Notiz, the second an
        // empty Name and NULL in Groesse.
        k4::db::exec(transaction, parent, {1, "Eins", k4::db::Null, k4::db::Null, 1.5, 12.34, true});
        k4::db::exec(transaction, parent, {2, "", 3, "a<b", k4::db::Null, 7, false});
        // y goes in before x, so x coming first in the output shows that the template's ORDER BY
        // took effect.
        for (const auto& [id, value] : {std::pair{1, "y"}, std::pair{1, "x"}, std::pair{2, "z"}})
            k4::db::exec(transaction, QStringLiteral("INSERT INTO \"tst_child\" VALUES (?, ?)"), {id, value});
        transaction.commit();
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(wrapper.Connect(4, database->connectString())); }

    // The tree: a container with a version, a row node per parent and one
    // per child of that parent.
    std::unique_ptr<TExportSet> tree(bool writeEmptyText, const QString& childTemplate) {
        // root owns the parent node and the parent owns the child; the references returned by
        // AddChild serve to fill the nodes in after they were handed over.
        auto root = std::make_unique<TExportSet>();
        root->ElementName = "Liste";
        root->StaticXml = "<Version>1</Version>";
        auto& parent = root->AddChild(std::make_unique<TExportSet>());
        parent.ElementName = "Eintrag";
        parent.SelectSql =
            "SELECT \"ID\" AS \"_ID\", \"Name\", \"Anzahl\", \"Notiz\", \"Groesse\", \"Tiefe\", "
            "\"Flag\" FROM \"tst_parent\" ORDER BY \"ID\"";
        parent.WriteEmptyText = writeEmptyText;
        // The * format serves decimal columns without one of their own, and the last number is the
        // count of decimals: Tiefe 12.34 becomes 12.3 and 7 becomes 7.0, while Groesse 1.5 becomes
        // 1.500.
        parent.AddFloatFormat("*", 6, 1);
        parent.AddFloatFormat("Groesse", 6, 3);
        auto& child = parent.AddChild(std::make_unique<TExportSet>());
        child.ElementName = "Kind";
        child.SelectSql = "SELECT \"Wert\" FROM \"tst_child\"";
        child.WhereTemplate = childTemplate;
        return root;
    }

    QString write(TExportSet& root) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TransferFileStream stream(buffer);
        root.WriteXml(wrapper, stream);
        return k4::text::decode(k4::text::Charset::Iso8859_15, buffer.data());
    }

    static TestDatabase* database;
    TDatabase wrapper;
};

TestDatabase* TExportSetTest::database = nullptr;

// The placeholder is written [_id] although the column is _ID, so the lookup has to ignore case.
const QString kChildren = " WHERE \"ParentID\" = [_id] ORDER BY \"Wert\"";

TEST_F(TExportSetTest, WritesRowsColumnsAndChildrenResolvedPerRow) {
    // "_ID" only feeds the children; a NULL integer or decimal is left out even
    // with WriteEmptyText, a NULL text is empty then; empty text is always written.
    EXPECT_EQ(write(*tree(true, kChildren)).toStdString(),
              "<Liste><Version>1</Version>"
              "<Eintrag><Name>Eins</Name><Notiz></Notiz><Groesse>1.500</Groesse><Tiefe>12.3</Tiefe>"
              "<Flag>True</Flag><Kind><Wert>x</Wert></Kind><Kind><Wert>y</Wert></Kind></Eintrag>"
              "<Eintrag><Name></Name><Anzahl>3</Anzahl><Notiz>a&#60;b</Notiz><Tiefe>7.0</Tiefe>"
              "<Flag>False</Flag><Kind><Wert>z</Wert></Kind></Eintrag>"
              "</Liste>");
    // Without WriteEmptyText a NULL text is left out as well; a template
    // without placeholder is taken as it stands.
    EXPECT_EQ(write(*tree(false, " WHERE \"Wert\" = 'z'")).toStdString(),
              "<Liste><Version>1</Version>"
              "<Eintrag><Name>Eins</Name><Groesse>1.500</Groesse><Tiefe>12.3</Tiefe>"
              "<Flag>True</Flag><Kind><Wert>z</Wert></Kind></Eintrag>"
              "<Eintrag><Name></Name><Anzahl>3</Anzahl><Notiz>a&#60;b</Notiz><Tiefe>7.0</Tiefe>"
              "<Flag>False</Flag><Kind><Wert>z</Wert></Kind></Eintrag>"
              "</Liste>");
}

// Spliced in between quotes, the second parent's Name would turn the condition into "Wert" =
// 'Eins' OR '1'='1' and match every child row. As a parameter it matches the one row holding
// exactly that text; the plain Eins of the first parent matches none, so its entry has no Kind.
TEST_F(TExportSetTest, APlaceholderValueTravelsAsAParameter) {
    // A value that would change the statement if it were spliced in.
    const auto admin = database->connectAdmin();
    // The NULL ParentID marks this row for the DELETE at the end, which leaves the shared table as
    // the suite filled it.
    ASSERT_TRUE(admin->execute("INSERT INTO \"tst_child\" VALUES (NULL, 'Eins'' OR ''1''=''1')"));
    auto root = tree(false, " WHERE \"Wert\" = [Name]");
    // RDB$DATABASE holds one row, so the second half of the union adds exactly one made-up parent.
    root->Children.front()->SelectSql =
        "SELECT \"ID\" AS \"_ID\", \"Name\" FROM \"tst_parent\" WHERE \"ID\" = 1 UNION ALL "
        "SELECT NULL, CAST('Eins'' OR ''1''=''1' AS VARCHAR(40)) FROM RDB$DATABASE";
    root->Children.front()->FloatFormats.clear();
    EXPECT_EQ(write(*root).toStdString(),
              "<Liste><Version>1</Version><Eintrag><Name>Eins</Name></Eintrag>"
              "<Eintrag><Name>Eins&#39; OR &#39;1&#39;=&#39;1</Name><Kind><Wert>Eins&#39; OR "
              "&#39;1&#39;=&#39;1</Wert>"
              "</Kind></Eintrag></Liste>");
    ASSERT_TRUE(admin->execute("DELETE FROM \"tst_child\" WHERE \"ParentID\" IS NULL"));
}

TEST_F(TExportSetTest, APlaceholderWithoutItsColumnEndsTheWrite) {
    // The parent's SELECT yields no KeineSpalte; the exception has to come out of WriteXml rather
    // than the child being read without its condition.
    auto root = tree(false, " WHERE \"ParentID\" = [KeineSpalte]");
    EXPECT_THROW(write(*root), std::logic_error);
}

TEST_F(TExportSetTest, ANodeWithoutRowsWritesNothing) {
    auto root = tree(false, kChildren);
    // The IDs are 1 and 2, so no parent row comes back and no Eintrag is opened; the container
    // still writes its element and static text.
    root->Children.front()->SelectSql =
        "SELECT \"ID\" AS \"_ID\", \"Name\" FROM \"tst_parent\" WHERE \"ID\" < 0";
    EXPECT_EQ(write(*root).toStdString(), "<Liste><Version>1</Version></Liste>");
}

} // namespace
