#pragma once

#include "exchange/transfer/uTransvoys.h"
#include "platform/db/Params.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <stdexcept>
#include <vector>

class QIODevice;
namespace k4::db {
class Field;
}

namespace k4::exchange {

class TDatabase;

// A write to the transfer file failed (disk full, file gone).
class TransferWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The open transfer file: text goes out in ISO-8859-15, the encoding its
// declaration names. A character the code page lacks is written as its
// numeric character reference ("&#8222;"), so nothing is lost; a control
// character that XML does not allow (C0 apart from tab, line feed and
// carriage return) would make the whole list unreadable and is written as a
// blank, counted in ReplacedControlCharacters().
class TransferFileStream {
public:
    explicit TransferFileStream(QIODevice& device)
        : m_device(device) {}
    // Throws TransferWriteError when the device refuses the bytes.
    void Write(QStringView text);

    int ReplacedControlCharacters() const { return m_replacedControls; }

    // Keeps a copy of the bytes written from now on until TakeCapture, which
    // returns them (one record, for a check of what was written).
    void StartCapture();
    QByteArray TakeCapture();

private:
    QIODevice& m_device;
    int m_replacedControls = 0;
    bool m_capturing = false;
    QByteArray m_capture;
};

// How the floating-point values of one column are written: rounded to
// Precision significant digits, Decimals digits after the point. Column "*"
// as a node's first format is the node's default.
struct TExportFloatConvRecord {
    QString Column;
    int Precision = 0;
    int Decimals = 0;
    // A value of 10^Precision or more is written "0" (a reading the field
    // could never have held), not in the general form.
    bool ZeroWhenTooLarge = false;
};

// One node of a transfer record's element tree: a container written once, or
// a SELECT whose every row becomes one element with one child element per
// column and the node's children below. Tree builders derive from it and fill
// the nodes in their constructors; a node owns its children.
class TExportSet {
public:
    TExportSet() = default;
    virtual ~TExportSet() = default;
    TExportSet(const TExportSet&) = delete;
    TExportSet& operator=(const TExportSet&) = delete;

    QString ElementName;
    QString SelectSql;           // empty: a container node
    db::Params SelectParams;     // values of SelectSql's own "?" (by position, before WhereParams)
    QString StaticXml;           // written after the columns of each row (after a container's start tag)
    bool WriteEmptyText = false; // NULL character columns become empty elements
    // A condition with at most one placeholder, "[Column]", naming a column of
    // the parent's row; the parent resolves it into WhereSuffix/WhereParams,
    // the value travelling as a parameter.
    QString WhereTemplate;
    QString WhereSuffix; // appended to SelectSql as it stands
    db::Params WhereParams;
    std::vector<TExportFloatConvRecord> FloatFormats;
    std::vector<std::unique_ptr<TExportSet>> Children;

    void AddFloatFormat(const QString& column, int precision, int decimals, bool zeroWhenTooLarge = false);
    // Appends a child and returns it.
    TExportSet& AddChild(std::unique_ptr<TExportSet> child);

    // Writes the node and its subtree through the wrapper's connection and
    // transaction (started when not active). Database and write errors, and a
    // placeholder that names no column of the parent's row, throw and end the
    // write where it stands.
    void WriteXml(TDatabase& database, TransferFileStream& file);

private:
    void writeRows(TDatabase& database, TransferFileStream& file);
    QString valueText(const db::Field& field) const;
};

// The text of a floating-point value of the named column under a node's
// formats, with "." as decimal separator: the column's own format, else a
// first format "*", else the general form (up to 15 significant digits, no
// trailing zeros, exponent notation for very large and very small magnitudes).
// A value of 10^Precision or more (in magnitude) is written in the general
// form, so it keeps its value, unless its format says ZeroWhenTooLarge.
QString FloatText(double value, const QString& column, const std::vector<TExportFloatConvRecord>& formats);

} // namespace k4::exchange
