#pragma once

#include "platform/text/Codec.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

namespace k4::db {

enum class ColumnKind {
    Text,
    Integer,
    Decimal,
    Float,
    Date,
    Time,
    Timestamp,
    TextBlob,
    BinaryBlob,
    Boolean,
    Null
};

struct Column {
    QString name;     // the column's alias as the statement names it
    QString relation; // the table it comes from, empty for expressions
    ColumnKind kind = ColumnKind::Text;
    int scale = 0;  // decimal places of a Decimal column
    int length = 0; // bytes of a Text column
};

// One value of a result row. NULL is kept apart from empty text: isNull() tells,
// and the optional getters are empty for NULL.
class Field {
public:
    Field(const QVariant& value, const Column& column)
        : m_value(value)
        , m_column(column) {}

    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    const Column& column() const { return m_column; }
    const QVariant& value() const { return m_value; }

    // The value as the stores hand it on: a null QVariant for NULL, QString for
    // text, qint64 for whole numbers (and booleans as 0/1), double for decimals
    // and floats, the date text dd.MM.yyyy for dates (timestamps with the time
    // unless it is midnight, times hh:mm:ss), QByteArray for binary blobs.
    // Display text is made from it by the controls, not here.
    QVariant typedValue() const;

    // The value as one text for the transfer files and the tools' logs: numbers
    // with a decimal comma and no trailing zeros, dates as in typedValue(),
    // NULL as empty text. Windows take typedValue() or the typed getters.
    QString asString() const;
    // 0 for NULL and for text that is no whole number.
    qint64 asInteger() const;
    int asInt() const { return static_cast<int>(asInteger()); }
    // 0 for NULL and for text that is no number.
    double asFloat() const;
    bool asBoolean() const { return asInteger() != 0; }
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Text columns as stored; numbers as text with a decimal point, dates as
    // in typedValue(). Empty for NULL.
    std::optional<QString> text() const;
    // text() with NULL as empty text.
    QString asText() const { return text().value_or(QString()); }
    std::optional<qint64> integer() const;
    std::optional<double> number() const;

private:
    // Copies (cheap: implicitly shared), so a field outlives a temporary dataset.
    QVariant m_value;
    Column m_column;
};

// A fully fetched result. Rows are addressed by index, or with the cursor
// (first/next/eof) that the windows' loading code walks with.
//
// The values of all rows lie in pieces of storage of the whole result (see
// DatasetBuilder) that never move once written: a fetched row costs no
// allocation of its own, a growing result copies nothing it holds, and a text
// stays the bytes the server sent until a field of it is asked for, so a
// result of 20,000 rows decodes only the texts that are read. Copies of a
// result share that storage, which nothing changes after the build.
class Dataset {
public:
    Dataset() = default;
    // A result of the values given (texts as QString).
    Dataset(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows);

    const std::vector<Column>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rowCount; }
    bool isEmpty() const { return m_rowCount == 0; }

    // -1 when no column has that name (case is ignored).
    int columnIndex(QStringView name) const;
    bool hasColumn(QStringView name) const { return columnIndex(name) >= 0; }

    Field field(int row, int column) const;
    // Throws UsageError when no column has that name.
    Field field(int row, const QString& name) const;

    // Cursor over the rows.
    void first() { m_cursor = 0; }
    void next() { ++m_cursor; }
    bool eof() const { return m_cursor >= rowCount(); }
    int position() const { return m_cursor; }
    Field fieldByName(const QString& name) const { return field(m_cursor, name); }
    Field fields(int column) const { return field(m_cursor, column); }

private:
    friend class DatasetBuilder;

    // One value: a number, date or time as such, a text or bytes by where
    // their bytes lie in the storage, a value given as such by its place in
    // the given values.
    struct Cell {
        enum class Kind : quint8 {
            Null,
            Integer,
            Double,
            Float,
            Boolean,
            Date,
            Time,
            Timestamp,
            Text,
            Bytes,
            Given
        };
        // Written whole when added, so pieces of cells are not cleared first.
        Kind kind;
        quint32 extra; // the length of a text or bytes, the time of day (ms) of a timestamp
        qint64 value;  // the number (doubles and floats by their bits), the Julian day, the time of
                       // day (ms), the address of the bytes, or the place in the given values
    };

    // The cells row by row in pieces of kCellsPerPiece, the bytes of texts
    // and binary values in pieces of at least kBytesPerPiece (a longer value
    // in a piece of its own), and the values given as such.
    static constexpr size_t kCellsPerPiece = 4096;
    static constexpr size_t kBytesPerPiece = 64 * 1024;
    struct Storage {
        std::vector<std::unique_ptr<Cell[]>> cells;
        std::vector<std::unique_ptr<char[]>> bytes;
        std::vector<QVariant> values;
    };

    const Cell& cell(int row, int column) const {
        const size_t index = static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column);
        return m_storage->cells[index / kCellsPerPiece][index % kCellsPerPiece];
    }
    QVariant value(int row, int column) const;

    std::vector<Column> m_columns;
    std::shared_ptr<Storage> m_storage;                // none in a result made empty (Dataset())
    text::Charset m_codePage = text::Charset::Win1252; // of the texts
    int m_rowCount = 0;
    int m_cursor = 0;
};

// Fills a Dataset as the database layer reads a result: the values of each
// row in column order, then endRow(). A text is given as the bytes of the
// connection's code page and decoded when a field of it is asked for.
class DatasetBuilder {
public:
    DatasetBuilder(std::vector<Column> columns, text::Charset codePage);

    void addNull() { add(Kind::Null, 0); }
    void addInteger(qint64 value) { add(Kind::Integer, value); }
    void addDouble(double value);
    void addFloat(float value);
    void addBoolean(bool value) { add(Kind::Boolean, value ? 1 : 0); }
    void addDate(const QDate& value) { add(Kind::Date, value.toJulianDay()); }
    void addTime(const QTime& value) { add(Kind::Time, value.msecsSinceStartOfDay()); }
    void addTimestamp(const QDateTime& value);
    void addText(QByteArrayView bytes) { addBytes(Kind::Text, bytes); }
    void addBytes(QByteArrayView bytes) { addBytes(Kind::Bytes, bytes); }
    void endRow() { ++m_result.m_rowCount; }

    Dataset take() { return std::move(m_result); }

private:
    using Cell = Dataset::Cell;
    using Kind = Cell::Kind;
    void add(Kind kind, qint64 value, quint32 extra = 0) {
        if (m_nextCell == m_cellsEnd)
            addCellPiece();
        *m_nextCell++ = {kind, extra, value};
    }
    void addCellPiece();
    void addBytes(Kind kind, QByteArrayView bytes);
    // Where `size` bytes may be written: in the piece being filled, or in a new one.
    char* placeForBytes(size_t size);

    Dataset m_result;
    Dataset::Storage& m_storage;
    Cell* m_nextCell = nullptr;
    Cell* m_cellsEnd = nullptr;
    char* m_nextByte = nullptr;
    char* m_bytesEnd = nullptr;
};

} // namespace k4::db
