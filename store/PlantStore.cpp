/*
 * Reads a plant's rows from its part tables into a PlantRecord and writes them back, both driven
 * by the list that buildTables makes. load fills one slot per row number in record.parts, and save
 * walks the same list and turns each write group into one UPDATE. A row that was missing at load
 * leaves an empty slot, for which save first finds or inserts a database row through partRowKey. A
 * missing tblanl row instead ends load with PlantLoadError and save with PlantGoneError. All
 * statements run in the caller's transaction, which this code neither commits nor rolls back.
 */
#include "PlantStore.h"

#include "MaintenanceStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

// The kind-specific column groups of a biological stage, one statement each.
std::vector<QStringList> stageWriteGroups() {
    // Makes 17 groups, and save runs each of them for each of the four stages whatever
    // DefAnlTypenID says, so 68 UPDATEs in all.
    std::vector<QStringList> groups{
        columnNames({"Vorhanden", "Hersteller", "Typ", "DefAnlTypenID"}),
        columnNames({"K2AnzahlStraenge", "K2Gesamtlaenge", "K2Stossbeschickung"}),
        columnNames({"K3AnzahlStraenge", "K3Gesamtlaenge", "K3Stossbeschickung"}),
        columnNames({"K5Oberflaeche", "K5Beettiefe", "K5Stossbeschickung"}),
        columnNames({"K6Reaktorvolumen", "K6Membranflaeche"}),
        columnNames({"K7Belueftet", "K7Gesamtvolumen", "K7Oberflaeche", "K7Tiefe"}),
        columnNames({"K8Oberflaeche", "K8Beettiefe", "K8Stossbeschickung"}),
        columnNames({"K9Oberflaeche", "K9Beettiefe"}),
        columnNames({"K10Beschickung", "K10Volumen", "K10Ruecklaufverhaeltnis"})};
    // Both prefixes have the same three columns: "K12" gives K12Reaktorvolumen, K12SpezOberflaeche
    // and K12Oberflaeche.
    for (const char* group : {"K12", "K13"})
        groups.push_back(QStringList{QStringLiteral("%1Reaktorvolumen").arg(QLatin1String(group)),
                                     QStringLiteral("%1SpezOberflaeche").arg(QLatin1String(group)),
                                     QStringLiteral("%1Oberflaeche").arg(QLatin1String(group))});
    groups.push_back(columnNames({"K14Verfahren", "K14Kenngroesse1Art", "K14Kenngroesse1Wert",
                                  "K14Kenngroesse2Art", "K14Kenngroesse2Wert"}));
    groups.push_back(columnNames({"K15Reaktorvolumen", "K15TSGehalt"}));
    groups.push_back(columnNames({"K16Reaktorvolumen", "K16TSGehalt", "K16Austauschvolumen"}));
    groups.push_back(columnNames({"K17Reaktorvolumen", "K17SpezOberflaeche", "K17Oberflaeche"}));
    groups.push_back(columnNames({"AnmerkungenBiologie"}));
    groups.push_back(columnNames({"NetzunabhAlarm", "SchlammKompost", "BauaufsZul", "BioGueltigBis",
                                  "BioReinigungsklassen", "BioZusReinigungsklasse"}));
    return groups;
}

