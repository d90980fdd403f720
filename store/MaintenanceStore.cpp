/*
 * Lists, creates and deletes the maintenances of a plant, each spread over a main row in tblwrt
 * and detail rows that share its WrtID. Creating starts with the main row, whose new id the detail
 * rows then take; deleting goes through the list of tables by that id. Dates are stored as text,
 * so the lists are read by id and then sorted in memory by the date the text stands for. Every
 * method works in the transaction of its caller, who decides on commit or rollback, so a
 * half-finished create or remove can still be undone as a whole.
 */
#include "MaintenanceStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

#include <QStringList>

#include <algorithm>

namespace k4::store {

namespace {

// The numbered detail rows of a new maintenance: table, numbering column and
// the column that takes the presence of the plant's part with that number.
struct NumberedRows {
    const char* table;
    const char* numberColumn;
    const char* presenceColumn;
};

// Inserts `count` rows numbered from 1 and stores the part's presence as 1 or 0. `present` must
// point to at least `count` values; number 1 takes present[0], number 4 takes present[3]. Parts
// that are absent get a row too, so later updates by number find one.
void insertNumbered(db::Transaction& transaction, const NumberedRows& rows, const NewMaintenance& maintenance,
                    int wrtId, const bool* present, int count) {
    const QString sql = QStringLiteral("INSERT INTO %1 (\"KundenID\", \"AnlID\", \"WrtID\", %2, %3) "
                                       "VALUES (?, ?, ?, ?, ?)")
                            .arg(db::quoteIdentifier(QString::fromLatin1(rows.table)),
                                 db::quoteIdentifier(QString::fromLatin1(rows.numberColumn)),
                                 db::quoteIdentifier(QString::fromLatin1(rows.presenceColumn)));
    // The statement is built once and run for each number with new values.
    db::Query insert(transaction, sql);
    for (int number = 1; number <= count; ++number)
        insert.run({maintenance.kundenId, maintenance.anlId, wrtId, number, present[number - 1] ? 1 : 0});
}

// Sorts rows newest first by their date read as a date; rows of equal dates
// keep their order (by id, as read), dates that are no date come last.
template <typename Row> void sortNewestFirst(std::vector<Row>& rows) {
    // A stable sort is needed here, because equal dates are to keep the order in which the query
    // returned them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& left, const Row& right) {
        return text::newerDateText(left.date, right.date);
    });
}

} // namespace

// The text is kept twice: as the exception's what() and, unchanged as a QString, in m_text.
MaintenanceDateError::MaintenanceDateError(const QString& text)
    : std::runtime_error(text.toStdString())
    , m_text(text) {
}

// Turns a stored or entered date text into a valid date or throws, so callers need no check of
// their own.
QDate maintenanceDate(const QString& text) {
    const QDate date = text::readDate(text);
    if (!date.isValid())
        throw MaintenanceDateError(text);
    return date;
}

// Uses the rating as an index into the texts: 0 gives "ohne Mängel", 2 gives "schwere Mängel".
// NULL, text that is no whole number and numbers outside 0 to 2 give an empty text.
QString MaintenanceStore::ratingText(const QVariant& bewertung) {
    static const QStringList texts = {QStringLiteral("ohne Mängel"), QStringLiteral("leichte Mängel"),
                                      QStringLiteral("schwere Mängel")};
    if (bewertung.isNull() || !bewertung.isValid())
        return {};
    bool number = false;
    // Going through trimmed text accepts a rating stored as a number as well as one stored as
    // text, such as " 1 ".
    const qlonglong value = bewertung.toString().trimmed().toLongLong(&number);
    // The range is checked on the 64-bit value before the cast to int, so a huge number cannot be
    // cut down to a valid index.
    return number && value >= 0 && value < texts.size() ? texts[static_cast<int>(value)] : QString();
}

