/*
 * Implements locks as conditional UPDATEs on ordinary rows: a holder text in the row names the
 * owner, and the number of affected rows tells the caller whether it has the lock. The sequence is
 * take, confirm inside a transaction that relies on the lock, then release, with the same holder
 * text throughout. Those three test the holder in their WHERE clause and leave a row of another
 * holder alone, while the clear methods free a row without that test. A customer row also carries
 * one flag per window kind, so a holder can have both kinds at once.
 */
#include "LockStore.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

// Selects the settings row by its Beschreibung. Without that row the UPDATEs match nothing, so
// taking and confirming the lock give false.
const QString kSettingsRow = QStringLiteral("Einstellungen");

// A column name cannot be bound as a parameter, so it goes into the statement text. It comes from
// these two constants and not from input.
QString flagColumn(LockKind kind) {
    return kind == LockKind::Plant ? QStringLiteral("LockAn") : QStringLiteral("LockWa");
}

QString otherFlagColumn(LockKind kind) {
    return flagColumn(kind == LockKind::Plant ? LockKind::Maintenance : LockKind::Plant);
}

QString textOf(const db::Field& field) {
    return field.asText();
}

} // namespace

// The text is built on the first call and lives until the program ends, so the reference stays
// valid.
const QString& LockStore::freeHolder() {
    static const QString free = QStringLiteral("-");
    return free;
}

// The appended bar makes blanks at the end count: a stored "- " becomes "- |", which differs from
// "-|". A NULL holder stays NULL after the concatenation and matches neither text, so such a row
// cannot be taken. Only the flag of the given kind is set, so a holder that already has the plant
// lock can add the maintenance lock.
bool LockStore::takeCustomerLock(db::Transaction& transaction, int kundenId, LockKind kind,
                                 const QString& holder) {
    // The holder text is compared exactly: SQL would take "- " for "-", as it
    // ignores blanks at the end when it compares texts.
    return db::exec(transaction,
                    QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = :Own, %1 = 1 "
                                   "WHERE \"KundenID\" = :KundenID "
                                   "AND \"IPAdresse\" || '|' IN (:FreeExactly, :OwnExactly)")
                        .arg(db::quoteIdentifier(flagColumn(kind))),
                    db::Params::named({{QStringLiteral("Own"), holder},
                                       {QStringLiteral("KundenID"), kundenId},
                                       {QStringLiteral("FreeExactly"), freeHolder() + QLatin1Char('|')},
                                       {QStringLiteral("OwnExactly"), holder + QLatin1Char('|')}})) > 0;
}

// Both the holder and the flag must match. A row held for the plant window alone does not confirm
// a maintenance lock, and false also covers a lock that was cleared or taken over in the meantime.
bool LockStore::confirmCustomerLock(db::Transaction& transaction, int kundenId, LockKind kind,
                                    const QString& holder) {
    return db::exec(transaction,
                    QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = :Own "
                                   "WHERE \"KundenID\" = :KundenID AND \"IPAdresse\" = :Own AND %1 = 1")
                        .arg(db::quoteIdentifier(flagColumn(kind))),
                    db::Params::named(
                        {{QStringLiteral("Own"), holder}, {QStringLiteral("KundenID"), kundenId}})) > 0;
}

// The CASE looks at the customer flag and the other kind's flag, not at the one being cleared.
// With LockAn and LockWa at 1 and LockKu at 0, releasing Plant keeps the holder because LockWa is
// still 1. Releasing Maintenance then finds LockAn at 0 and writes "-".
void LockStore::releaseCustomerLock(db::Transaction& transaction, int kundenId, LockKind kind,
                                    const QString& holder) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblkunden\" SET %1 = 0, \"IPAdresse\" = CASE "
                            "WHEN \"LockKu\" = 1 OR %2 = 1 THEN \"IPAdresse\" ELSE :Free END "
                            "WHERE \"KundenID\" = :KundenID AND \"IPAdresse\" = :Own")
                 .arg(db::quoteIdentifier(flagColumn(kind)), db::quoteIdentifier(otherFlagColumn(kind))),
             db::Params::named({{QStringLiteral("Free"), freeHolder()},
                                {QStringLiteral("KundenID"), kundenId},
                                {QStringLiteral("Own"), holder}}));
}

