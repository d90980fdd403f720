/*
 * Tests the XML schema for transfer records in three steps. The generated text is first compared
 * with the copy in the source tree and the copy installed with the programs. It is then parsed and
 * held against the element table, line by line. Finally the installed copy validates records
 * written from the demo database in both versions, and a small fixture record with one change at a
 * time. Since validation reads the installed copy, the first comparison is what ties its results
 * to the current table.
 */
#include "exchange/transfer/TransferSchema.h"
#include "exchange/transfer/TransferRecords.h"

#include "exchange/TransferListWriter.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/xml/SchemaValidator.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace k4::exchange;
using k4::text::Charset;

namespace {

// A file that cannot be opened is reported as a failure but does not stop the test; the caller
// goes on with an empty array.
QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Where the programs read the schema.
QString installedSchema() {
    return QDir(QStringLiteral(K4_PROGRAM_DIR)).filePath(TransferSchemaRelativePath());
}

QString fixture(const QString& name) {
    return QStringLiteral(K4_SOURCE_DIR "/tests/fixtures/transfer/") + name;
}

// Each declared element as "path min max", in the schema's order.
QStringList declaredElements(const QByteArray& schema) {
    QStringList declared;
    // Names of the element declarations currently open, outermost first. Declarations nest in the
    // schema as the elements do in a record, so joining them gives the element's path.
    QStringList path;
    QXmlStreamReader reader(schema);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"element") {
            const auto attributes = reader.attributes();
            const QString name = attributes.value("name").toString();
            // References are pushed as well, although they are not listed: every end tag removes
            // one name, so leaving them out would shift the path of all that follows.
            path << (name.isEmpty() ? attributes.value("ref").toString() : name);
            // XML Schema takes a missing minOccurs or maxOccurs as 1, so a top-level declaration A
            // without either is listed as "A 1 1".
            if (!name.isEmpty())
                declared << QStringLiteral("%1 %2 %3")
                                .arg(path.join('/'),
                                     attributes.hasAttribute("minOccurs") ? attributes.value("minOccurs")
                                                                          : u"1",
                                     attributes.hasAttribute("maxOccurs") ? attributes.value("maxOccurs")
                                                                          : u"1");
        } else if (reader.isEndElement() && reader.name() == u"element") {
            path.removeLast();
        }
    }
    // A syntax error also ends the loop, because atEnd then returns true. Without this check a
    // broken schema would just look like a shorter one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return declared;
}

// Builds from the table the lines that declaredElements reads from the schema, depth first: the
// group, its own elements, then its nested groups. A group with 12 occurrences gives "12 12", or
// "0 12" if it may be missing, so the minimum is either the full number or nothing. The schema has
// to declare elements in this same order.
void expectedElements(QStringList& out, TransferRecordKind kind, const QString& parentPath,
                      const QString& parent) {
    for (const TransferGroup* group : TransferRecords::children(kind, parent)) {
        const QString path = parentPath + '/' + group->Name;
        out << QStringLiteral("%1 %2 %3")
                   .arg(path)
                   .arg(group->MayBeMissing ? 0 : group->Occurrences)
                   .arg(group->Occurrences);
        // An element occurs at most once within its group; only the minimum depends on whether it
        // may be absent.
        for (const TransferElement& e : group->Elements)
            out << QStringLiteral("%1/%2 %3 1").arg(path, e.Name).arg(e.mayBeAbsent() ? 0 : 1);
        expectedElements(out, kind, path, group->Name);
    }
}

} // namespace

TEST(TransferSchemaTest, TheSchemaFileIsTheOneGeneratedFromTheTable) {
    const QByteArray generated = TransferSchemaText();
    EXPECT_TRUE(readAll(QStringLiteral(K4_SOURCE_DIR "/") + TransferSchemaRelativePath()) == generated)
        << "regenerate it: build/bin/k4_transfer_xsd > " << TransferSchemaRelativePath().toStdString();
    EXPECT_TRUE(readAll(installedSchema()) == generated);
    // Where char is signed, bytes from 128 up are negative and fail the first condition. The line
    // feed is the only control character allowed, so tabs and carriage returns fail as well.
    for (const char c : generated)
        ASSERT_TRUE(c > 0 && (c >= ' ' || c == '\n')) << "not ASCII";
}

