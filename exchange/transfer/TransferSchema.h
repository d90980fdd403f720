#pragma once

#include <QByteArray>
#include <QString>

namespace k4::exchange {

// The schema against which the import validates every record of a transfer
// list, below the program folder.
QString TransferSchemaRelativePath(); // "import/xsd/Klarion4_TransferListe_V4.06.xsd"

// The schema's text, built from the record table (TransferRecords): both
// record roots declared globally, their groups in order with their repeat
// counts, every leaf element with its value form. ASCII only.
QByteArray TransferSchemaText();

} // namespace k4::exchange
