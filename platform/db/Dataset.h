#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>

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
class Dataset {
public:
    Dataset() = default;
    Dataset(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows);

    const std::vector<Column>& columns() const { return m_columns; }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }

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
    std::vector<Column> m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    int m_cursor = 0;
};

} // namespace k4::db
