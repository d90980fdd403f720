/*
 * Runs the schema validator against small documents written to a temporary directory, so that file
 * access, encoding and libxml2 take part for real. A test writes a schema and one or more
 * documents, validates with a forced character set, and checks the verdict and sometimes the
 * messages. Both ways in are used: the free function that takes document and schema together, and
 * the validator object that keeps one schema for several documents. The last two tests check that
 * validation stays with the files it was given, without network access or catalog lookups.
 */
#include "platform/xml/SchemaValidator.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libxml/catalog.h>

using k4::text::Charset;
using k4::xml::SchemaValidator;

namespace {

// One element whose text must be the euro sign, which ISO-8859-15 holds at
// byte 0xA4 and Windows-1252 does not.
const QByteArray kSchema = "<?xml version=\"1.0\"?>"
                           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                           "<xs:element name=\"R\"><xs:complexType><xs:sequence>"
                           "<xs:element name=\"F\"><xs:simpleType><xs:restriction base=\"xs:string\">"
                           "<xs:pattern value=\"&#8364;\"/></xs:restriction></xs:simpleType></xs:element>"
                           "</xs:sequence></xs:complexType></xs:element></xs:schema>";

class SchemaValidatorTest : public ::testing::Test {
protected:
    // The file is closed by its destructor on return, so the bytes are on disk before the
    // validator opens the path. Writing a name twice replaces the first content.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so the directory starts empty and is removed
    // with its files afterwards.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SchemaValidatorTest, ReadsDocumentAndSchemaWithTheForcedEncoding) {
    const QString schema = write("s.xsd", kSchema);
    // The declaration says UTF-8, where byte 0xA4 alone is no character at all.
    const QString euro = write("euro.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><F>\xA4</F></R>");

    // The same bytes get opposite verdicts: 0xA4 becomes U+20AC under ISO-8859-15 and matches the
    // pattern, but U+00A4 under Windows-1252 and does not. The result therefore shows which
    // character set was really applied.
    const auto result = k4::xml::validateFile(euro, schema, Charset::Iso8859_15);
    EXPECT_TRUE(result.valid) << result.messages.join('\n').toStdString();
    EXPECT_FALSE(k4::xml::validateFile(euro, schema, Charset::Win1252).valid);
}

TEST_F(SchemaValidatorTest, EveryFailureIsInvalidWithItsMessage) {
    const QString schema = write("s.xsd", kSchema);
    const QString valid = write("ok.xml", "<R><F>\xA4</F></R>");
    // The intact pair has to pass first; otherwise each case below could fail for a shared reason
    // and prove nothing.
    ASSERT_TRUE(k4::xml::validateFile(valid, schema, Charset::Iso8859_15).valid);

    // Each row breaks one side only, the schema or the document, and leaves the other intact.
    const struct {
        const char* what;
        QString xml;
        QString schema;
    } cases[] = {
        {"missing schema", valid, dir.filePath("none.xsd")},
        {"schema that is no schema", valid, write("bad.xsd", "<xs:schema xmlns:xs=\"urn:other\"/>")},
        {"malformed schema", valid, write("broken.xsd", "<xs:schema")},
        {"missing document", dir.filePath("none.xml"), schema},
        {"malformed document", write("broken.xml", "<R><F>\xA4</F>"), schema},
        {"wrong value", write("wrong.xml", "<R><F>x</F></R>"), schema},
        {"unknown element", write("other.xml", "<Q/>"), schema},
    };
    for (const auto& c : cases) {
        const auto result = k4::xml::validateFile(c.xml, c.schema, Charset::Iso8859_15);
        EXPECT_FALSE(result.valid) << c.what;
        // An invalid result must explain itself even when no validation took place, as with a file
        // that cannot be opened.
        EXPECT_FALSE(result.messages.isEmpty()) << c.what;
    }
}

TEST_F(SchemaValidatorTest, OneSchemaServesManyDocuments) {
    const SchemaValidator validator(write("s.xsd", kSchema), Charset::Iso8859_15);
    ASSERT_TRUE(validator.isUsable());
    EXPECT_TRUE(validator.validateFile(write("a.xml", "<R><F>\xA4</F></R>")).valid);
    // The rejected document stands between two accepted ones, so an error state carried over from
    // it would make the third fail.
    EXPECT_FALSE(validator.validateFile(write("b.xml", "<R><F>1</F></R>")).valid);
    // A character reference names the code point itself, so it gives the euro sign whatever
    // encoding is forced.
    EXPECT_TRUE(validator.validateFile(write("c.xml", "<R><F>&#8364;</F></R>")).valid);

    const SchemaValidator missing(dir.filePath("none.xsd"), Charset::Iso8859_15);
    EXPECT_FALSE(missing.isUsable());
    EXPECT_FALSE(missing.validateFile(write("d.xml", "<R><F>\xA4</F></R>")).valid);
}

TEST_F(SchemaValidatorTest, NeverReachesOutForAnExternalSubsetOrEntity) {
    QTcpServer server;
    // Without a port argument the system picks a free one, which is why the URL is built only
    // afterwards.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    const QString schema = write("s.xsd", kSchema);
    const QString document =
        write("net.xml", "<?xml version=\"1.0\"?><!DOCTYPE R SYSTEM \"" + url +
                             "/r.dtd\" [<!ENTITY e SYSTEM \"" + url + "/e\">]><R><F>&e;</F></R>");

    EXPECT_FALSE(k4::xml::validateFile(document, schema, Charset::Iso8859_15).valid);
    // Waits up to 300 ms. A connection attempted during the validation would already be queued at
    // the listening socket and be reported here.
    EXPECT_FALSE(server.waitForNewConnection(300));
}

// A file that is gone is unreadable, whatever a catalog of the system names in
// its place: the catalogs are never consulted.
TEST_F(SchemaValidatorTest, AMissingFileIsNotLookedUpInTheSystemsCatalogs) {
    const QString schema = write("s.xsd", kSchema);
    const QString standIn =
        write("stand-in.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><R><F>\xA4</F></R>");
    const QString missing = dir.filePath("missing.xml");
    const QString catalog =
        write("catalog.xml",
              "<?xml version=\"1.0\"?><catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
              "<system systemId=\"" +
                  QFile::encodeName(missing) + "\" uri=\"" + QFile::encodeName(standIn) + "\"/></catalog>");
    const SchemaValidator validator(schema, Charset::Iso8859_15);
    ASSERT_TRUE(validator.validateFile(standIn).valid);
    // Zero means the catalog was loaded. It goes into libxml2's process-wide catalog, where any
    // lookup through the default catalogs would find it.
    ASSERT_EQ(xmlLoadCatalog(QFile::encodeName(catalog).constData()), 0);

    EXPECT_FALSE(validator.validateFile(missing).valid);
}
