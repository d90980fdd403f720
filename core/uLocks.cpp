/*
 * Keeps locks as text and flags in ordinary database rows, so they are visible to every
 * workstation and outlast a connection. A customer row names its holder and flags the kinds of
 * window using it; the settings lock is a single status row with a holder only. The order is take,
 * confirm inside the transaction that saves, then release, with the same holder text throughout.
 * Those three act only on a row that is free or held by the caller, whereas the clearing functions
 * ignore the holder. The remaining queries list holders and the connected workstations they can be
 * compared with.
 */
#include "uLocks.h"

#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/sys/Workstation.h"
#include "store/SystemStore.h"

namespace k4::core {

using namespace k4;

namespace {

const QString kFree = QStringLiteral("-");
const QString kSettingsRow = QStringLiteral("Einstellungen");

// A column name cannot be bound as a parameter, so it is put into the SQL text; only these two
// fixed names can get there.
QString flagColumn(LockKind kind) {
    return kind == LockKind::Plant ? QStringLiteral("LockAn") : QStringLiteral("LockWa");
}

// Lets a release see whether the other kind of window still needs the row.
QString otherFlagColumn(LockKind kind) {
    return flagColumn(kind == LockKind::Plant ? LockKind::Maintenance : LockKind::Plant);
}

// Runs one conditional statement in a short transaction on the shared
// connection; the rows it changed, 0 when it failed.
qint64 changedRows(const QString& sql, const db::Params& params) {
    try {
        db::Transaction transaction(dbMain());
        const qint64 rows = db::exec(transaction, sql, params);
        transaction.commit();
        return rows;
    } catch (const db::DbError& error) {
        // The error goes no further than the log: to the functions that take a lock, a failed
        // statement looks the same as a lock held by someone else.
        db::logDbError(error);
        return 0;
    }
}

// The server's remote address of an attachment without what it may add: a
// port after "/" and the prefix of an IPv4 address mapped into IPv6.
QString plainAddress(QString remote) {
    // "::FFFF:a.b.c.d/50123" first loses "/50123", then the seven characters of the prefix, which
    // leaves "a.b.c.d".
    remote = remote.trimmed();
    if (const qsizetype slash = remote.indexOf(QLatin1Char('/')); slash >= 0)
        remote.truncate(slash);
    if (remote.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive))
        remote.remove(0, 7);
    return remote;
}

} // namespace

// ConnectedLockHolders builds its texts with the same helper, so the two can be compared directly.
// With an empty text, taking and confirming return false and releasing does nothing.
QString OwnLockHolder() {
    return sys::lockHolderText(sys::services().workstationAddress(), sys::services().userName());
}

QString LockLostTitle() {
    return QStringLiteral("Sperre verloren");
}

QString LockLostText() {
    return QStringLiteral("Die Sperre dieser Daten wurde Ihnen entzogen: Sie wurde in der Datensperrung "
                          "aufgehoben oder an einem anderen Arbeitsplatz übernommen. Es wurde nichts "
                          "gespeichert.");
}

// Test and write are one statement, so no other workstation can get in between. The own holder may
// take the row again: with LockAn already 1, taking the maintenance lock sets LockWa to 1 as well.
// A stored "- " becomes "- |", which differs from "-|", so it does not count as free. An unknown
// customer changes no row and gives false.
bool TakeCustomerLock(int kundenId, LockKind kind, const QString& own) {
    if (own.isEmpty())
        return false;
    // The holder text is compared exactly: SQL would take "- " for "-", as it
    // ignores blanks at the end when it compares texts.
    return changedRows(QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = :Own, \"%1\" = 1 "
                                      "WHERE \"KundenID\" = :KundenID "
                                      "AND \"IPAdresse\" || '|' IN (:FreeExactly, :OwnExactly)")
                           .arg(flagColumn(kind)),
                       db::Params::named({{QStringLiteral("Own"), own},
                                          {QStringLiteral("KundenID"), kundenId},
                                          {QStringLiteral("FreeExactly"), kFree + QLatin1Char('|')},
                                          {QStringLiteral("OwnExactly"), own + QLatin1Char('|')}})) > 0;
}

// Runs in the caller's transaction, so the check and the data saved with it stand or fall
// together. False means that the holder or the flag of this kind is gone and nothing may be saved.
// Unlike when taking the lock, a database error is not caught here.
bool ConfirmCustomerLock(db::Transaction& transaction, int kundenId, LockKind kind, const QString& own) {
    if (own.isEmpty())
        return false;
    // Writing the row to itself keeps it from any other writer until the
    // transaction ends.
    return db::exec(
               transaction,
               QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = :Own "
                              "WHERE \"KundenID\" = :KundenID AND \"IPAdresse\" = :Own AND \"%1\" = 1")
                   .arg(flagColumn(kind)),
               db::Params::named({{QStringLiteral("Own"), own}, {QStringLiteral("KundenID"), kundenId}})) > 0;
}