// Each entry gives the part, its table, the key column, the number column, the row count, the
// maintenance table with a copy of "Vorhanden", and the write groups. Tables without a number
// column hold one row per plant and use AnlID as key; numbered ones have a key column of their
// own. A column that stands in no group is loaded but not written: KundenID of tblanl is one.
std::vector<PlantTable> buildTables() {
    const QString anlId = QStringLiteral("AnlID");
    // The plant entry has to stay first. load then stops before it queries any part of a plant
    // that is gone, and save stops before it inserts or updates rows in the part tables.
    return {
        {PlantPart::Plant,
         QStringLiteral("tblanl"),
         anlId,
         {},
         1,
         {},
         {columnNames({"VerfahrenBRAnzBehaelter", "AnlageAusgelegtEW"}), columnNames({"IstAktiv"}),
          columnNames({"Wartungsvertrag", "DatumWartungsvertrag", "AnlagenNr"}),
          columnNames({"Strasse", "HausNr", "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Ansprechpartner",
                       "TelefonNr", "TourenNr", "Gemarkung", "Flur", "Flurstueck"}),
          columnNames({"Rechtswert"}), columnNames({"Hochwert"}), columnNames({"Breitengrad", "Laengengrad"}),
          columnNames({"AnmerkungenGesamt", "DatumNaechsteWartung"})}},
        {PlantPart::Permit,
         QStringLiteral("tblanl_erlaubnis"),
         anlId,
         {},
         1,
         {},
         {columnNames({"DefBundeslaenderID", "DefUWBID", "AZ_UWB", "ErlaubnisNr", "DatumEinlErlaubnis",
                       "ErlBefristungErlaubnis", "ErlDatumGenehmigung", "ErlBefristungGenehmigung",
                       "ErlDatumInbetriebnahme", "ErlDatumAbnahme"}),
          columnNames({"Wartungshaeufigkeit", "ErlGefordReinigungsklasse", "ErlZusReinigungsklasse"}),
          columnNames({"ErlPHWert", "ErlPHWertBis", "ErlBSB5", "ErlCSB", "ErlNGes", "ErlNH4N", "ErlP",
                       "ErlAFS", "ErlASS", "ErlFaekalcoliformExponent", "ErlFaekalcoliform"}),
          columnNames({"Anmerkungen"})}},
        {PlantPart::Shafts,
         QStringLiteral("tblanl_ps"),
         QStringLiteral("AnlPSID"),
         QStringLiteral("PSNummer"),
         3,
         {},
         {columnNames({"KundenID", "AnlID", "PSNummer", "Vorhanden", "Ausfuehrung", "SchachtDN",
                       "Pumpenhersteller", "Pumpentyp", "Pumpenleistung", "Pumpensumpfvolumen",
                       "Pumpenlaufzeit", "Anmerkungen"})}},
        {PlantPart::Buffer,
         QStringLiteral("tblanl_pufbehaelter"),
         anlId,
         {},
         1,
         {},
         {columnNames({"PBVorhanden", "PBAusfuehrung", "PBSchachtDN", "PBPuffervolumen", "PBPumpenhersteller",
                       "PBPumpentyp", "PBPumpenleistung", "AnmerkungenPB"})}},
        {PlantPart::Treatments,
         QStringLiteral("tblanl_weitgb"),
         QStringLiteral("AnlWeitgbID"),
         QStringLiteral("WeitgbNummer"),
         3,
         QStringLiteral("tblwrt_weitgb"),
         {columnNames({"Vorhanden", "Hersteller", "Typ", "Verfahren", "Anmerkungen"}),
          columnNames({"K1Art", "K1Volumen", "K1Material", "K1MaterialWert"}),
          columnNames({"K2Faellmittel", "K2Volumen"}), columnNames({"K3Art", "K3Hersteller", "K3Typ"}),
          columnNames({"K4GesamtVolumen", "K4Oberflaeche", "K4Teichtiefe"}),
          columnNames({"K5Verfahren", "K5Kenngroesse1Art", "K5Kenngroesse1Wert", "K5Kenngroesse2Art",
                       "K5Kenngroesse2Wert"})}},
        {PlantPart::Stages, QStringLiteral("tblanl_bio"), QStringLiteral("AnlBioID"),
         QStringLiteral("BioNummer"), 4, QStringLiteral("tblwrt_bio"), stageWriteGroups()},
        {PlantPart::Sampling,
         QStringLiteral("tblanl_prbschacht"),
         anlId,
         {},
         1,
         {},
         {columnNames({"ProbeVorhanden", "ProbeHersteller", "ProbeTyp", "ProbeMaterial",
                       "ProbeNenndurchmesser", "ProbeAnmerkungen"})}},
        {PlantPart::Discharge,
         QStringLiteral("tblanl_einleitung"),
         anlId,
         {},
         1,
         {},
         {columnNames({"EinlEinleitungIn", "K0OberflGewaessername", "K1GesamtVolumen",
                       "K2StrassenBezeichnung", "K2StrassenName", "K3KanalBezeichnung",
                       "K3KanalGewaessername", "K4Grundwasser", "K4K0GrundwGrabenAnzStraenge",
                       "K4K0GrundwGrabenGesamtlaenge", "K4K1GrundwSchachtDurchm",
                       "K4K1GrundwSchachtVersicker", "K4K2GrundwMuldeVersicker"}),
          columnNames({"AnmerkungenEinl"})}},
        {PlantPart::Intern,
         QStringLiteral("tblanl_intern"),
         anlId,
         {},
         1,
         {},
         {columnNames({"IntBezeichnung1", "IntDatei1", "IntBezeichnung2", "IntDatei2", "IntBezeichnung3",
                       "IntDatei3", "IntBezeichnung4", "IntDatei4", "IntBezeichnung5", "IntDatei5",
                       "Anmerkungen"})}},
        {PlantPart::Owner,
         QStringLiteral("tblanl_eigentuemer"),
         anlId,
         {},
         1,
         {},
         {columnNames({"Firma", "Nachname", "Vorname", "Titel", "Anrede", "Strasse", "HausNr",
                       "Laenderkennung", "PLZ", "Ort", "Ortsteil", "Anmerkungen"})}},
    };
}

