/*
 * Builds transfer records as XML text from database rows, for tests that need import input. The
 * record table says which groups and elements a record kind has; the rows of its groups are read
 * first, then written out recursively, nested groups inside their parents. The finished text is
 * encoded as Windows-1252 bytes without a declaration. Separate functions add the declaration,
 * wrap records into a list, and put files and the schema on disk.
 */
#include "TransferListWriter.h"

#include "exchange/transfer/TransferSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace k4::test {

using exchange::TransferElement;
using exchange::TransferGroup;
using exchange::TransferRecordKind;
using exchange::TransferRecords;
using exchange::TransferVersion;

namespace {

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>";

// The writers' escape: markup characters, the acute accent (read back as an
// apostrophe) and line breaks become character references.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the '&' of an inserted reference is not escaped again: "A&B"
    // becomes "A&#38;B".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&#38;");
            break;
        case '"':
            out += QLatin1String("&#34;");
            break;
        case '\'':
        case 0x00B4:
            out += QLatin1String("&#39;");
            break;
        case '<':
            out += QLatin1String("&#60;");
            break;
        case '>':
            out += QLatin1String("&#62;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The element's text, or nothing for a NULL column.
std::optional<QString> valueText(const db::Field& field, const TransferElement& element) {
    // Nothing differs from an empty text: a NULL column leaves its element out, an empty text
    // gives an empty element.
    if (field.isNull())
        return std::nullopt;
    switch (field.column().kind) {
    case db::ColumnKind::Integer:
        return QString::number(field.asInteger());
    case db::ColumnKind::Decimal:
    case db::ColumnKind::Float:
        // A negative ExportDecimals means no fixed number of places. With 2 places, 1.5 is written
        // as "1.50".
        if (element.ExportDecimals >= 0)
            return QString::number(field.asFloat(), 'f', element.ExportDecimals);
        // Turns a decimal comma into a point: "12,5" becomes "12.5".
        return field.asString().replace(QLatin1Char(','), QLatin1Char('.'));
    case db::ColumnKind::Text:
    case db::ColumnKind::TextBlob:
        return escaped(field.asString());
    default:
        return field.asString();
    }
}

// Puts the text in as it is, so it must already be escaped, as valueText does for text columns. An
// empty text gives "<X></X>".
void writeElement(QString& out, const QString& name, const QString& text) {
    out += QLatin1Char('<') + name + QLatin1Char('>') + text + QLatin1String("</") + name + QLatin1Char('>');
}

// Firebird's system table holds quoted names in their exact case, so table and column are passed
// unquoted and spelt as they were created.
bool tableHasColumn(db::Transaction& transaction, const QString& table, const QString& column) {
    return !db::select(transaction,
                       QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                      "AND RDB$FIELD_NAME = ?"),
                       {table, column})
                .isEmpty();
}

// The rows of every group of one record, read once.
class RecordRows {
public:
    // Runs one query per group and keeps the rows under the group's name; write() then works from
    // these rows alone.
    RecordRows(db::Transaction& transaction, TransferRecordKind kind, TransferVersion version, int anlId,
               int wrtId)
        : m_kind(kind)
        , m_version(version) {
        for (const TransferGroup* group : TransferRecords::groups(kind)) {
            const QString& table = group->table(kind);
            // The table's prefix decides the key: tables beginning with tblwrt are read by WrtID,
            // the others by AnlID.
            const bool ofMaintenance = table.startsWith(QLatin1String("tblwrt"));
            QStringList columns;
            for (const TransferElement* e : group->elements(version))
                if (!writtenEmpty(*e))
                    columns << db::quoteIdentifier(e->Name);
            // A nested group follows the number of its parent's occurrence
            // where its table has that column.
            QString number = group->NumberElement;
            if (!group->Parent.isEmpty()) {
                const QString parentNumber = TransferRecords::group(group->Parent).NumberElement;
                number = tableHasColumn(transaction, table, parentNumber) ? parentNumber : QString();
            }
            // writeChildren reads this column by name, so it is selected even if it is not among
            // the written elements, but not twice.
            if (!number.isEmpty() && !columns.contains(db::quoteIdentifier(number)))
                columns << db::quoteIdentifier(number);
            QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(columns.join(QStringLiteral(", ")), db::quoteIdentifier(table),
                                   db::quoteIdentifier(ofMaintenance ? QStringLiteral("WrtID")
                                                                     : QStringLiteral("AnlID")));
            if (!number.isEmpty())
                sql += QStringLiteral(" ORDER BY %1").arg(db::quoteIdentifier(number));
            m_rows[group->Name] = {db::select(transaction, sql, {ofMaintenance ? wrtId : anlId}), number};
        }
    }

