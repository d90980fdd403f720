/*
 * Checks XPath queries on documents read from temporary files: counting nodes, reading string
 * values and collecting the texts of an element's children in one pass. Several tests ask for the
 * same value in two ways, for instance as a plain path and wrapped in string(), and demand equal
 * answers, so a quicker route may not drift from the XPath rules. The others cover loading: a
 * document type or broken markup leaves the document unloaded, and ISO-8859-15 text arrives
 * unchanged.
 */
#include "platform/xml/XPathDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using k4::xml::XPathDocument;

namespace {

// Closes the file on return, so a document can be built from the path in the same expression. The
// caller keeps the directory alive, because its destructor removes the file.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(XPathDocumentTest, CountsAndReadsStringValues) {
    QTemporaryDir dir;
    // The three groups differ on purpose: the first has a text, the second an empty T, the third
    // no T at all.
    const XPathDocument doc(write(dir, "r.xml",
                                  "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"
                                  "<R><G><N>1</N><T>a\xA4</T></G><G><N>2</N><T></T></G><G><N>3</N></G></R>"));
    ASSERT_TRUE(doc.isLoaded());
    EXPECT_EQ(doc.count("/R/G"), 3);
    EXPECT_EQ(doc.count("/R/G[2]/T"), 1);
    EXPECT_EQ(doc.count("/R/X"), 0);
    EXPECT_EQ(doc.count("count(/R/G)"), 0); // a number is no node set

    EXPECT_EQ(doc.stringValue("/R/G[1]/T"), QString::fromUtf8("a€"));
    EXPECT_EQ(doc.stringValue("/R/G/N"), "1"); // the first in document order
    EXPECT_EQ(doc.stringValue("/R/G[2]/T"), "");
    // A missing node and an empty one both compare equal to an empty text here; count() is what
    // tells them apart.
    EXPECT_EQ(doc.stringValue("/R/G[3]/T"), "");
    EXPECT_EQ(doc.stringValue("count(/R/G)"), "3");
    // A malformed expression throws, unlike a well-formed path that selects nothing, which gives
    // an empty text.
    EXPECT_THROW(doc.stringValue("/R/G["), k4::xml::XPathError);
}

