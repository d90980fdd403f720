#pragma once

#include "exchange/transfer/TransferRecords.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace k4::test {

// Writes transfer records from the rows of a database through the record
// table, as the writers do: one line, the elements in the table's order, no
// element for a NULL column, decimals with a point (with the plant export's
// fixed decimals where the table gives them), text escaped and in the
// database's code page (Windows-1252). Nothing in the programs writes 4.06
// maintenance records, so the tests of the import build theirs here.
class TransferRecordWriter {
public:
    explicit TransferRecordWriter(db::Connection& connection)
        : m_connection(connection) {}

    // The plant record of one plant: the plant tables, the owner's address in
    // every chamber, empty telephone numbers and customer number.
    QByteArray plantRecord(int anlId);
    // The maintenance record of one maintenance: its plant's data, the
    // operators recorded with it and its detail rows.
    QByteArray maintenanceRecord(int wrtId,
                                 exchange::TransferVersion version = exchange::TransferVersion::V406);

private:
    QByteArray record(exchange::TransferRecordKind kind, exchange::TransferVersion version, int anlId,
                      int wrtId);

    db::Connection& m_connection;
};

// A transfer list holding the records: the declaration, the list's root and
// the records, all on one line.
QByteArray transferList(const QList<QByteArray>& records);
// A record file as the record splitter writes it: the declaration and one record.
QByteArray recordFile(const QByteArray& record);
// Writes the bytes into a file, replacing it; fails the current test on an error.
void writeTransferFile(const QString& path, const QByteArray& bytes);

} // namespace k4::test
