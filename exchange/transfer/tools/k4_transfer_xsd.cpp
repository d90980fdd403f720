// Prints the transfer records' schema, built from the record table. The file
// import/xsd/Klarion4_TransferListe_V4.06.xsd is this program's output:
//   build/bin/k4_transfer_xsd > import/xsd/Klarion4_TransferListe_V4.06.xsd

#include "exchange/transfer/TransferSchema.h"

#include <cstdio>

int main() {
    const QByteArray text = k4::exchange::TransferSchemaText();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
