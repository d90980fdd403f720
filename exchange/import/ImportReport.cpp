/*
 * Turns the text log of an import into table rows and feeds them to the report runner. The log is
 * read once from top to bottom: a begin marker empties the row in hand, value and change lines
 * fill it, and an end marker with OK appends it if its index is among the kept records. The rows
 * then go into the runner's main table and the name of the imported file into its auxiliary one,
 * before the report is loaded and prepared.
 */
#include "ImportReport.h"

#include "core/uConfig.h"
#include "core/uReports.h"

#include <array>
#include <stdexcept>

namespace k4::exchange {

namespace {

const QString kChangeNote = QStringLiteral("[CHANGENOTIFY][/TransferSatz_Wartung/%1]:true");

struct ChangeCode {
    QString note;
    QString code;
};

// The change notes of the maintenance mapping's checks and their codes.
const std::vector<ChangeCode>& changeCodes() {
    // Built on the first call and reused. The codes end in a blank so that several can simply be
    // joined, as in "B1 K03 F2 ".
    static const std::vector<ChangeCode> codes = [] {
        std::vector<ChangeCode> list;
        for (int n = 1; n <= 4; ++n)
            list.push_back(
                {kChangeNote.arg(QStringLiteral("Anlage_BiologischesVerfahren[%1]/DefAnlTypenID").arg(n)),
                 QStringLiteral("B%1 ").arg(n)});
        // The number is padded to two digits: 3 gives "K03 ", 12 gives "K12 ".
        for (int n = 1; n <= 12; ++n)
            list.push_back({kChangeNote.arg(QStringLiteral("Anlage_Vorklaerung[%1]/Groesse_VK").arg(n)),
                            QStringLiteral("K%1 ").arg(n, 2, 10, QLatin1Char('0'))});
        list.push_back(
            {kChangeNote.arg(QStringLiteral("Anlage_Erlaubnis/Wartungshaeufigkeit")), QStringLiteral("WH ")});
        list.push_back({kChangeNote.arg(QStringLiteral("Anlage_Betreiber/Nachname")), QStringLiteral("BN ")});
        list.push_back({kChangeNote.arg(QStringLiteral("Wartung_Firma/Firma1")), QStringLiteral("F1 ")});
        list.push_back({kChangeNote.arg(QStringLiteral("Wartung_Firma/Firma2")), QStringLiteral("F2 ")});
        return list;
    }();
    return codes;
}

// Cuts at the first colon only, so later colons stay in the value. A line without a colon comes
// back unchanged, since indexOf gives -1 and mid then starts at 0.
QString afterFirstColon(const QString& line) {
    return line.mid(line.indexOf(QLatin1Char(':')) + 1);
}

int wholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text fails here too. The exception ends the whole reading, even for a record that is
    // not kept, because that is known only at its end marker.
    if (!ok)
        throw std::invalid_argument("sludge flag is no whole number");
    return value;
}

} // namespace

std::vector<ImportReportRow> ReadImportReportRows(const QStringList& logLines, const std::set<int>& kept) {
    std::vector<ImportReportRow> rows;
    ImportReportRow current;
    int sludge = 0;
    for (const QString& line : logLines) {
        if (line.contains(QLatin1String("[MARKER]"))) {
            if (line.contains(QLatin1String("[MARKER][BGN]"))) {
                current = {};
                sludge = 0;
            } else if (line.contains(QLatin1String("[MARKER][END][OK]"))) {
                // The index counts from 0 and the report from 1: an end marker with ":4" becomes
                // record number 5.
                const int index = afterFirstColon(line).toInt();
                if (kept.count(index)) {
                    current.Satznummer = QString::number(index + 1);
                    current.Schlammabfuhr = QString::number(sludge);
                    rows.push_back(current);
                }
            }
        } else if (line.contains(QLatin1String("[VALUE]"))) {
            const QString value = afterFirstColon(line);
            if (line.contains(QLatin1String("/ErlaubnisNr]")))
                current.Erlaubnisnummer = value;
            else if (line.contains(QLatin1String("/Wartungstermin]")))
                current.Wartungstermin = value;
            else if (line.contains(QLatin1String("/FaekalSchlAbfErf_")))
                sludge += wholeNumber(value);
        } else if (line.contains(QLatin1String("[CHANGENOTIFY]"))) {
            // The whole line must equal the note. Codes are appended in log order, and a note
            // logged twice adds its code twice.
            for (const ChangeCode& code : changeCodes())
                if (line == code.note)
                    current.Aenderungen += code.code;
        }
    }
    return rows;
}

int PrepareImportReport(core::TReports& runner, const QString& importFile,
                        const std::vector<ImportReportRow>& rows) {
    runner.AuxDataSet->addField(QStringLiteral("Importdatei"));
    runner.AuxDataSet->createDataSet();
    runner.AuxDataSet->appendRecord({importFile});
    for (const char* field :
         {"Satznummer", "Erlaubnisnummer", "Wartungstermin", "Aenderungen", "Schlammabfuhr"})
        runner.MainDataSet->addField(QString::fromLatin1(field));
    runner.MainDataSet->createDataSet();
    for (const ImportReportRow& row : rows)
        runner.MainDataSet->appendRecord(
            {row.Satznummer, row.Erlaubnisnummer, row.Wartungstermin, row.Aenderungen, row.Schlammabfuhr});
    core::TConfiguration configuration;
    configuration.Load();
    // Without rows the report file is not even loaded, because the left side decides first.
    if (rows.empty() || !runner.LoadReport(QStringLiteral("R24_QX4.fr3")))
        return 0;
    return runner.PrepareReport(true, 0, true, true, false, QStringLiteral("logo.jpeg"),
                                QStringLiteral("Erstellt mit Klarion Version ") + core::FileVersionText(),
                                QStringLiteral("normal.fs3"));
}

} // namespace k4::exchange
