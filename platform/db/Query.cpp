/*
 * Prepares SQL statements, sends them typed values and decodes the rows that come back. Query
 * rewrites named parameters to question marks and prepares the text; each run puts its values in
 * order, hands them to the InputMessage and then executes. InputMessage first takes and checks all
 * values, and only afterwards writes them into a buffer whose layout is kept between runs.
 * OutputReader decodes each fetched row into a DatasetBuilder, reading blobs while the transaction
 * is still at hand. Calls into the client go through fb::call, so their failures surface as
 * DbError with the statement text.
 */
#include "Query.h"

#include "Connection.h"
#include "FbApi.h"
#include "Transaction.h"

#include "platform/text/NumberText.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <cstring>
#include <memory>

namespace k4::db {

using namespace Firebird;

namespace {

// Indexed by the number of decimal places, 0 to 18. Powers of ten in this range are exact as
// doubles, so dividing by one adds no error of its own.
constexpr double kPowersOfTen[] = {1.0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// Maps the connection's character set to the id that Firebird uses in message metadata; these ids
// also appear in kCharsets below. Win1252 leaves the switch and shares the final return, which
// also serves as the fallback.
unsigned charsetId(text::Charset charset) {
    switch (charset) {
    case text::Charset::Win1251:
        return 52;
    case text::Charset::Iso8859_15:
        return 39;
    case text::Charset::Win1252:
        break;
    }
    return 53;
}

// Bool is left out on purpose of the callers: setValue() treats it separately, because it may
// travel as a BOOLEAN or as the integer 0 or 1.
bool isIntegerVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Copies byte by byte, because an offset in a byte buffer need not suit the alignment of T and a
// cast pointer would break the aliasing rules. The caller names T explicitly where the width
// matters, as in store<short> for a null flag.
template <typename T> void store(unsigned char* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

template <typename T> T load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// The input message of a prepared statement, kept from run to run. How the
// statement declares its parameters is asked once. The types in the message
// follow the values, and the server converts them to the parameters' own
// types; the layout (each value's type, the room of each text, where each
// value lies) is built anew only when a run's values do not fit the kept one,
// so the values of a statement run again and again go straight into the kept
// buffer.
class InputMessage {
public:
    // The described metadata is kept beyond this constructor because buildLayout() starts its
    // builder from it. m_values gets one entry for each declared parameter here and keeps that
    // size, so the same index is valid in both vectors.
    InputMessage(IStatement* statement, const QString& sql) {
        fb::Status status;
        fb::call(sql, [&] {
            m_described = fb::Ref<IMessageMetadata>(statement->getInputMetadata(&status));
            const unsigned count = m_described->getCount(&status);
            m_declared.reserve(count);
            for (unsigned i = 0; i < count; ++i)
                m_declared.push_back({m_described->getType(&status, i), m_described->getLength(&status, i),
                                      m_described->getSubType(&status, i)});
        });
        m_values.resize(m_declared.size());
    }

    std::size_t count() const { return m_declared.size(); }

    // Takes the values of the next run; throws TextParameterError (nothing sent).
    void setValues(const Connection& connection, const std::vector<QVariant>& values,
                   const QStringList& names, const QString& sql) {
        // Has to come before the loop, which indexes m_values and m_declared by the position of
        // the given value. Too few values are refused as well, since the remaining entries would
        // still hold those of the previous run.
        checkCount(values.size(), sql);
        for (unsigned i = 0; i < values.size(); ++i) {
            // Passed on as a callable, so that the name or the 1-based position is turned into a
            // string only when an error message needs it, not for every value of every run.
            const auto parameter = [&] { return names.isEmpty() ? QString::number(i + 1) : names[i]; };
            // A fault in a later value leaves the earlier entries already replaced. That does no
            // harm to the next run, because it must bring the full count and so overwrites every
            // entry.
            setValue(m_values[i], m_declared[i], connection, values[i], parameter, sql);
        }
    }

    // The same for values that are all texts: as setValues with each text in a QVariant.
    void setTexts(const Connection& connection, std::span<const QStringView> texts, const QString& sql) {
        checkCount(texts.size(), sql);
        for (unsigned i = 0; i < texts.size(); ++i) {
            const auto parameter = [i] { return QString::number(i + 1); };
            // Every other declared type receives the text as VARCHAR and the server converts it,
            // so 12 can be given for an INTEGER parameter.
            const bool blob = m_declared[i].type == SQL_BLOB;
            setText(m_values[i], m_declared[i], blob, encodeText(connection, texts[i], parameter, sql),
                    fb::kCharsetNone, connection, parameter, sql);
        }
    }

    // Lays the values taken into the message; a text for a BLOB parameter is
    // written as a blob of its own now.
    void write(Connection& connection, ITransaction* transaction, const QString& sql) {
        // Without parameters no layout is ever built: metadata() and buffer() stay null, and the
        // statement is executed without an input message.
        if (m_values.empty())
            return;
        fb::Status status;
        fb::call(sql, [&] {
            // The layout must be settled before the base address is taken, because buildLayout()
            // replaces the buffer's contents and may move it.
            if (!fitsLayout())
                buildLayout(status);
            unsigned char* base = m_buffer.data();
            for (std::size_t i = 0; i < m_values.size(); ++i) {
                const Value& v = m_values[i];
                const Slot& slot = m_slots[i];
                // Firebird marks NULL with a negative indicator. The flag is written for every
                // value, since the kept buffer still holds the flags of the last run; the data
                // bytes of a NULL are left as they were.
                store<short>(base + slot.nullOffset, v.null ? -1 : 0);
                if (v.null)
                    continue;
                unsigned char* at = base + slot.offset;
                switch (v.type) {
                case SQL_BLOB:
                    // Only the blob's id goes into the message. The contents are stored at this
                    // moment, within the transaction that also executes the statement, so that the
                    // id is valid there.
                    store<ISC_QUAD>(at, writeBlob(connection, transaction, v.bytes, status));
                    break;
                case SQL_BOOLEAN:
                    *at = v.number.integer != 0 ? FB_TRUE : FB_FALSE;
                    break;
                case SQL_INT64:
                    store<qint64>(at, v.number.integer);
                    break;
                case SQL_DOUBLE:
                    store<double>(at, v.number.real);
                    break;
                case SQL_TYPE_DATE:
                    store<ISC_DATE>(at, v.number.timestamp.timestamp_date);
                    break;
                case SQL_TYPE_TIME:
                    store<ISC_TIME>(at, v.number.timestamp.timestamp_time);
                    break;
                case SQL_TIMESTAMP:
                    store<ISC_TIMESTAMP>(at, v.number.timestamp);
                    break;
                default:
                    // A VARCHAR lies in the message as a two-byte length followed by its bytes.
                    // checkLength() has held the text to 32765 bytes, so the length fits. Bytes
                    // left over from a longer earlier text do not matter, since the server reads
                    // only as many as the length says.
                    store<unsigned short>(at, static_cast<unsigned short>(v.bytes.size()));
                    std::memcpy(at + sizeof(unsigned short), v.bytes.constData(), v.bytes.size());
                    break;
                }
            }
        });
    }

    IMessageMetadata* metadata() const { return m_metadata.get(); }
    // Null rather than the data pointer of an empty vector when no layout has been built.
    void* buffer() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    // How the statement declares one parameter.
    struct Declared {
        unsigned type;
        unsigned length;
        int subType;
    };
    // One value as it travels in the message.
    struct Value {
        bool null = true;
        unsigned type = 0;
        unsigned length = 0; // of a text: its bytes (at least 1)
        unsigned charset = fb::kCharsetNone;
        int subType = 0;
        QByteArray bytes; // a text's or a blob's contents
        // The member in use follows from type: integer for BOOLEAN and INT64, real for DOUBLE,
        // timestamp for the date and time types. Texts and blobs use bytes instead. Reading must
        // go by the same type that was set.
        union {
            qint64 integer;
            double real;
            ISC_TIMESTAMP timestamp;
        } number{};
    };
    // Where one parameter lies in the kept layout and what it takes there.
    struct Slot {
        unsigned type = 0;
        unsigned length = 0; // of a text: its room
        unsigned charset = fb::kCharsetNone;
        int subType = 0;
        int scale = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    // The longest text one parameter of a message carries (the server's longest
    // VARCHAR); longer text goes to a BLOB parameter as a blob of its own.
    static constexpr unsigned kLongestText = 32765;
    // The most room the kept texts of a message take before a new layout gives
    // them only what the values in hand need.
    static constexpr unsigned kMostKeptTextRoom = 32 * 1024;

    void checkCount(std::size_t given, const QString& sql) const {
        if (given != m_declared.size())
            throw UsageError("statement expects " + std::to_string(m_declared.size()) + " parameters, got " +
                             std::to_string(given) + ": " + sql.toStdString());
    }

    // Chooses the type a value travels in from the variant's own type, looking at the declaration
    // only where that changes the choice: BLOB, BOOLEAN and text columns. The order of the
    // branches matters, because a BLOB parameter takes nearly everything as contents before the
    // type-specific branches are reached.
    template <typename Name>
    static void setValue(Value& v, const Declared& declared, const Connection& connection,
                         const QVariant& value, Name parameter, const QString& sql) {
        // A NULL leaves type, length and bytes as they were; fits() and write() look at the null
        // flag before anything else.
        v.null = isNullValue(value);
        if (v.null)
            return;
        const int typeId = value.typeId();
        const bool real = typeId == QMetaType::Double || typeId == QMetaType::Float;
        // A number for a text column goes as its text with a decimal point.
        const bool numberAsText = real && (declared.type == SQL_VARYING || declared.type == SQL_TEXT);
        // Sets all that fits() compares for a value of fixed size. The old bytes may stay in v,
        // since write() does not read them for these types.
        const auto fixed = [&](unsigned type, unsigned length) {
            v.type = type;
            v.length = length;
            v.charset = fb::kCharsetNone;
            v.subType = 0;
        };
        // Integers are excepted and go on to the INT64 branch, leaving the conversion to the
        // server. A byte array is stored as it is; anything else is stored as encoded text, so a
        // date for a BLOB parameter becomes the variant's string form.
        if (declared.type == SQL_BLOB && !isIntegerVariant(value)) {
            const bool octets = typeId == QMetaType::QByteArray;
            setText(v, declared, true,
                    octets ? value.toByteArray() : encodeText(connection, value.toString(), parameter, sql),
                    fb::kCharsetNone, connection, parameter, sql);
        } else if (typeId == QMetaType::Bool && declared.type == SQL_BOOLEAN) {
            // Only a parameter declared BOOLEAN gets this type. For any other declaration, except
            // BLOB, the next branch sends true as 1 and false as 0.
            fixed(SQL_BOOLEAN, 1);
            v.number.integer = value.toBool() ? 1 : 0;
        } else if (isIntegerVariant(value) || typeId == QMetaType::Bool) {
            fixed(SQL_INT64, 8);
            v.number.integer = value.toLongLong();
        } else if (real && !numberAsText) {
            fixed(SQL_DOUBLE, 8);
            v.number.real = value.toDouble();
        } else if (typeId == QMetaType::QDate) {
            fixed(SQL_TYPE_DATE, sizeof(ISC_DATE));
            // Dates and times share the timestamp member, with the unused half set to 0; write()
            // then stores only the half that the type calls for.
            v.number.timestamp = {encodeDate(value.toDate()), 0};
        } else if (typeId == QMetaType::QTime) {
            fixed(SQL_TYPE_TIME, sizeof(ISC_TIME));
            v.number.timestamp = {0, encodeTime(value.toTime())};
        } else if (typeId == QMetaType::QDateTime) {
            fixed(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
            const QDateTime dt = value.toDateTime();
            v.number.timestamp = {encodeDate(dt.date()), encodeTime(dt.time())};
        } else if (typeId == QMetaType::QByteArray) {
            // Marked as OCTETS, so the server takes the bytes without converting them between
            // character sets. They also skip encodeText(), as there are no characters to check.
            setText(v, declared, false, value.toByteArray(), fb::kCharsetOctets, connection, parameter, sql);
        } else {
            const QString text = numberAsText ? text::formatDecimalPoint(value.toDouble()) : value.toString();
            setText(v, declared, false, encodeText(connection, text, parameter, sql), fb::kCharsetNone,
                    connection, parameter, sql);
        }
    }

    // A text (or octets) for a BLOB parameter or in the message; `charset`
    // none means the connection's.
    template <typename Name>
    static void setText(Value& v, const Declared& declared, bool blob, QByteArray bytes, unsigned charset,
                        const Connection& connection, Name parameter, const QString& sql) {
        v.null = false;
        if (blob) {
            v.type = SQL_BLOB;
            v.length = sizeof(ISC_QUAD);
            v.charset = fb::kCharsetNone;
            v.subType = declared.subType;
        } else {
            // The declared length is a limit only for CHAR and VARCHAR. For a number or date
            // column it is the size of the binary value, for instance 4 for an INTEGER, which says
            // nothing about how long its text may be.
            checkLength(bytes,
                        declared.type == SQL_VARYING || declared.type == SQL_TEXT ? declared.length
                                                                                  : kLongestText,
                        parameter, sql);
            // Sent as VARCHAR even for a CHAR parameter, so that the text needs no padding; the
            // server pads it on assignment.
            v.type = SQL_VARYING;
            // An empty text still reserves one byte of room, while write() stores its true length
            // 0. It therefore arrives as empty text and not as NULL.
            v.length = std::max<unsigned>(1, static_cast<unsigned>(bytes.size()));
            v.charset = charset == fb::kCharsetNone ? charsetId(connection.charset()) : charset;
            v.subType = 0;
        }
        v.bytes = std::move(bytes);
    }

    // Tells whether a value can be written into an existing slot. A NULL fits any slot, because
    // only its flag is written.
    static bool fits(const Slot& slot, const Value& v) {
        if (v.null)
            return true;
        // The scale matters for a slot that a NULL took over from the declaration. A NUMERIC(18,2)
        // slot has type INT64 and scale -2, so the plain integer 5 written there would be read as
        // 0.05; such a slot forces a new layout.
        if (slot.type != v.type || slot.charset != v.charset || slot.subType != v.subType || slot.scale != 0)
            return false;
        // A text may be shorter than its room, since its length travels with it. Values of fixed
        // size must match exactly.
        return v.type == SQL_VARYING ? v.length <= slot.length : v.length == slot.length;
    }

    bool fitsLayout() const {
        if (!m_metadata)
            return false;
        for (std::size_t i = 0; i < m_values.size(); ++i)
            if (!fits(m_slots[i], m_values[i]))
                return false;
        return true;
    }

    // A layout for the values in hand. A text keeps the room it had when that
    // is more (so that the next values fit the layout again), up to a bound;
    // a NULL keeps its slot, or the parameter's own type in a first layout.
    void buildLayout(fb::Status& status) {
        // Asked before m_metadata is replaced further down. In a first layout m_slots is still
        // empty and must not be read.
        const bool first = !m_metadata;
        std::vector<Slot> slots(m_values.size());
        unsigned textRoom = 0;
        for (std::size_t i = 0; i < m_values.size(); ++i) {
            const Value& v = m_values[i];
            Slot& slot = slots[i];
            // The old slot is carried over whole, so a parameter that is NULL in one run and
            // filled in the next can fit again without another layout.
            if (v.null) {
                if (!first)
                    slot = m_slots[i];
                continue;
            }
            slot = {v.type, v.length, v.charset, v.subType, 0, 0, 0};
            // Keeps the larger room: after a text of 40 bytes, one of 60 widens the slot to 60,
            // and a following one of 10 leaves it at 60. Runs with changing lengths thus soon stop
            // causing new layouts. A different character set starts afresh with the length in
            // hand.
            if (!first && v.type == SQL_VARYING && m_slots[i].type == SQL_VARYING &&
                m_slots[i].charset == v.charset)
                slot.length = std::max(slot.length, m_slots[i].length);
            if (slot.type == SQL_VARYING)
                textRoom += slot.length;
        }
        // Suppose one slot keeps 30000 bytes for a text that now has 10, and another grows to
        // 5000. The sum 35000 exceeds 32768, so the slots are cut back to 10 and 5000. Slots of
        // NULL values are neither counted nor cut.
        if (textRoom > kMostKeptTextRoom)
            for (std::size_t i = 0; i < m_values.size(); ++i)
                if (!m_values[i].null && m_values[i].type == SQL_VARYING)
                    slots[i].length = m_values[i].length;

        fb::Ref<IMetadataBuilder> builder(m_described->getBuilder(&status));
        for (unsigned i = 0; i < slots.size(); ++i) {
            // The builder starts from the described metadata, so a parameter that is skipped here
            // keeps its declared type. The loop after getMetadata() reads that type back into the
            // slot.
            if (m_values[i].null && first)
                continue;
            const Slot& slot = slots[i];
            builder->setType(&status, i, slot.type);
            builder->setSubType(&status, i, slot.subType);
            builder->setLength(&status, i, slot.length);
            builder->setScale(&status, i, slot.scale);
            builder->setCharSet(&status, i, slot.charset);
        }
        m_metadata = fb::Ref<IMessageMetadata>(builder->getMetadata(&status));
        for (unsigned i = 0; i < slots.size(); ++i) {
            Slot& slot = slots[i];
            if (m_values[i].null && first)
                slot = {m_metadata->getType(&status, i),
                        m_metadata->getLength(&status, i),
                        m_metadata->getCharSet(&status, i),
                        m_metadata->getSubType(&status, i),
                        m_metadata->getScale(&status, i),
                        0,
                        0};
            // Offsets are known only once the metadata is complete, and a change in one length can
            // shift the parameters behind it. They are therefore read anew for every slot,
            // including those carried over from the old layout.
            slot.offset = m_metadata->getOffset(&status, i);
            slot.nullOffset = m_metadata->getNullOffset(&status, i);
        }
        m_slots = std::move(slots);
        // Sized for the new layout and zeroed. No value is lost by this, since write() fills the
        // buffer from m_values after the layout is built.
        m_buffer.assign(m_metadata->getMessageLength(&status), 0);
    }

    // The text in the connection's code page; a character the code page cannot
    // hold is refused instead of being sent as '?'.
    template <typename Name>
    static QByteArray encodeText(const Connection& connection, QStringView text, Name parameter,
                                 const QString& sql) {
        // The check comes first because encode() returns only bytes, from which a replaced
        // character could no longer be told from a real question mark.
        if (const auto found = text::firstUnrepresentable(text, connection.textCodePage()))
            throw TextParameterError::unrepresentable(parameter(), found->character, found->position, sql);
        return connection.encode(text);
    }

    // Text longer than the parameter takes is refused, never cut. Blanks at its
    // end beyond the limit are dropped by the server, as SQL assigns text.
    template <typename Name>
    static void checkLength(const QByteArray& bytes, unsigned limit, Name parameter, const QString& sql) {
        // A declaration may allow more than one VARCHAR in a message can carry, so the smaller of
        // the two limits applies.
        limit = std::min(limit, kLongestText);
        if (static_cast<qsizetype>(bytes.size()) <= static_cast<qsizetype>(limit))
            return;
        // With a limit of 10, abc followed by nine blanks has 12 bytes but only 3 significant ones
        // and passes uncut. The second condition below refuses blanks too once the whole text
        // exceeds 32765 bytes, because it would not fit in the message.
        qsizetype significant = bytes.size();
        while (significant > 0 && bytes[significant - 1] == ' ')
            --significant;
        if (significant > static_cast<qsizetype>(limit) ||
            bytes.size() > static_cast<qsizetype>(kLongestText))
            throw TextParameterError::tooLong(parameter(), bytes.size(), limit, sql);
    }

    static ISC_DATE encodeDate(const QDate& d) {
        return fb::util()->encodeDate(d.year(), d.month(), d.day());
    }
    static ISC_TIME encodeTime(const QTime& t) {
        // Firebird counts fractions of a second in units of 1/10000, so 250 milliseconds are
        // passed as 2500.
        return fb::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    }
    // Creates a blob in the given transaction and returns the id to be placed in the message.
    // Empty data writes no segment and yields an empty blob, which is distinct from NULL.
    static ISC_QUAD writeBlob(Connection& connection, ITransaction* transaction, const QByteArray& data,
                              fb::Status& status) {
        ISC_QUAD id{};
        fb::Ref<IBlob> blob(connection.attachment()->createBlob(&status, transaction, &id, 0, nullptr));
        // A segment's length has to fit in 16 bits, so longer contents are split. 70000 bytes go
        // out as 32768, 32768 and 4464.
        constexpr int kSegment = 32 * 1024;
        for (qsizetype offset = 0; offset < data.size(); offset += kSegment) {
            const auto chunk = static_cast<unsigned>(std::min<qsizetype>(kSegment, data.size() - offset));
            blob->putSegment(&status, chunk, data.constData() + offset);
        }
        // A successful close also releases the interface, so the Ref must give the pointer up
        // afterwards or it would release it twice. If putSegment() or close() throws, the Ref
        // still holds the blob and releases it.
        blob->close(&status);
        blob.release(); // closing released it
        return id;
    }

    fb::Ref<IMessageMetadata> m_described;
    std::vector<Declared> m_declared;
    std::vector<Value> m_values;
    fb::Ref<IMessageMetadata> m_metadata; // the kept layout
    std::vector<Slot> m_slots;
    std::vector<unsigned char> m_buffer;
};

namespace {

// Reads rows of an output message into a DatasetBuilder: texts as their
// bytes, the other kinds decoded. Where each column lies in the message is
// asked once, not for every value.
class OutputReader {
    struct Slot {
        unsigned offset;
        unsigned nullOffset;
        unsigned type;
        bool octets; // binary text, kept as bytes
    };

public:
    // Keeps references and plain pointers: the connection, the transaction, the metadata and the
    // status must all outlive the reader. The calls made here and while reading throw FbException,
    // so the reader has to be used inside fb::call.
    OutputReader(Connection& connection, ITransaction* transaction, IMessageMetadata* metadata,
                 fb::Status& status)
        : m_connection(connection)
        , m_transaction(transaction)
        , m_metadata(metadata)
        , m_status(status) {
        const unsigned count = metadata->getCount(&status);
        m_columns.reserve(count);
        m_slots.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            m_columns.push_back(describe(i));
            m_slots.push_back({metadata->getOffset(&status, i), metadata->getNullOffset(&status, i),
                               metadata->getType(&status, i),
                               metadata->getCharSet(&status, i) == fb::kCharsetOctets});
        }
        // The size comes from the same metadata that is passed when the cursor is opened, so a
        // fetched row fits the buffer exactly.
        m_buffer.assign(metadata->getMessageLength(&status), 0);
    }

    unsigned char* buffer() { return m_buffer.data(); }
    const std::vector<Column>& columns() const { return m_columns; }
    bool hasColumns() const { return !m_columns.empty(); }

    // The row in the buffer.
    void read(DatasetBuilder& rows) {
        for (unsigned i = 0; i < m_columns.size(); ++i)
            add(i, rows);
        rows.endRow();
    }

private:
    Column describe(unsigned i) {
        Column c;
        c.name = QString::fromUtf8(m_metadata->getAlias(&m_status, i));
        c.relation = QString::fromUtf8(m_metadata->getRelation(&m_status, i));
        // Firebird gives the scale as a negative exponent: a NUMERIC(9,2) column reports -2, which
        // is stored in the column as 2 decimal places.
        const int scale = m_metadata->getScale(&m_status, i);
        c.length = static_cast<int>(m_metadata->getLength(&m_status, i));
        switch (m_metadata->getType(&m_status, i)) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            c.kind = scale < 0 ? ColumnKind::Decimal : ColumnKind::Integer;
            c.scale = -scale;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.kind = ColumnKind::Float;
            break;
        case SQL_TYPE_DATE:
            c.kind = ColumnKind::Date;
            break;
        case SQL_TYPE_TIME:
            c.kind = ColumnKind::Time;
            break;
        case SQL_TIMESTAMP:
            c.kind = ColumnKind::Timestamp;
            break;
        case SQL_BLOB:
            // Subtype 1 is text. Every other subtype is treated as binary, and add() relies on
            // this kind to choose between addText() and addBytes().
            c.kind =
                m_metadata->getSubType(&m_status, i) == 1 ? ColumnKind::TextBlob : ColumnKind::BinaryBlob;
            break;
        case SQL_BOOLEAN:
            c.kind = ColumnKind::Boolean;
            break;
        case SQL_NULL:
            c.kind = ColumnKind::Null;
            break;
        default:
            c.kind = ColumnKind::Text;
            break;
        }
        return c;
    }

    // Every path adds exactly one value, a null where nothing else applies, so the values stay in
    // step with the columns until endRow().
    void add(unsigned i, DatasetBuilder& rows) {
        const unsigned char* base = m_buffer.data();
        const Slot& slot = m_slots[i];
        // Checked before the data, because the bytes of a NULL column carry no meaning.
        if (load<short>(base + slot.nullOffset) != 0)
            return rows.addNull();
        const unsigned char* at = base + slot.offset;
        const Column& column = m_columns[i];
        switch (slot.type) {
        case SQL_TEXT: {
            // A CHAR arrives padded with blanks to its full length and has no length word, so the
            // declared length in bytes is read and the blanks at the end are taken off. The view
            // points into the row buffer.
            QByteArrayView bytes(reinterpret_cast<const char*>(at), column.length);
            while (!bytes.isEmpty() && bytes.back() == ' ')
                bytes.chop(1);
            return addText(bytes, slot, rows);
        }
        case SQL_VARYING: {
            const auto length = load<unsigned short>(at);
            // The text starts behind its two-byte length. Unlike for a CHAR, blanks at its end
            // belong to the value and are kept.
            return addText(QByteArrayView(reinterpret_cast<const char*>(at + 2), length), slot, rows);
        }
        case SQL_SHORT:
            return addIntegral(load<short>(at), column, rows);
        case SQL_LONG:
            return addIntegral(load<ISC_LONG>(at), column, rows);
        case SQL_INT64:
            return addIntegral(load<ISC_INT64>(at), column, rows);
        case SQL_FLOAT:
            return rows.addFloat(load<float>(at));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return rows.addDouble(load<double>(at));
        case SQL_TYPE_DATE:
            return rows.addDate(decodeDate(load<ISC_DATE>(at)));
        case SQL_TYPE_TIME:
            return rows.addTime(decodeTime(load<ISC_TIME>(at)));
        case SQL_TIMESTAMP: {
            const auto ts = load<ISC_TIMESTAMP>(at);
            return rows.addTimestamp(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
        }
        case SQL_BOOLEAN:
            // A boolean is a single byte; anything other than FB_FALSE counts as true.
            return rows.addBoolean(*at != FB_FALSE);
        case SQL_BLOB: {
            // The row holds only the blob's id. The contents are fetched at once, in the reader's
            // transaction, so the finished dataset does not depend on that transaction.
            const QByteArray data = readBlob(load<ISC_QUAD>(at));
            if (column.kind == ColumnKind::TextBlob)
                return rows.addText(data);
            return rows.addBytes(data);
        }
        default:
            return rows.addNull();
        }
    }

    static void addText(QByteArrayView bytes, const Slot& slot, DatasetBuilder& rows) {
        if (slot.octets)
            return rows.addBytes(bytes);
        rows.addText(bytes);
    }

    static void addIntegral(qint64 raw, const Column& column, DatasetBuilder& rows) {
        // A raw 12345 in a column with 2 decimal places becomes 123.45. The bounds keep the index
        // inside kPowersOfTen; a value outside them is added as the raw integer.
        if (column.kind == ColumnKind::Decimal && column.scale > 0 && column.scale <= 18)
            return rows.addDouble(static_cast<double>(raw) / kPowersOfTen[column.scale]);
        rows.addInteger(raw);
    }

    static QDate decodeDate(ISC_DATE date) {
        unsigned y = 0, m = 0, d = 0;
        fb::util()->decodeDate(date, &y, &m, &d);
        return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
    }

    static QTime decodeTime(ISC_TIME time) {
        unsigned h = 0, m = 0, s = 0, fractions = 0;
        fb::util()->decodeTime(time, &h, &m, &s, &fractions);
        return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                     static_cast<int>(fractions / 10));
    }

    QByteArray readBlob(ISC_QUAD id) {
        QByteArray data;
        fb::Ref<IBlob> blob(m_connection.attachment()->openBlob(&m_status, m_transaction, &id, 0, nullptr));
        char chunk[16 * 1024];
        for (;;) {
            unsigned length = 0;
            const int result = blob->getSegment(&m_status, sizeof chunk, chunk, &length);
            // RESULT_SEGMENT means that the segment is longer than the chunk and its rest follows
            // with the next call, so both results carry data. The end of the blob gives another
            // result and ends the loop, while an error throws through the status.
            if (result == IStatus::RESULT_OK || result == IStatus::RESULT_SEGMENT)
                data.append(chunk, length);
            else
                break;
        }
        // As in writeBlob(), a successful close releases the interface, and the Ref only has to
        // let go of it.
        blob->close(&m_status);
        blob.release();
        return data;
    }

    Connection& m_connection;
    ITransaction* m_transaction;
    IMessageMetadata* m_metadata;
    fb::Status& m_status;
    std::vector<Column> m_columns;
    std::vector<Slot> m_slots;
    std::vector<unsigned char> m_buffer;
};

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits and the dollar sign may continue a name but not begin one. A colon before a digit is
// therefore left alone by parseParameters().
bool isIdentifierPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Copies a statement text: literals, quoted identifiers and comments as they
// are; every other character goes to `other(out, i)`, which appends what it
// stands for and returns where the copy goes on.
template <typename Other> QString rewriteOutsideQuotes(const QString& sql, Other other) {
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype stop = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Up to the closing quote; a doubled quote stays inside.
            qsizetype j = i + 1;
            // In 'it''s' the second quote is followed by another one, so j steps over both and
            // stops at the last quote. If the closing quote is absent, j reaches the end and the
            // rest of the text is copied as a literal.
            while (j < n && (sql[j] != c || (j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            stop = std::min(j + 1, n);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            // The line break itself is not part of the comment and goes through the callback like
            // other text.
            stop = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            stop = end < 0 ? n : end + 2;
        }
        if (stop >= 0) {
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else {
            i = other(out, i);
        }
    }
    return out;
}

} // namespace

// Turns A = :Id OR B = :Id into A = ? OR B = ? and records the name Id twice. The names stand in
// the order of the question marks and may repeat, which is what orderedValues() relies on.
ParsedStatement parseParameters(const QString& sql) {
    ParsedStatement parsed;
    // In a block ':Name' is one of its variables; its parameters are '?'.
    static const QRegularExpression block(QStringLiteral("^\\s*EXECUTE\\s+BLOCK\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool named = !block.match(sql).hasMatch();
    parsed.sql = rewriteOutsideQuotes(sql, [&](QString& out, qsizetype i) {
        const QChar c = sql[i];
        if (named && c == QLatin1Char(':') && i + 1 < sql.size() && isIdentifierStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && isIdentifierPart(sql[j]))
                ++j;
            parsed.names << sql.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            return j;
        }
        if (c == QLatin1Char('?'))
            ++parsed.positionalCount;
        out += c;
        return i + 1;
    });
    // A mixed statement would have more question marks than names, so the values could not be
    // assigned by the list of names.
    if (!parsed.names.isEmpty() && parsed.positionalCount > 0)
        throw UsageError("statement mixes named and positional parameters: " + sql.toStdString());
    return parsed;
}

// The opposite direction of parseParameters(): each question mark outside quotes and comments
// becomes a colon and the name supplied for its index. The index counts from 0 in the order of the
// text.
QString withNamedParameters(const QString& sql, const std::function<QString(int)>& name) {
    int count = 0;
    return rewriteOutsideQuotes(sql, [&](QString& out, qsizetype i) {
        if (sql[i] == QLatin1Char('?'))
            out += QLatin1Char(':') + name(count++);
        else
            out += sql[i];
        return i + 1;
    });
}

Query::Query(Transaction& transaction, const QString& sql)
    : m_transaction(&transaction)
    , m_sql(sql) {
    ParsedStatement parsed = parseParameters(sql);
    m_parameterNames = std::move(parsed.names);
    Connection& connection = transaction.connection();
    // Prepared is the rewritten text, encoded in the connection's character set. m_sql keeps the
    // text as it was given, so errors show the statement with its parameter names.
    const QByteArray text = connection.encode(parsed.sql);
    fb::Status status;
    fb::call(m_sql, [&] {
        m_statement =
            connection.attachment()->prepare(&status, transaction.handle(), text.size(), text.constData(),
                                             connection.dialect(), IStatement::PREPARE_PREFETCH_METADATA);
    });
}

Query::~Query() {
    if (!m_statement)
        return;
    // A successful free() also releases the interface. If it fails, for example because the
    // connection is gone, the interface is released by hand, and the exception goes no further
    // because a destructor must not throw.
    try {
        fb::Status status;
        m_statement->free(&status);
    } catch (const FbException&) {
        m_statement->release();
    }
}

// Asks the prepared statement directly, so it can be called before any values have been set. A
// name that occurs twice in the text counts twice.
int Query::parameterCount() const {
    fb::Status status;
    return fb::call(m_sql, [&] {
        fb::Ref<IMessageMetadata> metadata(m_statement->getInputMetadata(&status));
        return static_cast<int>(metadata->getCount(&status));
    });
}

namespace {

struct CharsetName {
    unsigned id;
    const char* name;
    unsigned bytesPerCharacter;
};

// The character sets a text parameter may be declared in.
constexpr CharsetName kCharsets[] = {{0, "NONE", 1},        {1, "OCTETS", 1},   {2, "ASCII", 1},
                                     {3, "UNICODE_FSS", 3}, {4, "UTF8", 4},     {21, "ISO8859_1", 1},
                                     {39, "ISO8859_15", 1}, {51, "WIN1250", 1}, {52, "WIN1251", 1},
                                     {53, "WIN1252", 1}};

// Returns null for an id outside the table. declaredType() then reports the parameter as not
// declarable instead of naming a wrong character set.
const CharsetName* charsetNamed(unsigned id) {
    for (const CharsetName& charset : kCharsets)
        if (charset.id == id)
            return &charset;
    return nullptr;
}

// The SQL type of one described parameter; empty when SQL has no declaration for it.
QString declaredType(IMessageMetadata* metadata, unsigned i, fb::Status& status) {
    const unsigned type = metadata->getType(&status, i);
    const int scale = -metadata->getScale(&status, i);
    const unsigned length = metadata->getLength(&status, i);
    // An integer type with decimal places must be declared as NUMERIC. A four-byte integer with
    // scale -2 becomes NUMERIC(9,2), without a scale it is INTEGER. The precisions 4, 9 and 18
    // lead back to storage of 2, 4 and 8 bytes.
    const auto scaled = [&](const char* integer, int precision) {
        return scale > 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(precision).arg(scale)
                         : QLatin1String(integer);
    };
    const auto text = [&](const char* kind) {
        const CharsetName* charset = charsetNamed(metadata->getCharSet(&status, i));
        if (!charset)
            return QString();
        return QStringLiteral("%1(%2) CHARACTER SET %3")
            .arg(QLatin1String(kind))
            .arg(std::max(1U, length / charset->bytesPerCharacter))
            .arg(QLatin1String(charset->name));
    };
    switch (type) {
    case SQL_SHORT:
        return scaled("SMALLINT", 4);
    case SQL_LONG:
        return scaled("INTEGER", 9);
    case SQL_INT64:
        return scaled("BIGINT", 18);
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QStringLiteral("DOUBLE PRECISION");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case SQL_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    case SQL_VARYING:
        return text("VARCHAR");
    case SQL_TEXT:
        return text("CHAR");
    case SQL_BLOB: {
        const int subType = metadata->getSubType(&status, i);
        if (subType != 1)
            return QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
        const CharsetName* charset = charsetNamed(metadata->getCharSet(&status, i));
        return charset
                   ? QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET %1").arg(QLatin1String(charset->name))
                   : QString();
    }
    default:
        return {};
    }
}

} // namespace

QString Query::plan() const {
    fb::Status status;
    // The argument false asks for the plain form of the plan and not the detailed one. A statement
    // without a plan gives an empty string.
    return fb::call(m_sql, [&] { return QString::fromUtf8(m_statement->getPlan(&status, false)).trimmed(); });
}

StatementDescription Query::describe() const {
    fb::Status status;
    return fb::call(m_sql, [&] {
        StatementDescription description;
        const unsigned type = m_statement->getType(&status);
        fb::Ref<IMessageMetadata> output(m_statement->getOutputMetadata(&status));
        // An INSERT with a RETURNING clause has output columns and so does not count as plain, and
        // neither does a statement with named parameters.
        description.plainDml = m_parameterNames.isEmpty() && output->getCount(&status) == 0 &&
                               (type == isc_info_sql_stmt_insert || type == isc_info_sql_stmt_update ||
                                type == isc_info_sql_stmt_delete);
        fb::Ref<IMessageMetadata> input(m_statement->getInputMetadata(&status));
        const unsigned count = input->getCount(&status);
        // Stops at the first parameter without a declaration. The list is then cleared, so a
        // caller gets either all parameters or none.
        for (unsigned i = 0; i < count && description.declarable; ++i) {
            const QString declared = declaredType(input.get(), i, status);
            description.declarable = !declared.isEmpty();
            // The value, its length and null flag, aligned.
            const unsigned bytes = input->getLength(&status, i) + 2 + 2 + 8;
            description.parameters.push_back({declared, bytes});
        }
        if (!description.declarable)
            description.parameters.clear();
        return description;
    });
}

// Returns a reference either into params or to named, so both must live as long as the result is
// used. The caller passes named empty, since values are appended to it; it stays empty for
// positional parameters.
const std::vector<QVariant>& Query::orderedValues(const Params& params, std::vector<QVariant>& named) const {
    if (m_parameterNames.isEmpty()) {
        if (params.isNamed())
            throw UsageError("named values for a statement with positional parameters: " +
                             m_sql.toStdString());
        return params.positional();
    }
    if (!params.isNamed() && !params.isEmpty())
        throw UsageError("positional values for a statement with named parameters: " + m_sql.toStdString());
    named.reserve(m_parameterNames.size());
    // Goes through the statement's names, not the given values: a name used twice receives its
    // value twice. Given values whose names the statement does not use are ignored, while a
    // missing one throws.
    for (const QString& name : m_parameterNames) {
        const auto& values = params.namedValues();
        const auto it = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
            return entry.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == values.end())
            throw UsageError("no value for parameter :" + name.toStdString() + " in: " + m_sql.toStdString());
        named.push_back(it->second);
    }
    return named;
}

// Later runs use this transaction and its connection, while the prepared statement and its kept
// input layout stay. Only the address is stored, so the transaction must outlive those runs.
void Query::useTransaction(Transaction& transaction) {
    m_transaction = &transaction;
}

// Created at the first run and kept with the query, so the parameters are described once however
// often the statement runs.
InputMessage& Query::input() {
    if (!m_input)
        m_input = std::make_unique<InputMessage>(m_statement, m_sql);
    return *m_input;
}

// All values are checked and encoded before execute() sends anything. The local vector holds the
// ordered values of a named statement until setValues() has taken them over.
Dataset Query::run(const Params& params) {
    std::vector<QVariant> named;
    input().setValues(m_transaction->connection(), orderedValues(params, named), m_parameterNames, m_sql);
    return execute();
}

// Spares the wrapping of each text in a QVariant. Texts can only be given by position, so a
// statement with names is refused before its values are touched.
Dataset Query::runTexts(std::span<const QStringView> texts) {
    if (!m_parameterNames.isEmpty())
        throw UsageError("positional values for a statement with named parameters: " + m_sql.toStdString());
    input().setTexts(m_transaction->connection(), texts, m_sql);
    return execute();
}

// Relies on run() or runTexts() having created m_input and filled it with the values of this run.
Dataset Query::execute() {
    Connection& connection = m_transaction->connection();
    ITransaction* transaction = m_transaction->handle();
    InputMessage& in = *m_input;
    // Comes before the statement is opened or executed, because it settles the metadata and buffer
    // passed below and stores the blobs that the message refers to.
    in.write(connection, transaction, m_sql);

    fb::Status status;
    return fb::call(m_sql, [&] {
        fb::Ref<IMessageMetadata> outputMetadata(m_statement->getOutputMetadata(&status));
        OutputReader reader(connection, transaction, outputMetadata.get(), status);
        DatasetBuilder rows(reader.columns(), connection.textCodePage());
        const unsigned type = m_statement->getType(&status);
        if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
            // A select delivers its rows through a cursor. All of them are read here, so the
            // dataset is complete and the cursor closed when the function returns.
            fb::Ref<IResultSet> cursor(m_statement->openCursor(&status, transaction, in.metadata(),
                                                               in.buffer(), outputMetadata.get(), 0));
            while (cursor->fetchNext(&status, reader.buffer()) == IStatus::RESULT_OK) {
                reader.read(rows);
                fb::clearFloatingPointFlags(); // reading a row may have raised them
            }
            // Closing releases the cursor as well. When fetching or reading throws, this point is
            // not reached and the Ref releases it instead.
            cursor->close(&status);
            cursor.release();
            m_executed = false;
        } else {
            // Other statements can return at most the one row that fits the output buffer, such as
            // the values of a RETURNING clause. Without output columns both output arguments must
            // be null.
            m_statement->execute(&status, transaction, in.metadata(), in.buffer(),
                                 reader.hasColumns() ? outputMetadata.get() : nullptr,
                                 reader.hasColumns() ? reader.buffer() : nullptr);
            if (reader.hasColumns())
                reader.read(rows);
            m_executed = true;
        }
        return rows.take();
    });
}

// Gives 0 before the first execution and after a select, without asking the server. The count
// belongs to the latest execution, so it has to be read before the query runs again.
qint64 Query::rowsAffected() const {
    if (!m_executed)
        return 0;
    fb::Status status;
    return fb::call(m_sql, [&] { return static_cast<qint64>(m_statement->getAffectedRecords(&status)); });
}

// Prepares the statement for a single run and frees it on return. A statement repeated with other
// values is cheaper through a Query that is kept.
Dataset select(Transaction& transaction, const QString& sql, const Params& params) {
    Query query(transaction, sql);
    return query.run(params);
}

qint64 exec(Transaction& transaction, const QString& sql, const Params& params) {
    Query query(transaction, sql);
    query.run(params);
    // Has to be asked while query still exists, because the count is read from its statement.
    return query.rowsAffected();
}

} // namespace k4::db