// The inner join leaves out a maintenance without a row in tblwrt_sonst, although count() and
// entered() still include it.
std::vector<MaintenanceListEntry> MaintenanceStore::list(db::Transaction& transaction, int anlId) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT w.\"Wartungstermin\", w.\"Wartungsbeauftragter\", s.\"Bewertung\", "
                                  "w.\"WrtID\" FROM \"tblwrt\" w "
                                  "JOIN \"tblwrt_sonst\" s ON s.\"WrtID\" = w.\"WrtID\" "
                                  "WHERE w.\"AnlID\" = ? ORDER BY ") +
                       db::unindexed(QStringLiteral("w.\"WrtID\"")),
                   {anlId});
    std::vector<MaintenanceListEntry> entries;
    for (int row = 0; row < rows.rowCount(); ++row)
        entries.push_back({rows.field(row, 0).asText(), rows.field(row, 1).asText(),
                           ratingText(rows.field(row, 2).value()), rows.field(row, 3).asInt()});
    sortNewestFirst(entries);
    return entries;
}

// Returns the order of WrtID, not of date. MaintenanceCopy::latestOther depends on this to settle
// equal dates, and choices() builds its own order on top.
std::vector<MaintenanceChoice> MaintenanceStore::entered(db::Transaction& transaction, int anlId) {
    const db::Dataset rows = db::select(transaction,
                                        QStringLiteral("SELECT \"WrtID\", \"AnlID\", \"Wartungstermin\" "
                                                       "FROM \"tblwrt\" WHERE \"AnlID\" = ? ORDER BY ") +
                                            db::unindexed(QStringLiteral("\"WrtID\"")),
                                        {anlId});
    std::vector<MaintenanceChoice> maintenances;
    for (int row = 0; row < rows.rowCount(); ++row)
        maintenances.push_back(
            {rows.field(row, 0).asInt(), rows.field(row, 1).asInt(), rows.field(row, 2).asText()});
    return maintenances;
}

std::vector<MaintenanceChoice> MaintenanceStore::choices(db::Transaction& transaction, int anlId) {
    std::vector<MaintenanceChoice> choices = entered(transaction, anlId);
    sortNewestFirst(choices);
    return choices;
}

std::optional<MaintenanceOwner> MaintenanceStore::owner(db::Transaction& transaction, int wrtId) {
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"AnlID\", \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?"),
        {wrtId});
    if (rows.isEmpty())
        return std::nullopt;
    // The customer may be missing, so it stays an empty optional and does not become an id of 0.
    const std::optional<qint64> kundenId = rows.field(0, 1).integer();
    return MaintenanceOwner{rows.field(0, 0).asInt(),
                            kundenId ? std::optional<int>(static_cast<int>(*kundenId)) : std::nullopt};
}

// The texts come unchecked and in no set order. LatestMaintenanceDate can take them like that, as
// it compares them all and throws on one that is no date.
QStringList MaintenanceStore::dates(db::Transaction& transaction, int anlId) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"Wartungstermin\" FROM \"tblwrt\" WHERE \"AnlID\" = ?"), {anlId});
    QStringList dates;
    for (int row = 0; row < rows.rowCount(); ++row)
        dates << rows.field(row, 0).asText();
    return dates;
}

// COUNT(*) returns one row even for a plant without maintenances, so field(0, 0) can be read
// without an emptiness check.
int MaintenanceStore::count(db::Transaction& transaction, int anlId) {
    return db::select(transaction, QStringLiteral("SELECT COUNT(*) FROM \"tblwrt\" WHERE \"AnlID\" = ?"),
                      {anlId})
        .field(0, 0)
        .asInt();
}

// A missing row and a NULL rating both give nothing, so a caller can tell "not rated" from rating
// 0.
std::optional<int> MaintenanceStore::rating(db::Transaction& transaction, int wrtId) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"Bewertung\" FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?"), {wrtId});
    if (rows.isEmpty() || rows.field(0, 0).isNull())
        return std::nullopt;
    return rows.field(0, 0).asInt();
}