// Static, so that the const row() can return a reference to it that outlives the call.
const RowValues& emptyRow() {
    static const RowValues empty;
    return empty;
}

// The plant's keys and a row's number come from the record, not from the row.
QVariant savedValue(const PlantRecord& record, const PlantTable& table, int number, const QString& column) {
    // Of the write groups only the one of tblanl_ps names these keys. A shaft that was missing at
    // load has an empty slot, so reading them from the row would write nulls over the AnlID and
    // PSNummer that partRowKey has just inserted.
    if (column == QLatin1String("KundenID"))
        return record.kundenId;
    if (column == QLatin1String("AnlID"))
        return record.anlId;
    if (column == table.number)
        return number;
    // A column the row lacks comes back as a default QVariant.
    return record.row(table.part, number).value(column);
}

// The key of a part row that the loaded record lacks: the row another
// workstation created meanwhile, or else a new row with the plant's AnlID (and
// its number) that the statements of the save then fill.
QVariant partRowKey(db::Transaction& transaction, const PlantRecord& record, const PlantTable& table,
                    int number) {
    // The same parameters serve both statements, so the columns of the condition and of the INSERT
    // are added in the same order. For stage 2 of plant 57 they are 57 and 2: the condition is
    // "AnlID" = ? AND "BioNummer" = ?, the INSERT names the same two columns, and both give back
    // "AnlBioID".
    QString where = QStringLiteral("\"AnlID\" = ?");
    db::Params params{record.anlId};
    QString columns = QStringLiteral("\"AnlID\"");
    QString values = QStringLiteral("?");
    if (!table.number.isEmpty()) {
        where += QStringLiteral(" AND %1 = ?").arg(db::quoteIdentifier(table.number));
        params.add(number);
        columns += QStringLiteral(", ") + db::quoteIdentifier(table.number);
        values += QStringLiteral(", ?");
    }
    const QString name = db::quoteIdentifier(table.name);
    const QString key = db::quoteIdentifier(table.key);
    // Looking first keeps a second row with the same number from being added when one exists by
    // now.
    const db::Dataset existing = db::select(
        transaction, QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3").arg(key, name, where), params);
    if (!existing.isEmpty())
        return existing.field(0, 0).value();
    // Only AnlID and the number are set here. For a table without a number column the key returned
    // is the AnlID itself.
    return db::select(
               transaction,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4").arg(name, columns, values, key),
               params)
        .field(0, 0)
        .value();
}

} // namespace

