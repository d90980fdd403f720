#pragma once

// The import report: the imported file and, per record kept in the database,
// its number, permit number, maintenance date, the codes of the plant data in
// which it differed from the database and the number of chamber compartments
// that need an immediate sludge removal. Read from the import's log file.

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace k4::core {
class TReports;
}

namespace k4::exchange {

struct ImportReportRow {
    QString Satznummer;
    QString Erlaubnisnummer;
    QString Wartungstermin;
    QString Aenderungen;
    QString Schlammabfuhr;

    bool operator==(const ImportReportRow&) const = default;
};

// The rows of the log's lines, one per record whose statements were complete
// and that is among the kept records (by their index in the found list), in
// log order. Throws std::invalid_argument when a sludge flag is no whole number.
std::vector<ImportReportRow> ReadImportReportRows(const QStringList& logLines, const std::set<int>& kept);

// Fills the runner's tables and prepares "R24_QX4.fr3"; the runner's result, 0
// without rows (no report then).
int PrepareImportReport(core::TReports& runner, const QString& importFile,
                        const std::vector<ImportReportRow>& rows);

} // namespace k4::exchange
