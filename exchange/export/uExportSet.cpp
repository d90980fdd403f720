/*
 * Writes a tree of nodes as XML and turns floating-point values into decimal text. WriteXml writes
 * a container once, while a node with a SELECT goes through writeRows, which emits one element per
 * result row and, inside it, resolves each child's WhereTemplate against that row before calling
 * the child's WriteXml. The tree is thus walked depth first, and a child's WhereSuffix and
 * WhereParams are working state that is overwritten for every parent row. valueText picks the text
 * form by column kind and sends decimal and float columns to FloatText, which rounds on a string
 * of decimal digits, not on the double.
 */
#include "uExportSet.h"

#include "exchange/transfer/uDatabase.h"
#include "exchange/transfer/uTransvoys.h"

#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"
#include "platform/text/Codec.h"

#include <QIODevice>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace k4::exchange {

namespace {

// A decimal number as its significant digits and the position of the decimal
// point: value = 0.d1d2...dn * 10^point, so point is the count of digits
// before the point (negative for small magnitudes).
struct DecimalDigits {
    bool negative = false;
    QString digits; // no leading zeros; empty for zero
    int point = 0;

    // 15 significant digits of a double, the most a double carries reliably.
    static DecimalDigits of(double value) {
        // Scientific notation gives digits and exponent in one go. 12.345 prints as
        // "1.23450000000000e+01": without the point and the trailing zeros the digits are "12345",
        // and the exponent 1 plus 1 gives point 2, that is 0.12345 * 10^2.
        DecimalDigits d;
        d.negative = value < 0;
        const QString e = QString::number(std::fabs(value), 'e', 14); // "1.23450000000000e+01"
        const qsizetype mark = e.indexOf(QLatin1Char('e'));
        d.digits = e.left(mark).remove(QLatin1Char('.'));
        d.point = e.mid(mark + 1).toInt() + 1;
        d.trim();
        return d;
    }

    bool isZero() const { return digits.isEmpty(); }

    void trim() {
        while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.isEmpty())
            point = 0;
    }

    // Rounds half away from zero to the given number of decimals.
    void roundToDecimals(int decimals) {
        // keep is the number of digits that stay. 12.345 to 2 decimals has point 2, so keep is 4
        // and digits[4], the 5, rounds "1234" up to "1235", which is 12.35.
        const int keep = point + decimals;
        if (keep >= digits.size())
            return;
        // Here the value is below a tenth of the last decimal's unit, so it rounds to zero: 0.001
        // to 1 decimal has point -2 and keep -1.
        if (keep < 0) {
            digits.clear();
            trim();
            return;
        }
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = static_cast<int>(digits.size()) - 1;
            while (i >= 0 && digits[i] == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                // The kept digits were all nines, or none was kept, so the carry makes a new
                // leading digit and moves the point: 9.996 to 2 decimals turns "999" into "1000"
                // with point 2, and trim() leaves "1", which is 10.
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
        trim();
    }

    QString sign() const { return negative && !isZero() ? QStringLiteral("-") : QString(); }

    // Fixed point; decimals < 0: as many as the digits need.
    QString fixed(int decimals) const {
        QString whole = point <= 0 ? QStringLiteral("0") : digits.left(point);
        if (point > digits.size())
            whole += QString(point - digits.size(), QLatin1Char('0'));
        QString fraction =
            point < 0 ? QString(-point, QLatin1Char('0')) + digits : digits.mid(std::max(point, 0));
        if (decimals >= 0)
            fraction = fraction.leftJustified(decimals, QLatin1Char('0'), true);
        return sign() + whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    }

    // Up to 15 significant digits, exponent notation outside 0.00001 .. 10^15.
    QString general() const {
        if (isZero())
            return QStringLiteral("0");
        if (point <= 15 && point >= -4)
            return fixed(-1);
        // The mantissa has one digit before its point where the stored digits have none, so the
        // exponent is one less: digits "15" with point 21 give "1.5E20".
        const int exponent = point - 1;
        QString mantissa = digits.left(1);
        if (digits.size() > 1)
            mantissa += QLatin1Char('.') + digits.mid(1);
        return sign() + mantissa + QLatin1Char('E') + QString::number(exponent);
    }
};

// The first entry for the column wins, and "*" is looked at only in the first place, so the order
// of the AddFloatFormat calls matters.
const TExportFloatConvRecord* formatFor(const QString& column,
                                        const std::vector<TExportFloatConvRecord>& formats) {
    for (const auto& format : formats)
        if (format.Column == column)
            return &format;
    if (!formats.empty() && formats.front().Column == QLatin1String("*"))
        return &formats.front();
    return nullptr;
}

// The column name between the first "[" and the first "]" of a template.
QString placeholderName(const QString& whereTemplate) {
    const qsizetype open = whereTemplate.indexOf(QLatin1Char('['));
    const qsizetype close = whereTemplate.indexOf(QLatin1Char(']'), open);
    if (open < 0 || close < 0)
        return {};
    return whereTemplate.mid(open + 1, close - open - 1);
}

} // namespace

void TransferFileStream::Write(QStringView text) {
    // The capture grows only after a full write, so it never holds bytes the device refused. A
    // short write counts as a failure.
    const QByteArray bytes = TransferFileBytes(text, &m_replacedControls);
    if (m_device.write(bytes) != bytes.size())
        throw TransferWriteError(QStringLiteral("Die Exportdatei kann nicht geschrieben werden: %1")
                                     .arg(m_device.errorString())
                                     .toStdString());
    if (m_capturing)
        m_capture += bytes;
}