// Built on the first call and kept until the program ends, so references to its entries, such as
// those from plantTable, stay valid.
const std::vector<PlantTable>& plantTables() {
    static const std::vector<PlantTable> tables = buildTables();
    return tables;
}

const PlantTable& plantTable(PlantPart part) {
    for (const PlantTable& table : plantTables())
        if (table.part == part)
            return table;
    // Reached only for a part that has no entry in buildTables, so a new PlantPart needs its entry
    // there before it is looked up.
    throw std::logic_error("unknown plant part");
}

// Numbers count from 1, and 0 or less is taken as 1. The part and its slots are created on demand:
// number 3 on an empty part makes three slots and returns the last. That growth can move the rows,
// so a reference from an earlier call must not be used after one with a higher number.
RowValues& PlantRecord::row(PlantPart part, int number) {
    std::vector<RowValues>& rows = parts[part];
    const std::size_t index = static_cast<std::size_t>(std::max(number, 1) - 1);
    if (rows.size() <= index)
        rows.resize(index + 1);
    return rows[index];
}

// Reading never creates a slot; an unknown part or a number beyond the stored rows gives the
// shared empty row.
const RowValues& PlantRecord::row(PlantPart part, int number) const {
    const auto found = parts.find(part);
    const std::size_t index = static_cast<std::size_t>(std::max(number, 1) - 1);
    if (found == parts.end() || found->second.size() <= index)
        return emptyRow();
    return found->second[index];
}

QVariant PlantRecord::value(PlantPart part, const QString& column, int number) const {
    return row(part, number).value(column);
}

// Creates the slot if needed, but save visits only the numbers 1 to table.rows; a value set under
// a higher number is not written.
void PlantRecord::set(PlantPart part, const QString& column, const QVariant& value, int number) {
    row(part, number).insert(column, value);
}

PlantGoneError::PlantGoneError()
    : std::runtime_error("plant gone")
    , m_message(QStringLiteral("Die Anlage ist nicht mehr vorhanden; sie wurde inzwischen an einem anderen "
                               "Arbeitsplatz gelöscht. Die Änderungen wurden nicht gespeichert.")) {
}

PlantLoadError::PlantLoadError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {
}