TEST(XPathDocumentTest, PlainPathsSelectAsTheXPathEngineDoes) {
    QTemporaryDir dir;
    // The A elements hold a C directly, two B elements, and mixed content. The fourth has the same
    // local name but lies in a namespace, so /R/A counts 3 and /R/A[4] selects nothing.
    const XPathDocument doc(
        write(dir, "p.xml",
              "<R><A><C>a1</C></A><A><B><C>b1</C><C>b2</C></B><B><C>b3</C></B></A>"
              "<A><B>x<D>y</D>z</B></A><n:A xmlns:n=\"urn:n\"><B><C>ns</C></B></n:A></R>"));
    ASSERT_TRUE(doc.isLoaded());
    // A position counts within its own parent: /R/A/B/C[2] finds only b2, since the second B has a
    // single C. The value of an element joins the texts below it, so x, y and z become xyz.
    const struct {
        const char* path;
        int count;
        const char* value;
    } cases[] = {
        {"/R/A/B/C", 3, "b1"}, // the first of all in document order, though A[1] has no B
        {"/R/A[2]/B[1]/C", 2, "b1"},
        {"/R/A[2]/B[2]/C[1]", 1, "b3"},
        {"/R/A/B[2]/C", 1, "b3"},
        {"/R/A/C[2]", 0, ""},
        {"/R/A[4]", 0, ""},
        {"/R/A[3]/B", 1, "xyz"},
        {"/R/B", 0, ""},
        {"/R/A", 3, "a1"},
        {"/R/A/B/C[2]", 1, "b2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(doc.count(c.path), c.count) << c.path;
        EXPECT_EQ(doc.stringValue(c.path), c.value) << c.path;
        // The engine's answer for the same selection.
        EXPECT_EQ(doc.stringValue(QStringLiteral("string(%1)").arg(c.path)), c.value) << c.path;
    }
    // The child texts of one element in one pass are the string values of each
    // name's first child; a namespaced element is not one of them.
    for (const char* parent : {"/R/A[2]/B[1]", "/R/A[3]", "/R", "/R/A[2]", "/R/X"}) {
        const auto texts = doc.childTexts(QString::fromLatin1(parent));
        // A path that selects no element, such as /R/X, still yields a result, only without texts
        // in it; value() then gives an empty string as stringValue() does.
        ASSERT_TRUE(texts) << parent;
        for (const char* child : {"A", "B", "C", "D"})
            EXPECT_EQ(texts->value(QString::fromLatin1(child)),
                      doc.stringValue(QStringLiteral("%1/%2").arg(QString::fromLatin1(parent),
                                                                  QString::fromLatin1(child))))
                << parent << "/" << child;
    }
    // The three plain A children share one entry holding the text of the first, a1, and the
    // namespaced one adds none.
    EXPECT_EQ(doc.childTexts("/R")->size(), 1);
    // The expression yields a string and no element whose children could be read, so there is no
    // result at all.
    EXPECT_FALSE(doc.childTexts("string(/R)"));
}

TEST(XPathDocumentTest, ChildTextsOfEmptyCDataAndReferencedTextAreTheStringValues) {
    QTemporaryDir dir;
    const XPathDocument doc(
        write(dir, "c.xml", "<R><E/><F><![CDATA[c<d]]></F><G>a&amp;b&#10;c</G><H>x<![CDATA[y]]>z</H></R>"));
    ASSERT_TRUE(doc.isLoaded());
    const auto texts = doc.childTexts("/R");
    ASSERT_TRUE(texts);
    for (const char* child : {"E", "F", "G", "H"}) {
        const QString text = texts->value(QString::fromLatin1(child));
        EXPECT_EQ(text, doc.stringValue(QStringLiteral("/R/") + QString::fromLatin1(child))) << child;
        // An empty element is an empty text, not a missing one: it is bound as such.
        EXPECT_FALSE(text.isNull()) << child;
    }
    // Text and CDATA sections side by side are joined: x, y and z make xyz.
    EXPECT_EQ(texts->value("H"), "xyz");
}

TEST(XPathDocumentTest, ReadsNoDocumentTypeAndNothingBroken) {
    QTemporaryDir dir;
    // Entity b would expand to ten times a, so 100 letters. Nesting more levels multiplies the
    // size by ten each time, which is why a document type is refused instead of expanded.
    const XPathDocument laughs(write(dir, "l.xml",
                                     "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\">"
                                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><R>&b;</R>"));
    EXPECT_FALSE(laughs.isLoaded());
    // Queries on a document that was not loaded are allowed and give an empty text.
    EXPECT_EQ(laughs.stringValue("/R"), "");

    const XPathDocument broken(write(dir, "b.xml", "<R><G></R>"));
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_FALSE(broken.messages().isEmpty());
    EXPECT_FALSE(XPathDocument(dir.filePath("none.xml")).isLoaded());
}

// Every character of ISO-8859-15 arrives as itself, also in a text long
// enough to be converted in many pieces.
TEST(XPathDocumentTest, ReadsEveryCharacterOfIso8859_15) {
    // The 224 values from 0x20 to 0xFF without the two markup characters leave 222 bytes; repeated
    // 600 times they make 133200.
    QByteArray bytes;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        if (byte != '<' && byte != '&')
            bytes += static_cast<char>(byte);
    const QByteArray text = bytes.repeated(600);
    QString expected;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        // Latin-1 but for eight places.
        const QHash<unsigned char, char16_t> latin9 = {
            {0xA4, u'\u20AC'}, {0xA6, u'\u0160'}, {0xA8, u'\u0161'}, {0xB4, u'\u017D'},
            {0xB8, u'\u017E'}, {0xBC, u'\u0152'}, {0xBD, u'\u0153'}, {0xBE, u'\u0178'}};
        // The second argument is the fallback: a byte outside the table maps to the code point of
        // the same number, as in Latin-1, so 0xE4 stays U+00E4 while 0xA4 becomes U+20AC.
        expected += QChar(latin9.value(c, c));
    }
    QTemporaryDir dir;
    const XPathDocument doc(
        write(dir, "l.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><R><T>" + text + "</T></R>"));
    ASSERT_TRUE(doc.isLoaded());
    EXPECT_EQ(doc.stringValue("/R/T"), expected);
}