TEST(TransferSchemaTest, DeclaresTheTableElementsInOrder) {
    // The list element, the two record roots and their Version elements are written out here
    // because expectedElements yields only the groups below a root.
    QStringList expected{QStringLiteral("TransferListe 1 1")};
    for (TransferRecordKind kind : {TransferRecordKind::Plant, TransferRecordKind::Maintenance}) {
        const QString root = TransferRecords::rootName(kind);
        expected << root + " 1 1" << root + "/Version 1 1";
        expectedElements(expected, kind, root, {});
    }
    EXPECT_EQ(declaredElements(TransferSchemaText()).join('\n').toStdString(),
              expected.join('\n').toStdString());
}

class TransferRecordValidationTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        k4::test::writeTransferFile(path, bytes);
        return path;
    }
    // The validator works on files, so the bytes are first written to the temporary directory.
    k4::xml::ValidationResult validate(const QString& name, const QByteArray& bytes) {
        return validator.validateFile(write(name, bytes));
    }

    // Each test gets its own directory, which is deleted with its files when the fixture object is
    // destroyed.
    QTemporaryDir dir;
    k4::xml::SchemaValidator validator{installedSchema(), Charset::Iso8859_15};
};

TEST_F(TransferRecordValidationTest, RecordsOfEveryDemoPlantAndMaintenanceValidate) {
    // With an unusable schema no record could be judged, so the test stops here and shows the
    // validator's own messages.
    ASSERT_TRUE(validator.isUsable()) << validator.schemaMessages().join('\n').toStdString();
    const k4::test::TestDatabase database(k4::test::TestDatabase::Content::Demo);
    const auto connection = database.connectAdmin();
    k4::test::TransferRecordWriter writer(*connection);
    // Copies the ids into a vector, so the transaction of this query is gone before the writer
    // starts to use the same connection.
    const auto ids = [&](const char* sql) {
        k4::db::Transaction transaction(*connection);
        const auto data = k4::db::select(transaction, QString::fromLatin1(sql));
        std::vector<int> list;
        for (int row = 0; row < data.rowCount(); ++row)
            list.push_back(data.field(row, 0).asInt());
        return list;
    };
    const auto plants = ids("SELECT \"AnlID\" FROM \"tblanl\" ORDER BY 1");
    const auto maintenances = ids("SELECT \"WrtID\" FROM \"tblwrt\" ORDER BY 1");
    // Without any ids the loops below would pass without having validated a single record.
    ASSERT_FALSE(plants.empty());
    ASSERT_FALSE(maintenances.empty());

    QList<QByteArray> records;
    // The record itself has to be one line; recordFile then turns it into the content of a file of
    // its own for validation.
    const auto check = [&](const QString& name, const QByteArray& record) {
        EXPECT_FALSE(record.contains('\n')) << name.toStdString();
        const auto result = validate(name, k4::test::recordFile(record));
        EXPECT_TRUE(result.valid) << name.toStdString() << ": " << result.messages.join('\n').toStdString();
        // Kept for the list at the end, which thus holds plant records and maintenance records of
        // both versions.
        records << record;
    };
    for (int anlId : plants)
        check(QStringLiteral("Anlage_%1.xml").arg(anlId), writer.plantRecord(anlId));
    for (int wrtId : maintenances) {
        check(QStringLiteral("Wartung_%1.xml").arg(wrtId), writer.maintenanceRecord(wrtId));
        // Legacy records carry fewer elements, all optional in 4.06.
        const QByteArray legacy = writer.maintenanceRecord(wrtId, TransferVersion::V405);
        // Shows that the version argument took effect; otherwise the next check would only
        // validate a 4.06 record again.
        EXPECT_TRUE(legacy.contains("<Version>4.05</Version>"));
        check(QStringLiteral("Wartung405_%1.xml").arg(wrtId), legacy);
    }
    // The list around them is one line and satisfies its declaration too.
    const QByteArray list = k4::test::transferList(records);
    EXPECT_FALSE(list.contains('\n'));
    EXPECT_TRUE(validate("list.xml", list).valid);
}

