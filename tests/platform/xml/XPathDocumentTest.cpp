#include "platform/xml/XPathDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using k4::xml::XPathDocument;

namespace {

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
    EXPECT_EQ(doc.stringValue("/R/G[3]/T"), "");
    EXPECT_EQ(doc.stringValue("count(/R/G)"), "3");
    EXPECT_THROW(doc.stringValue("/R/G["), k4::xml::XPathError);
}

TEST(XPathDocumentTest, ReadsNoDocumentTypeAndNothingBroken) {
    QTemporaryDir dir;
    const XPathDocument laughs(write(dir, "l.xml",
                                     "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\">"
                                     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><R>&b;</R>"));
    EXPECT_FALSE(laughs.isLoaded());
    EXPECT_EQ(laughs.stringValue("/R"), "");

    const XPathDocument broken(write(dir, "b.xml", "<R><G></R>"));
    EXPECT_FALSE(broken.isLoaded());
    EXPECT_FALSE(broken.messages().isEmpty());
    EXPECT_FALSE(XPathDocument(dir.filePath("none.xml")).isLoaded());
}
