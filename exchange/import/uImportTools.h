#pragma once

// Small services of the transfer-file import: the per-record id and update
// state that the mapping engine consults, element values as statement text,
// the statement escape, the work folders and files, schema validation.

// The case-insensitive replace and the XML escape of the import are those of
// the transfer-file writer: ReplaceTextNoCase and EscapeXml.
#include "exchange/transfer/uTransvoys.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <QByteArrayView>
#include <QFile>
#include <QIODevice>

#include <array>
#include <optional>
#include <stdexcept>

namespace k4::xml {
class XPathDocument;
}

namespace k4::exchange {

// The id columns whose values a record's statements take from a generator or
// from a key lookup. The entry of a column is "in" + the column's name.
enum class TIDHelperField { inKundenID, inAnlID, inWrtID, inWrtVKID, inKfmRechnungenID };

struct TIDHelper {
    // 0: the id is Value; 1: the id is read from the generator when the statement runs.
    unsigned char Mode = 1;
    QString Value;
    QString CurrentSql; // yields the generator's current value
    QString NextSql;    // yields the id the next row of the table receives
};

// One entry per TIDHelperField, in its order. Used by the statement-building
// thread alone.
extern std::array<TIDHelper, 5> IDHelpers;

// Every entry to generator mode, Value "VIOLATE_CONSTRAINT".
void InitIDHelper();
// Mode 0: the entry's Value between apostrophes; mode 1: its CurrentSql;
// otherwise a literal no id column accepts.
QString IDHelperCurrent(TIDHelperField field);
// As IDHelperCurrent, with NextSql in mode 1.
QString IDHelperNext(TIDHelperField field);

// The rows the current record updates instead of inserting.
struct TUpdHelper {
    QStringList Tables;
    QString KeyColumn;
    QString KeyValue;
};

extern TUpdHelper UpdHelper;

// No tables, key column and value "NOT_SET".
void ResetUpdHelper();

// The string value of an XPath expression as statement text: the text of the
// first selected node, in the Windows-1252 of the statements (a character the
// code page lacks becomes "?"), escaped by EscapeSql. Whole numbers come back
// as they stand, since the escape leaves digits, signs and blanks alone.
QString XPathValue(const k4::xml::XPathDocument& document, const QString& expression);

// The escape of every value in the import's statement and log files: each
// backslash doubled, each apostrophe doubled, line feed and carriage return as
// backslash-n and backslash-r. No value spans lines, none ends its literal,
// and the backslash escapes turn back exactly (k4::exchange::UnescapeSql).
QString EscapeSql(const QString& text);

// Deletes every file of the folder that matches the mask (hidden files
// included, letter case ignored, no sub-folders); a file that cannot be
// deleted is retried once with write access and otherwise left alone.
void DeleteFilesByMask(const QString& folder, const QString& mask);

// True only when the schema can be read and the file, read as ISO-8859-15,
// is valid against it. The library's messages are not shown.
bool ValidateXmlFile(const QString& xmlFile, const QString& schemaFile);

// The entry of an id column ("AnlID" -> inAnlID); none for other columns.
std::optional<TIDHelperField> IdHelperFieldOf(QStringView column);

// A record whose values the database must not get: the record is refused
// alone, with a German reason that names the element (what() is that reason).
class RecordValueError : public std::runtime_error {
public:
    explicit RecordValueError(const QString& reason);
    QString reason() const;
};

// The element's text as the statements carry it, unescaped. A character that
// Windows-1252 cannot hold refuses the record (RecordValueError), as the
// windows refuse such text: nothing is stored in place of it.
QString ElementText(const xml::XPathDocument& document, const QString& expression);

// The element's name in an XPath expression: its last step without position.
QString ElementNameOf(const QString& expression);

// True for a calendar date written dd.mm.yyyy (years 1 to 9999).
bool IsCalendarDate(const QString& text);

// Turns the backslash escapes of EscapeSql back (doubled backslash, backslash-n,
// backslash-r); the doubled apostrophes stay, the statement needs them.
QString UnescapeSql(QStringView line);

// A work file of the import that cannot be written.
class WorkFileError : public std::runtime_error {
public:
    explicit WorkFileError(const QString& file);
};

// Writes one line of a work file: the Windows-1252 bytes, then carriage return
// and line feed. Throws WorkFileError when the file takes less.
void WriteWorkLine(QIODevice& file, QByteArrayView line);
// Writes lines already ending in CR LF.
void WriteWorkBytes(QIODevice& file, QByteArrayView bytes);
void WriteWorkLine(QIODevice& file, QStringView line);

// The work folder of one import: a new folder of the session's user, below the
// user's cache folder, that only its owner can enter, with "split" inside it;
// removed again with everything in it when the object goes. Nothing of it lies
// below the program folder, and no two imports share it.
class ImportWorkFolder {
public:
    ImportWorkFolder();
    ~ImportWorkFolder();
    ImportWorkFolder(const ImportWorkFolder&) = delete;
    ImportWorkFolder& operator=(const ImportWorkFolder&) = delete;

    // False when the folder could not be created.
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString splitPath() const { return m_path + QStringLiteral("/split"); }

private:
    QString m_path;
};

// Opens a new file for writing, replacing what the name held before, without
// following a symbolic link: a link in its place is removed, not written through.
bool OpenNewWorkFile(QFile& file, const QString& path);

} // namespace k4::exchange