    // The version element comes first, then the groups without a parent, which bring their nested
    // groups along.
    QString write() const {
        QString out = QLatin1Char('<') + TransferRecords::rootName(m_kind) + QLatin1Char('>');
        writeElement(out, TransferRecords::versionElementName(), TransferRecords::versionText(m_version));
        writeChildren(out, {}, std::nullopt);
        out += QLatin1String("</") + TransferRecords::rootName(m_kind) + QLatin1Char('>');
        return out;
    }

private:
    struct Rows {
        db::Dataset data;
        QString number; // the column that picks a nested group's row, or empty
    };

    bool writtenEmpty(const TransferElement& e) const {
        return m_kind == TransferRecordKind::Plant && e.EmptyInPlantExport;
    }

    // Without a parent number, all rows of a group are written. With one, rows with another number
    // are passed over and the first match ends the search: for parent 2, child row 1 is skipped
    // and row 2 written. If the child has no number column, its first row goes into each parent;
    // if no row matches, the group is left out.
    void writeChildren(QString& out, const QString& parent, std::optional<qint64> parentNumber) const {
        for (const TransferGroup* group : TransferRecords::children(m_kind, parent)) {
            const Rows& rows = m_rows.at(group->Name);
            for (int row = 0; row < rows.data.rowCount(); ++row) {
                if (parentNumber && !rows.number.isEmpty() &&
                    rows.data.field(row, rows.number).asInteger() != *parentNumber)
                    continue;
                writeGroup(out, *group, rows, row);
                if (parentNumber)
                    break; // one occurrence per parent
            }
        }
    }

    void writeGroup(QString& out, const TransferGroup& group, const Rows& rows, int row) const {
        out += QLatin1Char('<') + group.Name + QLatin1Char('>');
        for (const TransferElement* e : group.elements(m_version)) {
            // Checked before the field is read, because its column is not in the result.
            if (writtenEmpty(*e)) {
                writeElement(out, e->Name, {});
                continue;
            }
            if (const auto text = valueText(rows.data.field(row, e->Name), *e))
                writeElement(out, e->Name, *text);
        }
        // Handed down to pick the rows of nested groups. A group without a number element passes
        // nothing on, so all rows of its children are written.
        std::optional<qint64> number;
        if (!group.NumberElement.isEmpty())
            number = rows.data.field(row, group.NumberElement).asInteger();
        writeChildren(out, group.Name, number);
        out += QLatin1String("</") + group.Name + QLatin1Char('>');
    }

    TransferRecordKind m_kind;
    TransferVersion m_version;
    std::map<QString, Rows> m_rows;
};

} // namespace

QByteArray TransferRecordWriter::plantRecord(int anlId) {
    // A plant record belongs to no maintenance, so -1 is passed as its WrtID.
    return record(TransferRecordKind::Plant, TransferVersion::V406, anlId, -1);
}

QByteArray TransferRecordWriter::maintenanceRecord(int wrtId, TransferVersion version) {
    db::Transaction transaction(m_connection);
    // The plant tables are read by AnlID, so the maintenance's plant is looked up first.
    const db::Dataset maintenance = db::select(
        transaction, QStringLiteral("SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?"), {wrtId});
    if (maintenance.isEmpty()) {
        // Fails the test without stopping it; the caller goes on with empty bytes.
        ADD_FAILURE() << "no maintenance " << wrtId;
        return {};
    }
    return record(TransferRecordKind::Maintenance, version, maintenance.field(0, 0).asInt(), wrtId);
}

QByteArray TransferRecordWriter::record(TransferRecordKind kind, TransferVersion version, int anlId,
                                        int wrtId) {
    // All groups of the record are read in this one transaction.
    db::Transaction transaction(m_connection, {.readOnly = true});
    return text::encode(text::Charset::Win1252, RecordRows(transaction, kind, version, anlId, wrtId).write());
}

// The records must come without a declaration, as plantRecord and maintenanceRecord return them;
// output of recordFile would put a second declaration inside the list.
QByteArray transferList(const QList<QByteArray>& records) {
    const QByteArray root = TransferRecords::listRootName().toLatin1();
    return kDeclaration + '<' + root + '>' + records.join() + "</" + root + '>';
}

QByteArray recordFile(const QByteArray& record) {
    return kDeclaration + record;
}

void installTransferSchema(const QString& programFolder) {
    const QString target = QDir(programFolder).filePath(exchange::TransferSchemaRelativePath());
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy neither overwrites a file nor creates folders, hence the removal and the mkpath
    // before it.
    QFile::remove(target);
    if (!QFile::copy(QDir(QStringLiteral(K4_PROGRAM_DIR)).filePath(exchange::TransferSchemaRelativePath()),
                     target))
        ADD_FAILURE() << "cannot put the transfer schema into " << programFolder.toStdString();
}

void writeTransferFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too. The folder must exist already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

} // namespace k4::test
