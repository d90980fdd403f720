/*
 * Checks how parseFile turns an XML file into calls on a handler, and how a parse ends. Recorder
 * logs elements and text as short strings and can stop or throw at a chosen element. The fixture
 * writes each document to a temporary file, whose path goes to parseFile with a Recorder. The
 * tests then compare the log and the refusals with the document and look at SaxOutcome::end, which
 * tells a completed parse from one stopped by the handler and from a failed one.
 */
#include "platform/xml/SaxReader.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using k4::xml::SaxHandler;
using k4::xml::SaxOutcome;
using k4::xml::SaxRefusal;

namespace {

// Writes every event as a line; stops at an element of a given name.
class Recorder : public SaxHandler {
public:
    bool startElement(const QString& name) override {
        // The throw comes before the logging and the stop after it. An element that throws is
        // therefore missing from events, while one that stops the parse is the last entry.
        if (name == throwAt)
            throw std::runtime_error("handler failed");
        events << "<" + name;
        return name != stopAt;
    }
    bool endElement(const QString& name) override {
        events << ">" + name;
        return true;
    }
    bool characters(QStringView text) override {
        // The parser may deliver one text in several pieces. A piece that follows another is
        // inserted before the closing quote, so "4" and then € become one entry "4€" and the
        // expected lists do not depend on the splitting.
        if (!events.isEmpty() && events.last().startsWith('"'))
            events.last().insert(events.last().size() - 1, text);
        else
            events << '"' + text.toString() + '"';
        return true;
    }
    bool refuse(SaxRefusal what) override {
        refusals << what;
        // False ends the parse, just as it does from the other callbacks.
        return false;
    }