void TransferFileStream::StartCapture() {
    m_capture.clear();
    m_capturing = true;
}

QByteArray TransferFileStream::TakeCapture() {
    m_capturing = false;
    return std::exchange(m_capture, {});
}

QString FloatText(double value, const QString& column, const std::vector<TExportFloatConvRecord>& formats) {
    DecimalDigits digits = DecimalDigits::of(value);
    const TExportFloatConvRecord* format = formatFor(column, formats);
    // This test looks at the signed value, so a large negative one passes it by and takes the
    // general form below.
    if (format && format->ZeroWhenTooLarge && value >= std::pow(10.0, format->Precision))
        return QStringLiteral("0");
    if (!format || std::fabs(value) >= std::pow(10.0, format->Precision))
        return digits.general();
    // Precision limits the decimals of larger numbers. With Precision 6 and Decimals 3, 1234.567
    // has point 4, so it is rounded to min(3, 2) = 2 decimals and then padded to "1234.570".
    digits.roundToDecimals(std::min(format->Decimals, format->Precision - digits.point));
    return digits.fixed(format->Decimals);
}

void TExportSet::AddFloatFormat(const QString& column, int precision, int decimals, bool zeroWhenTooLarge) {
    FloatFormats.push_back({column, precision, decimals, zeroWhenTooLarge});
}

TExportSet& TExportSet::AddChild(std::unique_ptr<TExportSet> child) {
    Children.push_back(std::move(child));
    return *Children.back();
}

void TExportSet::WriteXml(TDatabase& database, TransferFileStream& file) {
    if (!SelectSql.isEmpty()) {
        writeRows(database, file);
        return;
    }
    file.Write(QLatin1Char('<') + ElementName + QLatin1Char('>'));
    if (!StaticXml.isEmpty())
        file.Write(StaticXml);
    // A container has no row to resolve WhereTemplate with, so its children run with the
    // WhereSuffix and WhereParams they already hold.
    for (const auto& child : Children)
        child->WriteXml(database, file);
    file.Write(QLatin1String("</") + ElementName + QLatin1Char('>'));
}

void TExportSet::writeRows(TDatabase& database, TransferFileStream& file) {
    if (!database.Transaction.isActive())
        database.Transaction.start();
    // The suffix follows SelectSql in the statement, so its values must follow the node's own in
    // the positional list.
    db::Params params = SelectParams;
    for (const QVariant& value : WhereParams.positional())
        params.add(value);
    // Every record runs the same texts: each is prepared once on the connection.
    const db::Dataset rows = db::selectPrepared(database.Transaction, SelectSql + WhereSuffix, params);
    const auto& columns = rows.columns();
    // A SELECT without rows writes nothing, not even an empty element.
    for (int row = 0; row < rows.rowCount(); ++row) {
        QString text = QLatin1Char('<') + ElementName + QLatin1Char('>');
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QString& name = columns[c].name;
            if (name.startsWith(QLatin1Char('_')))
                continue; // feeds the children's placeholders only
            const db::Field field = rows.field(row, c);
            const bool textColumn =
                columns[c].kind == db::ColumnKind::Text || columns[c].kind == db::ColumnKind::TextBlob;
            if (field.isNull() && !(textColumn && WriteEmptyText))
                continue;
            text += QLatin1Char('<') + name + QLatin1Char('>') + valueText(field) + QLatin1String("</") +
                    name + QLatin1Char('>');
        }
        text += StaticXml;
        file.Write(text);
        for (const auto& child : Children) {
            // The condition of the previous row must go first, or its values would add up in
            // WhereParams and no longer match the placeholders.
            child->WhereSuffix.clear();
            child->WhereParams = {};
            const QString placeholder = placeholderName(child->WhereTemplate);
            if (placeholder.isEmpty()) {
                child->WhereSuffix = child->WhereTemplate;
            } else {
                const int column = rows.columnIndex(placeholder);
                if (column < 0)
                    throw std::logic_error(
                        QStringLiteral("Platzhalter [%1] des Knotens %2: keine Spalte der Zeile von %3")
                            .arg(placeholder, child->ElementName, ElementName)
                            .toStdString());
                const QString token = QLatin1Char('[') + placeholder + QLatin1Char(']');
                child->WhereSuffix = ReplaceTextNoCase(child->WhereTemplate, token, QStringLiteral("?"));
                const QVariant value = rows.field(row, column).value();
                // The name may occur several times and each occurrence became a "?", so each needs
                // its own value. With the 4 characters of "[ID]", a template that shrinks by 8
                // without it has 2 uses.
                const qsizetype uses = (child->WhereTemplate.size() -
                                        ReplaceTextNoCase(child->WhereTemplate, token, {}).size()) /
                                       token.size();
                for (qsizetype i = 0; i < uses; ++i)
                    child->WhereParams.add(value);
            }
            child->WriteXml(database, file);
        }
        file.Write(QLatin1String("</") + ElementName + QLatin1Char('>'));
    }
}

QString TExportSet::valueText(const db::Field& field) const {
    if (field.isNull())
        return {};
    switch (field.column().kind) {
    case db::ColumnKind::Text:
    case db::ColumnKind::TextBlob:
        return EscapeXml(field.asString());
    case db::ColumnKind::Integer:
        return QString::number(field.asInteger());
    case db::ColumnKind::Boolean:
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    case db::ColumnKind::Decimal:
    case db::ColumnKind::Float:
        return FloatText(field.asFloat(), field.column().name, FloatFormats);
    default:
        return field.asString();
    }
}

} // namespace k4::exchange