PlantRecord PlantStore::load(db::Transaction& transaction, int anlId) {
    PlantRecord record;
    record.anlId = anlId;
    for (const PlantTable& table : plantTables()) {
        // SELECT * also brings the key column into the slot, and save relies on its presence to
        // tell a loaded row from a missing one.
        QString sql =
            QStringLiteral("SELECT * FROM %1 WHERE \"AnlID\" = ?").arg(db::quoteIdentifier(table.name));
        if (!table.number.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + db::unindexed(db::quoteIdentifier(table.number));
        const db::Dataset data = db::select(transaction, sql, {anlId});
        std::vector<RowValues>& rows = record.parts[table.part];
        // Every part gets its full number of slots, so a number without a database row stays an
        // empty slot at its own position.
        rows.assign(static_cast<std::size_t>(table.rows), RowValues{});
        if (table.number.isEmpty()) {
            if (!data.isEmpty())
                rows[0] = rowValuesOf(data, 0);
        } else {
            for (int row = 0; row < data.rowCount(); ++row) {
                const int number = data.field(row, table.number).asInt();
                // The slot follows the stored number and not the position in the result: BioNummer
                // 2 goes to index 1 even if row 1 is missing. A number outside the range, such as
                // BioNummer 5 with four stages, is left out of the record, and save does not touch
                // its row.
                if (number >= 1 && number <= table.rows)
                    rows[static_cast<std::size_t>(number - 1)] = rowValuesOf(data, row);
            }
        }
        if (table.part == PlantPart::Plant && data.isEmpty())
            throw PlantLoadError(QStringLiteral("Die Anlage ist nicht mehr vorhanden."));
    }
    // A NULL KundenID becomes 0 here, because a null QVariant converts to 0.
    record.kundenId =
        static_cast<int>(record.value(PlantPart::Plant, QStringLiteral("KundenID")).toLongLong());

    const db::Dataset customer = db::select(
        transaction, QStringLiteral("SELECT \"IPAdresse\" FROM \"tblkunden\" WHERE \"KundenID\" = ?"),
        {record.kundenId});
    // Without a customer row the holder is a null QString.
    record.lockHolder = customer.isEmpty() ? QString() : customer.field(0, 0).asText();

    const std::vector<MaintenanceChoice> maintenances = MaintenanceStore::choices(transaction, anlId);
    // The choices come newest first with undated ones last, so front() is the latest dated
    // maintenance, or an undated one only if none has a date. A plant without maintenances keeps
    // latestOperator as constructed.
    if (!maintenances.empty()) {
        const db::Dataset operatorRow = db::select(
            transaction, QStringLiteral("SELECT * FROM \"tblwrt_anl_betreiber\" WHERE \"WrtID\" = ?"),
            {maintenances.front().wrtId});
        record.latestOperator = operatorRow.isEmpty() ? RowValues{} : rowValuesOf(operatorRow, 0);
    }
    return record;
}

// Writes all groups of all parts, changed or not. An exception leaves what was already written in
// the transaction, so the caller has to roll it back.
void PlantStore::save(db::Transaction& transaction, const PlantRecord& record) {
    for (const PlantTable& table : plantTables()) {
        for (int number = 1; number <= table.rows; ++number) {
            const RowValues& row = record.row(table.part, number);
            // The key column is present only in a row that load found or that was given one
            // through set; any other slot needs its database row first.
            const QVariant key = row.contains(table.key) ? row.value(table.key)
                                                         : partRowKey(transaction, record, table, number);
            // The condition names no WrtID, so the flag reaches every maintenance of the plant:
            // saving stage 2 updates all its tblwrt_bio rows with BioNummer 2. The maintenance
            // table must use the same number column name as the plant's table.
            if (!table.maintenanceCopy.isEmpty())
                db::exec(
                    transaction,
                    QStringLiteral("UPDATE %1 SET \"Vorhanden\" = ? WHERE \"AnlID\" = ? AND %2 = ?")
                        .arg(db::quoteIdentifier(table.maintenanceCopy), db::quoteIdentifier(table.number)),
                    {row.value(QStringLiteral("Vorhanden")), record.anlId, number});
            for (const QStringList& group : table.writeGroups) {
                // Assignments and parameters are added together and the key follows after the
                // loop, in the order in which the marks appear in the statement.
                QStringList assignments;
                db::Params params;
                for (const QString& column : group) {
                    assignments << db::quoteIdentifier(column) + QStringLiteral(" = ?");
                    params.add(savedValue(record, table, number, column));
                }
                QString where = db::quoteIdentifier(table.key) + QStringLiteral(" = ?");
                params.add(key);
                // In numbered tables the row must also belong to this plant and number, so a key
                // that fits neither changes nothing.
                if (!table.number.isEmpty()) {
                    where += QStringLiteral(" AND \"AnlID\" = ? AND %1 = ?")
                                 .arg(db::quoteIdentifier(table.number));
                    params.add(record.anlId);
                    params.add(number);
                }
                const qint64 updated = db::exec(
                    transaction,
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(db::quoteIdentifier(table.name), assignments.join(QStringLiteral(", ")), where),
                    params);
                // Firebird counts a matched row even if its values stay the same, so 0 means that
                // the tblanl row is gone and not that nothing changed. This shows at the first
                // group of the first table.
                if (updated == 0 && table.part == PlantPart::Plant)
                    throw PlantGoneError();
            }
        }
    }
}

} // namespace k4::store