// Faults in a small hand-made plant record, each made in one place.
TEST_F(TransferRecordValidationTest, FaultsInARecordAreRejected) {
    ASSERT_TRUE(validator.isUsable());
    const QByteArray base = readAll(fixture("plant_record.xml"));
    // The unchanged record has to be valid, or a rejection below would say nothing about the
    // change made in that case.
    ASSERT_TRUE(validate("base.xml", base).valid);

    // Makes a function that exchanges the first occurrence of a text and leaves later ones alone.
    // The inner function keeps copies of the two pointers, which stay valid because the cases pass
    // string literals. The EXPECT reports a fixture that no longer contains the text.
    const auto replace = [](const char* from, const char* to) {
        return [=](QByteArray text) {
            EXPECT_TRUE(text.contains(from)) << from;
            const qsizetype at = text.indexOf(from);
            return text.replace(at, qstrlen(from), to);
        };
    };
    // Puts a copy of the last chamber directly behind it, so the order stays right and only the
    // number is wrong. A group starting at 100 whose 21-byte end tag is found at 180 gives stop
    // 201, and 101 bytes are inserted there.
    const auto thirteenthChamber = [](QByteArray text) {
        const qsizetype start = text.lastIndexOf("<Anlage_Vorklaerung>");
        const QByteArray end = "</Anlage_Vorklaerung>";
        const qsizetype stop = text.indexOf(end, start) + end.size();
        return text.insert(stop, text.mid(start, stop - start));
    };
    // A system identifier is a URI, so the path is given as an encoded file URL.
    const QByteArray entityFile = QUrl::fromLocalFile(fixture("aktiv.txt")).toEncoded();
    // The document type must stand between the XML declaration and the root element. The flag then
    // holds nothing but a reference to the file, and left unexpanded that is no valid value.
    const auto externalEntity = [&](QByteArray text) {
        text.replace("?>",
                     "?><!DOCTYPE TransferSatz_Anlage [<!ENTITY aktiv SYSTEM \"" + entityFile + "\">]>");
        return text.replace("<IstAktiv>1</IstAktiv>", "<IstAktiv>&aktiv;</IstAktiv>");
    };

    // The cases marked true matter as much as the faults: they pin what the schema has to go on
    // accepting, such as exponent notation, empty optional elements and a missing owner group.
    const struct {
        const char* what;
        std::function<QByteArray(QByteArray)> change;
        bool valid;
    } cases[] = {
        {"missing non-optional element", replace("<IstAktiv>1</IstAktiv>", ""), false},
        {"empty non-optional flag", replace("<IstAktiv>1</IstAktiv>", "<IstAktiv></IstAktiv>"), false},
        {"wrong element order",
         replace("<Wartungshaeufigkeit>1</Wartungshaeufigkeit><Eigenwartung>0</Eigenwartung>",
                 "<Eigenwartung>0</Eigenwartung><Wartungshaeufigkeit>1</Wartungshaeufigkeit>"),
         false},
        {"text in a whole number", replace("<DefUWBID>-1</DefUWBID>", "<DefUWBID>keine</DefUWBID>"), false},
        {"decimal comma",
         replace("<GesamtgroesseVK>4.5</GesamtgroesseVK>", "<GesamtgroesseVK>4,5</GesamtgroesseVK>"), false},
        {"date in another form",
         replace("<VertragsDatum>01.01.2000</VertragsDatum>", "<VertragsDatum>2000-01-01</VertragsDatum>"),
         false},
        {"13th chamber", thirteenthChamber, false},
        {"external entity, not expanded", externalEntity, false},
        {"decimal in exponent notation",
         replace("<Groesse_VK1>1.500</Groesse_VK1>", "<Groesse_VK1>1.5E0</Groesse_VK1>"), true},
        {"decimal zero", replace("<Groesse_VK2>3.000</Groesse_VK2>", "<Groesse_VK2>0</Groesse_VK2>"), true},
        {"optional element empty", replace("<EW>4</EW>", "<EW></EW>"), true},
        {"validity date empty", replace("<GueltigBis>01.01.2000</GueltigBis>", "<GueltigBis></GueltigBis>"),
         true},
        {"owner group missing",
         replace(
             "<Anlage_Betreiber><KundenNr></KundenNr><Nachname>Huber</Nachname><Strasse>Am Anger</Strasse>"
             "<Ort>Moosbach</Ort></Anlage_Betreiber>",
             ""),
         true},
    };
    // The change works on its own copy of the base record, so the faults do not add up from case
    // to case.
    for (const auto& c : cases) {
        const auto result = validate("case.xml", c.change(base));
        EXPECT_EQ(result.valid, c.valid) << c.what << ": " << result.messages.join('\n').toStdString();
    }
}
