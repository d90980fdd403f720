/*
 * Checks the helpers that turn XML records into SQL text for Firebird and handle the files around
 * an import. Values go from an XML element through escaping into statement text, ids come from
 * generator fragments or from an id already found, and the string builder collects long text. The
 * fixtures are small files written into a temporary folder of the test. IDHelpers is state shared
 * by the whole program: InitIDHelper() has to fill it before the id helpers are asked, and the
 * test that changes it puts the start values back.
 */
#include "exchange/import/uImportTools.h"
#include "exchange/import/uStringBuilder.h"
#include "platform/xml/XPathDocument.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::exchange;

namespace {

// Hands the path back so that a call can stand as an argument. The QFile closes, and so flushes,
// on return; a reader sees the whole content.
QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(StringBuilderTest, GrowsByDoublingAndKeepsEveryCharacter) {
    const struct {
        // The requested size is raised to 1024 when it is smaller, and growth doubles from the
        // size in hand, which need not be a power of two: 200000 becomes 400000 for the first
        // 300000 bytes and 800000 for 600000.
        int minimum;
        QList<int> appends; // lengths, filled with a running letter
        int capacity;
    } cases[] = {
        {100, {}, 1024},
        {4096, {}, 4096},
        {1024, {1023}, 1024},     // the last byte stays free
        {1024, {1023, 1}, 2048},  // one more doubles
        {1024, {10, 5000}, 8192}, // one long text doubles three times
        {200000, {300000, 300000}, 800000},
    };
    for (const auto& c : cases) {
        TStringBuilder builder(c.minimum);
        QByteArray expected;
        char letter = 'a';
        for (const int length : c.appends) {
            // Each append gets a letter of its own, so a lost or misplaced part shows in the
            // comparison and not only in the length.
            const QByteArray part(length, letter++);
            builder.Append(part);
            expected += part;
        }
        EXPECT_EQ(builder.Capacity, c.capacity) << c.minimum;
        EXPECT_EQ(builder.MaxLength, c.capacity - 1);
        EXPECT_EQ(builder.Length, expected.size());
        EXPECT_EQ(builder.AsString(), expected) << c.minimum;
    }
}

TEST(StringBuilderTest, AsStringEndsAtAZeroByteAndClearKeepsTheCapacity) {
    TStringBuilder builder(0);
    builder.Append(QByteArray("abc\0def", 7));
    // Length counts the bytes appended, the zero byte included, while AsString() reads up to that
    // byte: 7 against the 3 of "abc".
    EXPECT_EQ(builder.Length, 7);
    EXPECT_EQ(builder.AsString(), "abc");

    // 7 + 3000 bytes do not fit into 2048, so the capacity reaches 4096. Clear() drops the text
    // but keeps that size.
    builder.Append(QByteArray(3000, 'x'));
    builder.Clear();
    EXPECT_EQ(builder.Capacity, 4096);
    builder.Append("new");
    EXPECT_EQ(builder.AsString(), "new");
}

TEST(ImportToolsTest, XPathValueIsEscapedStatementTextInWindows1252) {
    QTemporaryDir dir;
    // The line breaks are character references because an XML parser turns a literal CR LF into a
    // single LF. Byte A4 is the euro sign in the declared ISO-8859-15, so the case also proves
    // that the declaration is obeyed.
    const k4::xml::XPathDocument document(
        write(dir.filePath("r.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><R>"
                                     "<N>0042</N><S> -12</S><A>O'Neil</A><L>a&#10;b</L><C>a&#13;&#10;b</C>"
                                     "<B>C:\\new\\r</B><E>5 \xA4</E><X>&#256;&#8222;</X><M></M></R>"));
    ASSERT_TRUE(document.isLoaded());
    const struct {
        const char* path;
        QString value;
    } cases[] = {
        {"/R/N", "0042"},
        {"/R/S", " -12"},
        {"/R/A", "O''Neil"},
        {"/R/L", "a\\nb"},
        {"/R/C", "a\\r\\nb"},
        {"/R/B", "C:\\\\new\\\\r"},
        {"/R/E", QString::fromUtf8("5 €")},
        {"/R/M", ""},
        {"/R/Missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XPathValue(document, c.path), c.value) << c.path;
    // Windows-1252 lacks the A with macron: the record is refused naming the element, nothing is stored in
    // its place.
    try {
        XPathValue(document, "/R/X");
        ADD_FAILURE() << "no refusal";
    } catch (const k4::exchange::RecordValueError& error) {
        EXPECT_TRUE(error.reason().contains("\"X\"")) << error.reason().toStdString();
    }
}

TEST(ImportToolsTest, OnlyCalendarDatesAreDates) {
    for (const char* date : {"01.01.2000", "29.02.2024", "31.12.9999"})
        EXPECT_TRUE(k4::exchange::IsCalendarDate(date)) << date;
    // Form and calendar both count: 29.02.2023 fails because 2023 is no leap year, 1.1.2000 for
    // its missing zeros, and 01.01.20O0 holds a letter O.
    for (const char* date : {"31.02.2023", "00.00.0000", "99.13.2024", "29.02.2023", "1.1.2000",
                             "01.01.2000 ", "01/01/2000", "01.01.20O0", ""})
        EXPECT_FALSE(k4::exchange::IsCalendarDate(date)) << date;
}

TEST(ImportToolsTest, TheBackslashEscapesTurnBackExactly) {
    // The third value holds a backslash and an n, not a line feed. Escaping must double that
    // backslash, or turning the text back would make a line break of it.
    const QString values[] = {"C:\\new", "a\nb\r\nc", "\\n is no line break", "\\\\", "trailing \\", "it's"};
    for (const QString& value : values) {
        QString expected = value;
        expected.replace("'", "''"); // the statement keeps its doubled apostrophes
        EXPECT_EQ(k4::exchange::UnescapeSql(EscapeSql(value)), expected) << value.toStdString();
        EXPECT_FALSE(EscapeSql(value).contains('\n'));
    }
}

TEST(ImportToolsTest, IdHelpersGiveGeneratorFragmentsOrTheFoundId) {
    InitIDHelper();
    EXPECT_EQ(IDHelperCurrent(TIDHelperField::inAnlID),
              "(SELECT GEN_ID(\"Gen_tblanl\",0) FROM RDB$DATABASE)");
    // GEN_ID with step 0 reads the generator without moving it, so + 1 names the following id
    // without taking it. The fragment with step 1 below does advance the generator.
    EXPECT_EQ(IDHelperNext(TIDHelperField::inWrtVKID),
              "(SELECT GEN_ID(\"Gen_tblwrt_vk\",0) + 1 FROM RDB$DATABASE)");
    EXPECT_EQ(IDHelperNext(TIDHelperField::inKfmRechnungenID),
              "(SELECT GEN_ID(\"Gen_tblkfm_rechnungen\",1) FROM RDB$DATABASE)");

    // Mode 0 stands for an id already found: current and next then both give the quoted value,
    // with no generator involved.
    IDHelpers[size_t(TIDHelperField::inAnlID)].Mode = 0;
    IDHelpers[size_t(TIDHelperField::inAnlID)].Value = "17";
    EXPECT_EQ(IDHelperCurrent(TIDHelperField::inAnlID), "'17'");
    EXPECT_EQ(IDHelperNext(TIDHelperField::inAnlID), "'17'");
    IDHelpers[size_t(TIDHelperField::inWrtID)].Mode = 7;
    EXPECT_EQ(IDHelperCurrent(TIDHelperField::inWrtID), "'VIOLATE_CONSTRAINT'");

    // Undoes the changes above, since the table outlives this test.
    InitIDHelper();
    EXPECT_EQ(IDHelpers[size_t(TIDHelperField::inAnlID)].Mode, 1);
    EXPECT_EQ(IDHelpers[size_t(TIDHelperField::inAnlID)].Value, "VIOLATE_CONSTRAINT");
    EXPECT_EQ(k4::exchange::IdHelperFieldOf(u"WrtVKID"), TIDHelperField::inWrtVKID);
    EXPECT_FALSE(k4::exchange::IdHelperFieldOf(u"anlid").has_value());
}

TEST(ImportToolsTest, ValidateXmlFileIsTrueOnlyForAValidDocument) {
    QTemporaryDir dir;
    const QString schema =
        write(dir.filePath("s.xsd"), "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                     "<xs:element name=\"R\" type=\"xs:integer\"/></xs:schema>");
    const QString valid =
        write(dir.filePath("ok.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><R>42</R>");
    EXPECT_TRUE(ValidateXmlFile(valid, schema));
    // A schema or a document that cannot be found gives false, just like content that breaks the
    // schema, so the caller gets no exception to handle.
    EXPECT_FALSE(ValidateXmlFile(valid, dir.filePath("none.xsd")));
    EXPECT_FALSE(ValidateXmlFile(write(dir.filePath("bad.xml"), "<R>x</R>"), schema));
    EXPECT_FALSE(ValidateXmlFile(dir.filePath("none.xml"), schema));
}

TEST(ImportToolsTest, DeleteFilesByMaskTakesMatchingFilesOfTheFolderOnly) {
    QTemporaryDir dir;
    for (const char* name : {"a.xml", "B.XML", ".hidden.xml", "locked.xml", "keep.txt"})
        write(dir.filePath(name), "x");
    // The mask must also take the upper-case name, the hidden file and this read-only one.
    QFile::setPermissions(dir.filePath("locked.xml"), QFile::ReadOwner);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    write(dir.filePath("sub/d.xml"), "x");

    DeleteFilesByMask(dir.path() + "/", "*.xml");
    // Hidden files have to be listed here too, or a leftover .hidden.xml would go unnoticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.txt"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/d.xml")));
    DeleteFilesByMask(dir.filePath("missing") + "/", "*.xml"); // no error
}

TEST(ImportToolsTest, EachImportHasAWorkFolderOfItsOwnForTheOwnerAlone) {
    QTemporaryDir dir;
    // Sends the cache location, where the work folders are created, into the temporary folder for
    // the length of this test.
    const k4::test::ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(dir.path()));
    QString path;
    {
        const k4::exchange::ImportWorkFolder first;
        const k4::exchange::ImportWorkFolder second;
        ASSERT_TRUE(first.isValid());
        EXPECT_NE(first.path(), second.path());
        EXPECT_TRUE(first.path().startsWith(dir.path()));
        path = first.path();
        for (const QString& folder : {first.path(), first.splitPath()}) {
            EXPECT_TRUE(QFileInfo(folder).isDir());
            // Holds only the group and other bits, because the owner's own rights have to remain.
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
            EXPECT_EQ(QFile::permissions(folder) & others, QFile::Permissions());
        }
        // A link put in a work file's place is replaced, never written through.
        const QString victim = dir.filePath("victim.txt");
        write(victim, "keep");
        ASSERT_TRUE(QFile::link(victim, first.path() + "/sql.txt"));
        QFile file;
        ASSERT_TRUE(k4::exchange::OpenNewWorkFile(file, first.path() + "/sql.txt"));
        file.write("new");
        file.close();
        EXPECT_FALSE(QFileInfo(first.path() + "/sql.txt").isSymLink());
        QFile kept(victim);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "keep");
    }
    // The inner block has ended by now, so the destructors have run; the path was copied out
    // beforehand for this check.
    EXPECT_FALSE(QFileInfo::exists(path)) << "the work folder goes with its import";
}