    QStringList events;
    QList<SaxRefusal> refusals;
    QString stopAt;
    QString throwAt;
};

class SaxReaderTest : public ::testing::Test {
protected:
    // Numbers the files so that a test can write several without overwriting one. The QFile closes
    // on return, so the bytes are on disk before the parser opens the path.
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST_F(SaxReaderTest, DeliversElementsAndTextDecodedAsDeclared) {
    // 0xA4 is the euro sign in ISO-8859-15; references and CDATA are text too.
    Recorder recorder;
    const SaxOutcome outcome = k4::xml::parseFile(
        write("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><!-- made by hand --><L><R><V>4\xA4&#38;&amp;"
              "<![CDATA[<x>]]></V><E></E></R></L>"),
        recorder);

    EXPECT_EQ(outcome.end, SaxOutcome::End::Completed);
    // The byte 0xA4, both references and the CDATA section arrive as one text, and the comment
    // leaves no trace. The empty element E gives a start and an end with no text between them.
    EXPECT_EQ(recorder.events, QStringList({"<L", "<R", "<V", QString::fromUtf8("\"4€&&<x>\""), ">V", "<E",
                                            ">E", ">R", ">L"}));

    Recorder utf8;
    k4::xml::parseFile(write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><V>\xE2\x82\xAC</V>"), utf8);
    EXPECT_EQ(utf8.events, QStringList({"<V", QString::fromUtf8("\"€\""), ">V"}));
}

TEST_F(SaxReaderTest, AHandlerStopsTheParseAtOnce) {
    Recorder recorder;
    recorder.stopAt = "B";
    const SaxOutcome outcome = k4::xml::parseFile(write("<L><A>1</A><B>2</B><C>3</C></L>"), recorder);
    EXPECT_EQ(outcome.end, SaxOutcome::End::StoppedByHandler);
    EXPECT_EQ(recorder.events, QStringList({"<L", "<A", "\"1\"", ">A", "<B"}));

    Recorder failing;
    failing.throwAt = "B";
    // The exception passes through parseFile to the caller and is not turned into an outcome.
    EXPECT_THROW(k4::xml::parseFile(write("<L><A>1</A><B>2</B><C>3</C></L>"), failing), std::runtime_error);
    EXPECT_EQ(failing.events, QStringList({"<L", "<A", "\"1\"", ">A"}));
}

TEST_F(SaxReaderTest, RefusesWhatNoHandlerOperationTakes) {
    // Each entity repeats the one before ten times: a has 10 characters, b 100, c 1000 and d
    // 10000. The document type is refused before R starts, so &d; is never reached.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE L [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><L><R>&d;</R></L>";
    const struct {
        const char* what;
        QByteArray xml;
        SaxRefusal refusal;
    } cases[] = {
        {"namespace on the root", "<L xmlns=\"urn:x\"><R/></L>", SaxRefusal::NamespaceDeclaration},
        {"prefixed namespace", "<L><p:R xmlns:p=\"urn:x\"/></L>", SaxRefusal::NamespaceDeclaration},
        {"processing instruction", "<L><?do it?><R/></L>", SaxRefusal::ProcessingInstruction},
        {"entity expansion", laughs, SaxRefusal::DocumentType},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        const SaxOutcome outcome = k4::xml::parseFile(write(c.xml), recorder);
        EXPECT_EQ(outcome.end, SaxOutcome::End::StoppedByHandler) << c.what;
        // Exactly one refusal, since the parse ends with the first.
        EXPECT_EQ(recorder.refusals, QList<SaxRefusal>({c.refusal})) << c.what;
        EXPECT_FALSE(recorder.events.contains("<R")) << c.what;
    }
}

TEST_F(SaxReaderTest, NeverFetchesAnExternalEntity) {
    QTcpServer server;
    // Listens on a free local port that the document names for both its DTD and its entity, so a
    // fetch of either would show up as a connection.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    Recorder recorder;
    const SaxOutcome outcome =
        k4::xml::parseFile(write("<?xml version=\"1.0\"?><!DOCTYPE L SYSTEM \"" + url +
                                 "/l.dtd\" [<!ENTITY e SYSTEM \"" + url + "/e\">]><L><R>&e;</R></L>"),
                           recorder);
    EXPECT_EQ(outcome.end, SaxOutcome::End::StoppedByHandler);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_FALSE(server.waitForNewConnection(300));
}

TEST_F(SaxReaderTest, MalformedAndMissingFilesFailAfterWhatWasRead) {
    Recorder recorder;
    // The second R is not closed before L ends. The first R was complete by then, so its events
    // had already reached the handler.
    const SaxOutcome broken = k4::xml::parseFile(write("<L><R>1</R><R>2</L>"), recorder);
    EXPECT_EQ(broken.end, SaxOutcome::End::Failed);
    EXPECT_FALSE(broken.messages.isEmpty());
    EXPECT_TRUE(recorder.events.contains(">R"));

    Recorder undeclared;
    // XML itself predefines only five entities, and nbsp is not among them; without a declaration
    // the document is malformed.
    EXPECT_EQ(k4::xml::parseFile(write("<L>&nbsp;</L>"), undeclared).end, SaxOutcome::End::Failed);

    Recorder none;
    const SaxOutcome missing = k4::xml::parseFile(dir.filePath("none.xml"), none);
    EXPECT_EQ(missing.end, SaxOutcome::End::Failed);
    EXPECT_TRUE(none.events.isEmpty());
}

TEST_F(SaxReaderTest, StreamsAFileLargerThanOneBlock) {
    QByteArray xml = "<L>";
    for (int i = 0; i < 20000; ++i)
        xml += "<R><V>" + QByteArray::number(i) + "</V></R>";
    xml += "</L>";
    Recorder recorder;
    EXPECT_EQ(k4::xml::parseFile(write(xml), recorder).end, SaxOutcome::End::Completed);
    EXPECT_EQ(recorder.events.count("<R"), 20000);
    // The log ends with the text, then >V, >R and >L, so the last number is the fourth entry from
    // the end. It has to be whole even if a block ended inside a text.
    EXPECT_EQ(recorder.events.at(recorder.events.size() - 4), "\"19999\"");
}
