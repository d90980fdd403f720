#include "Dataset.h"

#include "DbError.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

#include <cmath>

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
    , m_rows(std::move(rows)) {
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
    return Field(m_rows[row][column], m_columns[column]);
}

Field Dataset::field(int row, const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw UsageError("Dataset: no column named " + name.toStdString());
    return field(row, column);
}

} // namespace k4::db
