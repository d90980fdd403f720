/*
 * Packs query results into compact cells and turns them back into Qt values on request.
 * DatasetBuilder writes cells in row order and copies text and blob bytes into large pieces; a
 * cell keeps the address of its bytes, so a piece must stay where it is while a Dataset refers to
 * it. Dataset::field rebuilds one cell's value and pairs it with its column, and Field converts it
 * by the column's kind. A Dataset made from ready values skips the packing: its cells hold indexes
 * into a list of QVariants.
 */
#include "Dataset.h"

#include "DbError.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace k4::db {

namespace {

// Where an empty text or empty bytes point.
constexpr char kNoBytes[1] = {};

// Kept as an integer so that one 64-bit member of a cell serves numbers and addresses alike;
// bytesAt turns it back.
qint64 addressOf(const char* bytes) {
    return static_cast<qint64>(reinterpret_cast<std::intptr_t>(bytes));
}

const char* bytesAt(qint64 address) {
    return reinterpret_cast<const char*>(static_cast<std::intptr_t>(address));
}

QString dateTimeText(const QVariant& value, ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Date:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case ColumnKind::Time:
        return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    default: {
        const QDateTime dt = value.toDateTime();
        // Compared to the millisecond: half a second past midnight is not midnight, so its text
        // keeps the time and ends in 00:00:00.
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
        // NULL has returned above, so integer() holds a value here and the 0 is never used.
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
    // Latin-1 maps each byte to one character, so no byte of the blob is lost or merged.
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
    // Decided by the type typedValue() made, not by the column: a Boolean has become a whole
    // number there and gives 1 or 0 as text.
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
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(m_value.toDouble()));
    default: {
        bool ok = false;
        const qint64 v = m_value.toString().trimmed().toLongLong(&ok);
        // Text that is no whole number, such as "12,5", gives 0 and not an empty optional, which
        // is kept for NULL.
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
        // "1,5" is read as 1.5. With a thousands separator "1.234,5" becomes "1.234.5", which is
        // no number and gives 0.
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
    // The first moment of that day in local time.
    if (m_column.kind == ColumnKind::Date)
        return m_value.toDate().startOfDay();
    return m_value.toDateTime();
}

QByteArray Field::asBytes() const {
    if (isNull())
        return {};
    // For a text value Qt converts to UTF-8 here, so these are not the bytes in the connection's
    // code page.
    return m_value.toByteArray();
}

Dataset::Dataset(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)) {
    // Checked before anything is stored: a cell is found at row * columns + column, so one short
    // row would shift all rows after it.
    for (const std::vector<QVariant>& row : rows) {
        if (row.size() != m_columns.size())
            throw UsageError("Dataset: a row of " + std::to_string(row.size()) + " values for " +
                             std::to_string(m_columns.size()) + " columns");
    }
    m_storage = std::make_shared<Storage>();
    const size_t cellCount = rows.size() * m_columns.size();
    // One piece for each started 4096 cells: 5000 cells take two pieces, no cells take none.
    for (size_t first = 0; first < cellCount; first += kCellsPerPiece)
        m_storage->cells.push_back(std::make_unique_for_overwrite<Cell[]>(kCellsPerPiece));
    std::vector<QVariant>& values = m_storage->values;
    values.reserve(cellCount);
    for (std::vector<QVariant>& row : rows) {
        for (QVariant& value : row) {
            // The cell's place and its value's place are the same number. Index 5000 lies in piece
            // 1 at slot 904.
            const size_t index = values.size();
            m_storage->cells[index / kCellsPerPiece][index % kCellsPerPiece] = {Cell::Kind::Given, 0,
                                                                                static_cast<qint64>(index)};
            values.push_back(std::move(value));
        }
    }
    m_rowCount = static_cast<int>(rows.size());
}

// Does not check the range; field() does that before calling. Null leaves the switch and gives an
// invalid QVariant, which Field reads as NULL.
QVariant Dataset::value(int row, int column) const {
    const Cell& cell = this->cell(row, column);
    switch (cell.kind) {
    case Cell::Kind::Null:
        break;
    case Cell::Kind::Integer:
        return cell.value;
    case Cell::Kind::Double:
        return std::bit_cast<double>(cell.value);
    case Cell::Kind::Float:
        // The bits lie in the low 32 bits of the value. The result stays a float, by which
        // typedValue() recognises it.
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
        // Decoded anew on each call, so code that needs a text repeatedly should hold on to it.
        return text::decode(m_codePage, QByteArrayView(bytesAt(cell.value), cell.extra));
    case Cell::Kind::Bytes:
        // This constructor copies the bytes, so the result does not depend on the storage.
        return QByteArray(bytesAt(cell.value), cell.extra);
    case Cell::Kind::Given:
        return m_storage->values[static_cast<size_t>(cell.value)];
    }
    return {};
}

// With duplicate names the first column wins.
int Dataset::columnIndex(QStringView name) const {
    for (int i = 0; i < columnCount(); ++i) {
        if (QStringView(m_columns[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Dataset::field(int row, int column) const {
    // The cursor getters come through here too, so reading a field at eof() throws.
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

DatasetBuilder::DatasetBuilder(std::vector<Column> columns, text::Charset codePage)
    : m_storage(*(m_result.m_storage = std::make_shared<Dataset::Storage>())) {
    m_result.m_columns = std::move(columns);
    m_result.m_codePage = codePage;
}

// Runs on the first add() as well, when both pointers are still null and equal. The outer vector
// may grow, but the arrays it owns stay in place.
void DatasetBuilder::addCellPiece() {
    m_storage.cells.push_back(std::make_unique_for_overwrite<Cell[]>(Dataset::kCellsPerPiece));
    m_nextCell = m_storage.cells.back().get();
    m_cellsEnd = m_nextCell + Dataset::kCellsPerPiece;
}

char* DatasetBuilder::placeForBytes(size_t size) {
    // Before the first piece both pointers are null and the room is 0. With 60,000 of the 65,536
    // bytes used, a value of 6,000 opens a new piece and the last 5,536 stay unused.
    if (size <= static_cast<size_t>(m_bytesEnd - m_nextByte)) {
        char* place = m_nextByte;
        m_nextByte += size;
        return place;
    }
    if (size > Dataset::kBytesPerPiece) {
        // A piece of its own; the piece being filled goes on with the next values.
        m_storage.bytes.push_back(std::make_unique_for_overwrite<char[]>(size));
        return m_storage.bytes.back().get();
    }
    m_storage.bytes.push_back(std::make_unique_for_overwrite<char[]>(Dataset::kBytesPerPiece));
    char* place = m_storage.bytes.back().get();
    m_nextByte = place + size;
    m_bytesEnd = place + Dataset::kBytesPerPiece;
    return place;
}

void DatasetBuilder::addDouble(double value) {
    // The bit pattern is stored, not a converted number, so fractions, infinities and NaN come
    // back unchanged.
    add(Kind::Double, std::bit_cast<qint64>(value));
}

void DatasetBuilder::addFloat(float value) {
    // Going through quint32 fills the upper half with zeros, also for negative floats.
    add(Kind::Float, std::bit_cast<quint32>(value));
}

void DatasetBuilder::addTimestamp(const QDateTime& value) {
    // Day and time of day are kept apart; a day has at most 86,400,000 ms, which fits the 32 bits
    // of extra. Only these two are stored, no time zone.
    add(Kind::Timestamp, value.date().toJulianDay(),
        static_cast<quint32>(value.time().msecsSinceStartOfDay()));
}

void DatasetBuilder::addBytes(Kind kind, QByteArrayView bytes) {
    const auto size = static_cast<size_t>(bytes.size());
    // An empty value takes no storage but keeps its kind and a valid address, so it stays distinct
    // from NULL.
    const char* place = kNoBytes;
    if (size > 0) {
        char* target = placeForBytes(size);
        // Copied, so the caller may reuse its buffer as soon as this returns.
        std::memcpy(target, bytes.data(), size);
        place = target;
    }
    add(kind, addressOf(place), static_cast<quint32>(size));
}

} // namespace k4::db