// LockKu is left as it is, although the holder text is overwritten.
void LockStore::clearCustomerLock(db::Transaction& transaction, int kundenId) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                            "WHERE \"KundenID\" = ?"),
             {freeHolder(), kundenId});
}

// The lock belongs to the customer, so this frees all plants of that customer. For an unknown
// plant the subselect gives NULL, which equals no KundenID, and nothing changes.
void LockStore::clearPlantLock(db::Transaction& transaction, int anlId) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                            "WHERE \"KundenID\" = (SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?)"),
             {freeHolder(), anlId});
}

void LockStore::clearAllCustomerLocks(db::Transaction& transaction) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0"),
             {freeHolder()});
}

std::optional<int> LockStore::plantCustomer(db::Transaction& transaction, int anlId) {
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?"), {anlId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.field(0, 0).asInt();
}

// One locked customer row appears once for each of its plants. The outer joins keep plants without
// a permit or a first chamber, and a NULL holder fails both comparisons, so its plants are left
// out.
std::vector<LockedPlant> LockStore::lockedPlants(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral(
            "SELECT anl.\"AnlID\", erl.\"ErlaubnisNr\", vk.\"KennNrGemeinde\", anl.\"Ort\", "
            "anl.\"Strasse\", anl.\"HausNr\", kunde.\"IPAdresse\", kunde.\"LockAn\", kunde.\"LockWa\" "
            "FROM \"tblanl\" anl "
            "JOIN \"tblkunden\" kunde ON kunde.\"KundenID\" = anl.\"KundenID\" "
            "LEFT JOIN \"tblanl_erlaubnis\" erl ON erl.\"AnlID\" = anl.\"AnlID\" "
            "LEFT JOIN \"tblanl_vk\" vk ON vk.\"AnlID\" = anl.\"AnlID\" AND vk.\"VKNummer\" = 1 "
            "WHERE kunde.\"IPAdresse\" <> '' AND kunde.\"IPAdresse\" <> ?"),
        {freeHolder()});
    std::vector<LockedPlant> plants;
    plants.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        // The flags below are read as optional numbers, which keeps NULL apart from 0.
        const auto text = [&](int column) { return textOf(rows.field(row, column)); };
        plants.push_back({rows.field(row, 0).asInt(), text(1), text(2), text(3), text(4), text(5), text(6),
                          rows.field(row, 7).integer(), rows.field(row, 8).integer()});
    }
    return plants;
}

// Taking the lock again as the same holder succeeds, but takes are not counted: one release frees
// the row however often it was taken.
bool LockStore::takeSettingsLock(db::Transaction& transaction, const QString& holder) {
    return db::exec(transaction,
                    QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = :Own "
                                   "WHERE \"Beschreibung\" = :Row AND \"Wert_String\" IN (:Free, :Own)"),
                    db::Params::named({{QStringLiteral("Own"), holder},
                                       {QStringLiteral("Row"), kSettingsRow},
                                       {QStringLiteral("Free"), freeHolder()}})) > 0;
}

// As with the customer row, storing the same holder again is a real write that holds off other
// writers until the transaction ends.
bool LockStore::confirmSettingsLock(db::Transaction& transaction, const QString& holder) {
    return db::exec(transaction,
                    QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = :Own "
                                   "WHERE \"Beschreibung\" = :Row AND \"Wert_String\" = :Own"),
                    db::Params::named(
                        {{QStringLiteral("Own"), holder}, {QStringLiteral("Row"), kSettingsRow}})) > 0;
}

// The holder test makes a late release harmless: once another holder has the row, nothing matches.
void LockStore::releaseSettingsLock(db::Transaction& transaction, const QString& holder) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? "
                            "WHERE \"Beschreibung\" = ? AND \"Wert_String\" = ?"),
             {freeHolder(), kSettingsRow, holder});
}

void LockStore::clearSettingsLock(db::Transaction& transaction) {
    db::exec(transaction,
             QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? WHERE \"Beschreibung\" = ?"),
             {freeHolder(), kSettingsRow});
}

// A free row gives "-", not an empty optional, so callers compare the result with freeHolder() to
// see whether the lock is held.
std::optional<QString> LockStore::settingsLockHolder(db::Transaction& transaction) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?"),
                   {kSettingsRow});
    if (rows.isEmpty())
        return std::nullopt;
    return textOf(rows.field(0, 0));
}

} // namespace k4::store
