#include "Dataset.h"

#include "DbError.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

#include <bit>
#include <cmath>
#include <string>

namespace k4::db {

namespace {

QString dateTimeText(const QVariant& value, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ColumnKind::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    }
}

} // namespace

QVariant Field::typedValue() const {
    if (isNull())
        return {};
    switch (m_column.kind) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return integer().value_or(0);
    case ColumnKind::Decimal:
    case ColumnKind::Float:
        // A float column's value is widened by its shortest text, so 0.1f gives 0.1.
        if (m_value.typeId() == QMetaType::Float)
            return text::formatDecimalPoint(m_value.value<float>()).toDouble();
        return m_value.toDouble();
    case ColumnKind::Date:
    case ColumnKind::Time:
    case ColumnKind::Timestamp:
        return dateTimeText(m_value, m_column.kind);
    case ColumnKind::BinaryBlob:
        return m_value.toByteArray();
    default:
        return m_value.toString();
    }
}

QString Field::asString() const {
    if (!isNull() && m_column.kind == ColumnKind::BinaryBlob)
        return QString::fromLatin1(m_value.toByteArray());
    return text::displayText(typedValue());
}

qint64 Field::asInteger() const {
    return integer().value_or(0);
}

double Field::asFloat() const {
    return number().value_or(0.0);
}

std::optional<QString> Field::text() const {
    if (isNull())
        return std::nullopt;
    const QVariant value = typedValue();
    if (value.typeId() == QMetaType::Double)
        return text::formatDecimalPoint(value.toDouble());
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}

std::optional<qint64> Field::integer() const {
    if (isNull())
        return std::nullopt;
    switch (m_column.kind) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return m_value.toLongLong();
    case ColumnKind::Decimal:
    case ColumnKind::Float:
        return static_cast<qint64>(std::llround(m_value.toDouble()));
    default: {
        bool ok = false;
        const qint64 v = m_value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::optional<qint64>(0);
    }
    }
}

std::optional<double> Field::number() const {
    if (isNull())
        return std::nullopt;
    switch (m_column.kind) {
    case ColumnKind::Integer:
    case ColumnKind::Decimal:
    case ColumnKind::Float:
    case ColumnKind::Boolean:
        return m_value.toDouble();
    default: {
        QString t = m_value.toString().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? v : 0.0;
    }
    }
}

QDate Field::asDate() const {
    if (isNull())
        return {};
    if (m_column.kind == ColumnKind::Date || m_column.kind == ColumnKind::Timestamp)
        return m_value.toDate().isValid() ? m_value.toDate() : m_value.toDateTime().date();
    return text::readDate(m_value.toString());
}

QDateTime Field::asDateTime() const {
    if (isNull())
        return {};
    if (m_column.kind == ColumnKind::Date)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

QByteArray Field::asBytes() const {
    if (isNull())
        return {};
    return m_value.toByteArray();
}

Dataset::Dataset(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns))
    , m_rowCount(static_cast<int>(rows.size())) {
    m_cells.reserve(rows.size() * m_columns.size());
    for (std::vector<QVariant>& row : rows) {
        if (row.size() != m_columns.size())
            throw UsageError("Dataset: a row of " + std::to_string(row.size()) + " values for " +
                             std::to_string(m_columns.size()) + " columns");
        for (QVariant& value : row) {
            m_cells.push_back({Cell::Kind::Given, 0, static_cast<qint64>(m_values.size())});
            m_values.push_back(std::move(value));
        }
    }
}

QVariant Dataset::value(int row, int column) const {
    const Cell& cell = m_cells[static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column)];
    switch (cell.kind) {
    case Cell::Kind::Null:
        break;
    case Cell::Kind::Integer:
        return cell.value;
    case Cell::Kind::Double:
        return std::bit_cast<double>(cell.value);
    case Cell::Kind::Float:
        return QVariant::fromValue(std::bit_cast<float>(static_cast<quint32>(cell.value)));
    case Cell::Kind::Boolean:
        return cell.value != 0;
    case Cell::Kind::Date:
        return QDate::fromJulianDay(cell.value);
    case Cell::Kind::Time:
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(cell.value));
    case Cell::Kind::Timestamp:
        return QDateTime(QDate::fromJulianDay(cell.value),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>(cell.extra)));
    case Cell::Kind::Text:
        return text::decode(m_codePage, QByteArrayView(m_bytes.data() + cell.value, cell.extra));
    case Cell::Kind::Bytes:
        return QByteArray(m_bytes.data() + cell.value, cell.extra);
    case Cell::Kind::Given:
        return m_values[static_cast<size_t>(cell.value)];
    }
    return {};
}

int Dataset::columnIndex(QStringView name) const {
    for (int i = 0; i < columnCount(); ++i) {
        if (QStringView(m_columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Dataset::field(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        throw UsageError("Dataset: row or column out of range");
    return Field(value(row, column), m_columns[static_cast<size_t>(column)]);
}

Field Dataset::field(int row, const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw UsageError("Dataset: no column named " + name.toStdString());
    return field(row, column);
}

DatasetBuilder::DatasetBuilder(std::vector<Column> columns, text::Charset codePage) {
    m_result.m_columns = std::move(columns);
    m_result.m_codePage = codePage;
}

void DatasetBuilder::addDouble(double value) {
    add(Kind::Double, std::bit_cast<qint64>(value));
}

void DatasetBuilder::addFloat(float value) {
    add(Kind::Float, std::bit_cast<quint32>(value));
}

void DatasetBuilder::addTimestamp(const QDateTime& value) {
    add(Kind::Timestamp, value.date().toJulianDay(),
        static_cast<quint32>(value.time().msecsSinceStartOfDay()));
}

void DatasetBuilder::addBytes(Kind kind, QByteArrayView bytes) {
    std::vector<char>& buffer = m_result.m_bytes;
    const auto offset = static_cast<qint64>(buffer.size());
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
    add(kind, offset, static_cast<quint32>(bytes.size()));
}

} // namespace k4::db