// With LockAn and LockWa both 1 and LockKu 0, releasing the plant lock clears LockAn and keeps the
// holder; releasing the maintenance lock then finds no other flag and writes "-". The CASE reads
// only columns this statement leaves unchanged, so the order of the assignments does not matter.
// If another workstation has taken over the row, the holder no longer matches and its lock stays.
void ReleaseCustomerLock(int kundenId, LockKind kind, const QString& own) {
    if (own.isEmpty())
        return;
    // While the customer window or the other kind of window still holds the
    // row, the holder stays recorded and only the own flag goes.
    dbMain().execute(QStringLiteral("UPDATE \"tblkunden\" SET \"%1\" = 0, \"IPAdresse\" = CASE "
                                    "WHEN \"LockKu\" = 1 OR \"%2\" = 1 THEN \"IPAdresse\" ELSE :Free END "
                                    "WHERE \"KundenID\" = :KundenID AND \"IPAdresse\" = :Own")
                         .arg(flagColumn(kind), otherFlagColumn(kind)),
                     db::Params::named({{QStringLiteral("Free"), kFree},
                                        {QStringLiteral("KundenID"), kundenId},
                                        {QStringLiteral("Own"), own}}));
}

// The lock sits on the customer's row, so all plants of one customer share it; this finds the
// customer to lock for a plant. No value means the plant does not exist.
std::optional<int> PlantLockCustomer(int anlId) {
    db::Transaction transaction(dbMain(), {.readOnly = true});
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?"), {anlId});
    transaction.commit();
    if (rows.isEmpty())
        return std::nullopt;
    return rows.field(0, 0).asInt();
}

// Frees the row whoever holds it. The former holder notices at the next ConfirmCustomerLock, which
// no longer finds its text.
void ClearCustomerLock(int kundenId) {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                       "WHERE \"KundenID\" = ?"),
        {kFree, kundenId});
}

// There is no flag here: the holder text alone is the lock, and taking it again with the same text
// succeeds. If the settings row is missing, nothing changes and the result is false.
bool TakeSettingsLock(const QString& own) {
    if (own.isEmpty())
        return false;
    return changedRows(QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = :Own "
                                      "WHERE \"Beschreibung\" = :Row AND \"Wert_String\" IN (:Free, :Own)"),
                       db::Params::named({{QStringLiteral("Own"), own},
                                          {QStringLiteral("Row"), kSettingsRow},
                                          {QStringLiteral("Free"), kFree}})) > 0;
}

// As with the customer lock, the row is written with its own value so that it stays reserved until
// the caller's transaction ends.
bool ConfirmSettingsLock(db::Transaction& transaction, const QString& own) {
    if (own.isEmpty())
        return false;
    return db::exec(
               transaction,
               QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = :Own "
                              "WHERE \"Beschreibung\" = :Row AND \"Wert_String\" = :Own"),
               db::Params::named({{QStringLiteral("Own"), own}, {QStringLiteral("Row"), kSettingsRow}})) > 0;
}

// The condition on the holder keeps a late release from freeing a lock that another workstation
// has taken since.
void ReleaseSettingsLock(const QString& own) {
    if (own.isEmpty())
        return;
    dbMain().execute(QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? "
                                    "WHERE \"Beschreibung\" = ? AND \"Wert_String\" = ?"),
                     {kFree, kSettingsRow, own});
}

void ClearSettingsLock() {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? WHERE \"Beschreibung\" = ?"),
        {kFree, kSettingsRow});
}

// Frees the whole customer, not just this plant: if the customer has three plants, all three are
// unlocked. For an unknown plant the subquery yields NULL, which matches no row.
void ClearPlantLock(int anlId) {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                       "WHERE \"KundenID\" = (SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?)"),
        {kFree, anlId});
}

void ClearAllCustomerLocks() {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0"),
        {kFree});
}

// A locked customer appears once for each of its plants. The outer joins keep plants without a
// permit or a tblanl_vk row; the test on VKNummer belongs in the join, since in the WHERE clause
// it would drop those plants.
std::vector<LockedPlant> LockedPlants() {
    db::Transaction transaction(dbMain(), {.readOnly = true});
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
        {kFree});
    transaction.commit();
    std::vector<LockedPlant> plants;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // The positions follow the SELECT list, so a column added or moved there has to be matched
        // in the row built below.
        const auto text = [&](int column) { return rows.field(row, column).asString(); };
        plants.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8)});
    }
    return plants;
}

// No value means the attachments could not be read, which is different from an empty set: a caller
// that mixed them up would take every holder for disconnected.
std::optional<QSet<QString>> ConnectedLockHolders() {
    std::vector<store::RemoteAttachment> attachments;
    try {
        db::Transaction transaction(dbMain(), {.readOnly = true});
        attachments = store::SystemStore::remoteAttachments(transaction);
        transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return std::nullopt;
    }
    QSet<QString> holders;
    for (const store::RemoteAttachment& attachment : attachments) {
        // Several attachments of one user at one workstation give the same text and end up as one
        // entry.
        const QString holder = sys::lockHolderText(plainAddress(attachment.address), attachment.osUser);
        if (!holder.isEmpty())
            holders.insert(holder);
    }
    return holders;
}

// Returns "-" while the lock is free and an empty text when the settings row does not exist.
QString SettingsLockHolder() {
    db::Transaction transaction(dbMain(), {.readOnly = true});
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?"),
                   {kSettingsRow});
    transaction.commit();
    return rows.isEmpty() ? QString() : rows.field(0, 0).asString();
}

} // namespace k4::core
