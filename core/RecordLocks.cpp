/*
 * Takes, confirms, releases and clears the locks on customers, plants and settings, and reads who
 * holds them. Taking, releasing and clearing each run in a short transaction of their own on the
 * shared connection, where a database error is logged and not thrown. Confirming joins the
 * caller's transaction instead, so that the check belongs to the same unit of work as the caller's
 * writes. The reads let DbError through, except ConnectedLockHolders, which logs it and returns no
 * value.
 */
#include "RecordLocks.h"

#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/sys/Workstation.h"
#include "store/LockStore.h"
#include "store/SystemStore.h"

namespace k4::core {

using namespace k4;

namespace {

using store::LockStore;

// Runs `work` in a short transaction on the shared connection and commits
// it; false when the database refused (the failure is logged).
template <typename Work> bool onShared(Work work) {
    // Only DbError is handled here, and the transaction object is gone before the handler logs;
    // any other exception passes on to the caller.
    try {
        db::Transaction transaction(dbMain());
        work(transaction);
        transaction.commit();
        return true;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return false;
    }
}

// Runs `read` in a read-only transaction on the shared connection. Database
// errors throw DbError.
template <typename Read> auto readShared(Read read) {
    db::Transaction transaction(dbMain(), {.readOnly = true});
    // The result is a value of its own, so it can be returned after the transaction has ended.
    auto result = read(transaction);
    transaction.commit();
    return result;
}

// The server's remote address of an attachment without what it may add: a
// port after "/" and the prefix of an IPv4 address mapped into IPv6.
QString plainAddress(QString remote) {
    // The port is cut first, then the seven characters of the prefix: "::ffff:A/1234" becomes "A".
    // An address with neither stays as it is, apart from outer blanks.
    remote = remote.trimmed();
    if (const qsizetype slash = remote.indexOf(QLatin1Char('/')); slash >= 0)
        remote.truncate(slash);
    if (remote.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive))
        remote.remove(0, 7);
    return remote;
}

} // namespace

QString OwnLockHolder() {
    // ConnectedLockHolders builds its entries with the same function, so both texts can be
    // compared as strings; a change of form on one side alone would break the match.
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

bool TakeCustomerLock(int kundenId, LockKind kind, const QString& own) {
    if (own.isEmpty())
        return false;
    bool taken = false;
    onShared([&](db::Transaction& t) { taken = LockStore::takeCustomerLock(t, kundenId, kind, own); });
    return taken;
}

bool ConfirmCustomerLock(db::Transaction& transaction, int kundenId, LockKind kind, const QString& own) {
    // An empty holder text gives false without a query. Nothing is committed or caught here: a
    // DbError reaches the caller, who also ends the transaction.
    return !own.isEmpty() && LockStore::confirmCustomerLock(transaction, kundenId, kind, own);
}

void ReleaseCustomerLock(int kundenId, LockKind kind, const QString& own) {
    if (own.isEmpty())
        return;
    // The result is dropped, so a release that the database refused shows only in the log.
    onShared([&](db::Transaction& t) { LockStore::releaseCustomerLock(t, kundenId, kind, own); });
}

std::optional<int> PlantLockCustomer(int anlId) {
    return readShared([&](db::Transaction& t) { return LockStore::plantCustomer(t, anlId); });
}

void ClearCustomerLock(int kundenId) {
    // No holder text is passed, unlike in ReleaseCustomerLock, so the call is not tied to the
    // caller's own lock.
    onShared([&](db::Transaction& t) { LockStore::clearCustomerLock(t, kundenId); });
}

bool TakeSettingsLock(const QString& own) {
    if (own.isEmpty())
        return false;
    bool taken = false;
    onShared([&](db::Transaction& t) { taken = LockStore::takeSettingsLock(t, own); });
    return taken;
}

bool ConfirmSettingsLock(db::Transaction& transaction, const QString& own) {
    return !own.isEmpty() && LockStore::confirmSettingsLock(transaction, own);
}

void ReleaseSettingsLock(const QString& own) {
    if (own.isEmpty())
        return;
    onShared([&](db::Transaction& t) { LockStore::releaseSettingsLock(t, own); });
}

void ClearSettingsLock() {
    onShared([](db::Transaction& t) { LockStore::clearSettingsLock(t); });
}

void ClearPlantLock(int anlId) {
    onShared([&](db::Transaction& t) { LockStore::clearPlantLock(t, anlId); });
}

void ClearAllCustomerLocks() {
    onShared([](db::Transaction& t) { LockStore::clearAllCustomerLocks(t); });
}

std::vector<LockedPlant> LockedPlants() {
    return readShared([](db::Transaction& t) { return LockStore::lockedPlants(t); });
}

std::optional<QSet<QString>> ConnectedLockHolders() {
    std::vector<store::RemoteAttachment> attachments;
    // The error is caught here to keep two cases apart: nullopt means the attachments could not be
    // read, an empty set that they were read and gave no holder. A caller must not take the first
    // for nobody being connected.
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
        const QString holder = sys::lockHolderText(plainAddress(attachment.address), attachment.osUser);
        // Several attachments of one user at one workstation become a single entry. Empty texts
        // are left out, so that an empty holder never counts as connected.
        if (!holder.isEmpty())
            holders.insert(holder);
    }
    return holders;
}

QString SettingsLockHolder() {
    return readShared([](db::Transaction& t) { return LockStore::settingsLockHolder(t); })
        .value_or(QString());
}

} // namespace k4::core