// Writes 24 rows: one in tblwrt, 4 stages, 3 treatments, 12 chambers and one in each of four
// further tables. MaintenanceCopy and rating() later rely on these detail rows being there.
int MaintenanceStore::create(db::Transaction& transaction, const NewMaintenance& maintenance) {
    // Called only for its exception: an invalid date must stop the method before the first insert.
    maintenanceDate(maintenance.date);
    // The database assigns the id and RETURNING hands it back in the same statement. The inserts
    // below need it, so this one has to come first.
    const int wrtId =
        db::select(transaction,
                   QStringLiteral("INSERT INTO \"tblwrt\" (\"AnlID\", \"KundenID\", \"Wartungstermin\", "
                                  "\"Wartungsbeauftragter\", \"ManuellAngelegt\") VALUES (?, ?, ?, ?, ?) "
                                  "RETURNING \"WrtID\""),
                   {maintenance.anlId, maintenance.kundenId, maintenance.date,
                    QStringLiteral("- keine Angabe -"), 1})
            .field(0, 0)
            .asInt();
    for (const char* table : {"tblwrt_sonst", "tblwrt_probe"})
        db::exec(transaction,
                 QStringLiteral("INSERT INTO %1 (\"WrtID\") VALUES (?)")
                     .arg(db::quoteIdentifier(QString::fromLatin1(table))),
                 {wrtId});
    // The counts 4, 3 and 12 must not exceed the sizes of the arrays passed with them, since
    // insertNumbered reads that many values without a check.
    insertNumbered(transaction, {"tblwrt_bio", "BioNummer", "Vorhanden"}, maintenance, wrtId,
                   maintenance.stagesPresent.data(), 4);
    insertNumbered(transaction, {"tblwrt_weitgb", "WeitgbNummer", "Vorhanden"}, maintenance, wrtId,
                   maintenance.treatmentsPresent.data(), 3);
    insertNumbered(transaction, {"tblwrt_vk", "VKNummer", "IstAktiv"}, maintenance, wrtId,
                   maintenance.chambersActive.data(), 12);
    db::exec(transaction, QStringLiteral("INSERT INTO \"tblwrt_anl_betreiber\" (\"WrtID\") VALUES (?)"),
             {wrtId});
    db::exec(
        transaction,
        QStringLiteral("INSERT INTO \"tblwrt_firmen\" (\"WrtID\", \"DefBundeslaenderID\") VALUES (?, ?)"),
        {wrtId, maintenance.stateId});
    return wrtId;
}

// remove() deletes from exactly these tables, so a new table with rows per WrtID must be added
// here or its rows stay behind. The list also names tblwrt_anl_vk_betreiber, which create() does
// not fill.
const std::vector<QString>& MaintenanceStore::tables() {
    static const std::vector<QString> names = {QStringLiteral("tblwrt"),
                                               QStringLiteral("tblwrt_sonst"),
                                               QStringLiteral("tblwrt_probe"),
                                               QStringLiteral("tblwrt_bio"),
                                               QStringLiteral("tblwrt_weitgb"),
                                               QStringLiteral("tblwrt_vk"),
                                               QStringLiteral("tblwrt_firmen"),
                                               QStringLiteral("tblwrt_anl_betreiber"),
                                               QStringLiteral("tblwrt_anl_vk_betreiber")};
    return names;
}

// Deletes in the order of tables(), with tblwrt first. A table without rows for this id is simply
// left unchanged, and so is everything if the id is unknown.
void MaintenanceStore::remove(db::Transaction& transaction, int wrtId) {
    for (const QString& table : tables())
        db::exec(transaction,
                 QStringLiteral("DELETE FROM %1 WHERE \"WrtID\" = ?").arg(db::quoteIdentifier(table)),
                 {wrtId});
}

} // namespace k4::store
