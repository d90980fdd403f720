/*
 * Overwrites the remarks, checklist answers and measured values of one maintenance with those of
 * another. latestOther picks the source by comparing stored dates; copy then walks the list from
 * tables(), reads the source rows of each table and writes them back under the target's id. One
 * table description drives both the SELECT and the UPDATE, so its column order decides which value
 * lands in which placeholder. Rows are updated and not inserted, so the target must already have
 * its rows, as MaintenanceStore::create leaves them. Everything runs in the caller's transaction,
 * which is neither committed nor rolled back here.
 */
#include "MaintenanceCopy.h"

#include "ChecklistCatalogue.h"
#include "MaintenanceStore.h"
#include "PlantStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

namespace k4::store {

namespace {

// Each stem with each ending: ("K", {"1", "2"}) → K1, K2.
QStringList combined(const QStringList& stems, const QStringList& endings) {
    QStringList result;
    for (const QString& stem : stems) {
        for (const QString& ending : endings)
            result << stem + ending;
    }
    return result;
}

QStringList sampleColumns() {
    QStringList columns = columnNames({"P_Transport_Kuehlung4GradC",
                                       "P_Transport_gefroren",
                                       "P_Transport_dunkelhalten",
                                       "P_Transport_Kuevette",
                                       "P_Analyse",
                                       "P_AnalyseVerf",
                                       "P_Wetter1",
                                       "P_Wetter2",
                                       "P_Abwassertemperatur",
                                       "P_pHWert",
                                       "P_absetzbareStoffe",
                                       "P_abfiltrierbareStoffe",
                                       "P_CSB",
                                       "P_BSB5",
                                       "P_NH4N",
                                       "P_Sichttiefe_NKB",
                                       "P_Nges",
                                       "P_NO2",
                                       "P_NO3",
                                       "P_Pges",
                                       "P_TOC",
                                       "P_Faekalcoliform",
                                       "P_FaekalcoliformExponent"});
    // Six measured values with four endings give 24 names. The first of each value carries no
    // digit: B_pHWert, B_pHWert2, B_pHWert3, B_pHWert4.
    columns << combined(columnNames({"B_Abwassertemperatur", "B_O2Gehalt", "B_Schlammvolumen", "B_TSGehalt",
                                     "B_Leitfaehigkeit", "B_pHWert"}),
                        {QString(), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    return columns;
}

QStringList chamberColumns() {
    const QStringList compartments = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4")};
    QStringList columns = columnNames({"IstAktiv"});
    // The compartment digit sits inside the name, so it is joined to the stem first. Compartment 2
    // gives SchlSpiegelMessgK2_nE, _WT, _BodSchl and _SchwSchl; the four compartments give 16
    // names.
    for (const QString& k : compartments)
        columns << combined({QStringLiteral("SchlSpiegelMessgK") + k},
                            columnNames({"_nE", "_WT", "_BodSchl", "_SchwSchl"}));
    // Here the digit ends the name, so the compartments serve as the endings: Schlammanteil1 to
    // Schlammanteil4.
    columns << combined({QStringLiteral("Schlammanteil")}, compartments);
    columns << combined({QStringLiteral("FaekalSchlAbfErf_K")}, compartments);
    columns << columnNames({"FaekalSchlAbfErf_TermQuartal", "FaekalSchlAbfErf_TermJahr",
                            "FaekalSchlAbfErf_sofort", "FaekalSchlAbfErf_Termin", "FaekalSchlAbfErf_nE",
                            "LetzteFaekalSchlAbfNV", "LetzteFaekalSchlAbfMonat", "LetzteFaekalSchlAbfJahr",
                            "AnzahlAngschlEinw", "Selbstentsorger"});
    return columns;
}

// Puts the catalogue's columns first and the further ones after them. A name in both lists would
// be assigned twice in the UPDATE, so `further` must hold only what the catalogue does not.
CopiedTable checklistTable(const char* name, const char* numberColumn, int rows, const QStringList& further) {
    const QString table = QString::fromLatin1(name);
    return {table, QString::fromLatin1(numberColumn), rows, ChecklistCatalogue::columnNames(table) + further};
}

// The source rows of a table by number (a single-row table under number 1).
db::Dataset sourceRows(db::Transaction& transaction, const CopiedTable& table, int sourceWrtId) {
    QStringList selected;
    for (const QString& column : table.columns)
        selected << db::quoteIdentifier(column);
    // The number column goes last, behind the copied columns. copyTable relies on this: it finds
    // the number at the index that equals the count of copied columns.
    if (!table.numberColumn.isEmpty())
        selected << db::quoteIdentifier(table.numberColumn);
    return db::select(transaction,
                      QStringLiteral("SELECT %1 FROM %2 WHERE \"WrtID\" = ?")
                          .arg(selected.join(QStringLiteral(", ")), db::quoteIdentifier(table.name)),
                      {sourceWrtId});
}

// The placeholders stand in the order copied columns, WrtID, number. copyTable adds its parameters
// in the same order, so a change here needs the same change there.
QString updateStatement(const CopiedTable& table) {
    QStringList assignments;
    for (const QString& column : table.columns)
        assignments << db::quoteIdentifier(column) + QStringLiteral(" = ?");
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE \"WrtID\" = ?")
                      .arg(db::quoteIdentifier(table.name), assignments.join(QStringLiteral(", ")));
    if (!table.numberColumn.isEmpty())
        sql += QStringLiteral(" AND %1 = ?").arg(db::quoteIdentifier(table.numberColumn));
    return sql;
}

// Copies one table from source to target. Numbered rows are matched by their number and not by
// their position: the source's row 3 goes to the target's row 3, even if the source has no row 2.
// A number the source lacks leaves the target's row as it was, unlike a single-row table, whose
// columns are then set to NULL. A target row that does not exist is not created, because an UPDATE
// without a match changes nothing.
void copyTable(db::Transaction& transaction, const CopiedTable& table, int sourceWrtId, int targetWrtId) {
    const db::Dataset source = sourceRows(transaction, table, sourceWrtId);
    const int columns = static_cast<int>(table.columns.size());
    db::Query update(transaction, updateStatement(table));
    // A negative `row` stands for a missing source row and binds NULL to every copied column.
    // `number` is bound only if the table has a number column, since only then does the statement
    // have a placeholder for it.
    auto write = [&](int row, int number) {
        db::Params params;
        for (int column = 0; column < columns; ++column)
            params.add(row < 0 ? db::Null : source.field(row, column).value());
        params.add(targetWrtId);
        if (!table.numberColumn.isEmpty())
            params.add(number);
        update.run(params);
    };
    if (table.numberColumn.isEmpty()) {
        // A source without the row leaves the target's columns without values.
        write(source.isEmpty() ? -1 : 0, 1);
        return;
    }
    for (int row = 0; row < source.rowCount(); ++row) {
        // Index `columns` is one past the last copied column, where sourceRows put the number.
        const int number = source.field(row, columns).asInt();
        // Source rows numbered outside 1 to `rows` are skipped. With 12 rows for tblwrt_vk, a
        // chamber numbered 13 is not carried over.
        if (number >= 1 && number <= table.rows)
            write(row, number);
    }
}

} // namespace

// The base class receives the bare date text, while the full sentence for the user is kept apart
// in m_message.
MaintenanceCopyError::MaintenanceCopyError(const QString& text)
    : MaintenanceDateError(text)
    , m_message(QStringLiteral("Die Daten der letzten Wartung können nicht übernommen werden: Das "
                               "Wartungsdatum \"%1\" einer Wartung dieser Anlage ist kein gültiges Datum. "
                               "Bitte berichtigen Sie das Datum dieser Wartung.")
                    .arg(text)) {
}

// The row limits 4, 3 and 12 equal the numbers of rows MaintenanceStore::create inserts into the
// same tables. Raising one alone would make the copy write to rows a new maintenance does not
// have.
std::vector<CopiedTable> MaintenanceCopy::tables() {
    return {
        {QStringLiteral("tblwrt"),
         {},
         1,
         columnNames({"Wartungsbeauftragter", "BehobeneMaengel", "InterneVermerke"})},
        checklistTable("tblwrt_sonst", "", 1, {}),
        checklistTable("tblwrt_probe", "", 1, sampleColumns()),
        checklistTable(
            "tblwrt_bio", "BioNummer", 4,
            columnNames({"Vorhanden", "B_SchlammRueckfRL_nE", "B_SchlammRueckfRL_iO", "B_SchlammRueckfRL_oF",
                         "B_SchlammRueckfRL_Einstellung", "B_SchlammRueckfRL_ZS"})),
        checklistTable("tblwrt_weitgb", "WeitgbNummer", 3, columnNames({"Vorhanden"})),
        checklistTable("tblwrt_vk", "VKNummer", 12, chamberColumns()),
    };
}

// Scans the plant's maintenances in the order of WrtID, as entered() returns them. With 5 on
// 03.04.2022, 7 and 9 both on 10.05.2023 and the new one 12, the result is 7: it is later than 5,
// and 9 is not later than 7.
std::optional<int> MaintenanceCopy::latestOther(db::Transaction& transaction, int anlId, int newWrtId) {
    const std::vector<MaintenanceChoice> maintenances = MaintenanceStore::entered(transaction, anlId);
    QDate bestDate(1960, 1, 1);
    // The new maintenance's own id doubles as the mark for "none found", since that id is skipped
    // below and can never be a result.
    int bestId = newWrtId;
    for (std::size_t row = 0; row < maintenances.size(); ++row) {
        const MaintenanceChoice& maintenance = maintenances[row];
        const QDate date = text::readDate(maintenance.date);
        // The check comes before the new maintenance is skipped, so an unreadable date in the new
        // record stops the copy as well.
        if (!date.isValid())
            throw MaintenanceCopyError(maintenance.date);
        if (maintenance.wrtId == newWrtId)
            continue;
        if ((row == 0) || date > bestDate) {
            bestDate = date;
            bestId = maintenance.wrtId;
        }
    }
    if (bestId == newWrtId)
        return std::nullopt;
    return bestId;
}

// An exception partway leaves the updates of the earlier tables pending in the transaction, so the
// caller must roll back to get the target's former values.
void MaintenanceCopy::copy(db::Transaction& transaction, int sourceWrtId, int targetWrtId) {
    for (const CopiedTable& table : tables())
        copyTable(transaction, table, sourceWrtId, targetWrtId);
}

} // namespace k4::store
