#pragma once

// The record locks that keep two workstations from editing the same data: the
// customer row of "tblkunden" locks a customer's plants and maintenances, the
// row 'Einstellungen' of "tblsys_status" the database-wide settings. A lock
// row names the session that holds it (OwnLockHolder: the workstation's
// address, then its user), or holds "-" when free.
//
// A window that edits under a lock takes it before it loads, confirms it at
// the start of every save inside the save's own transaction, and releases it
// when it really closes, each time as the holder it took the lock as (the
// holder argument; by default this session's OwnLockHolder). A lock cleared by the data-lock window and taken
// by another workstation meanwhile is then never overwritten nor freed by the window that held it first.

#include "store/LockStore.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::core {

using k4::store::LockedPlant;
using k4::store::LockKind;

// The text this session writes into a lock row: its workstation's address and
// its user, at most 50 characters. Empty when the workstation has no address
// of its own, which takes no lock at all.
QString OwnLockHolder();

// The message of a save whose confirmation failed: the lock was taken away
// and nothing was saved.
QString LockLostTitle();
QString LockLostText();

// Test and take: takes the customer row for this session when it is free or
// already this session's, in one conditional statement (two sessions cannot
// both win). true: the window is editable; false: it opens read-only (held by
// another session, row missing, or no holder text of its own).
bool TakeCustomerLock(int kundenId, LockKind kind, const QString& holder = OwnLockHolder());
// The first statement of a save, inside the save's transaction: true while the
// row still names this session with the window's own flag set. The row then
// stays locked against other writers until the transaction ends. false: the
// caller rolls back and shows LockLostText. Database errors throw DbError
// (the row is being changed by another transaction: equally no save).
bool ConfirmCustomerLock(k4::db::Transaction& transaction, int kundenId, LockKind kind,
                         const QString& holder = OwnLockHolder());
// Release by the window that took the lock, only while the row still names
// this session: the row stays recorded for this session while another kind of
// window still holds it. A row that names another holder is left unchanged.
void ReleaseCustomerLock(int kundenId, LockKind kind, const QString& holder = OwnLockHolder());
// The customer row whose lock covers a plant, read before the plant is loaded
// so that the lock is held when its rows are read. None when the plant is
// gone. Database errors throw DbError.
std::optional<int> PlantLockCustomer(int anlId);
// The data-lock window's clear: frees the row whoever holds it.
void ClearCustomerLock(int kundenId);
// Clears the customer row of a plant, which frees every plant of that customer.
void ClearPlantLock(int anlId);
// Clears every customer row; LockKu keeps its value.
void ClearAllCustomerLocks();

// Every plant whose customer row holds an address other than "-" (an empty
// address is not listed), in no particular order.
std::vector<LockedPlant> LockedPlants();

// The holder texts of the sessions connected to the database now, built from
// each attachment's remote address and operating-system user as the server
// reports them. The application account sees its own attachments, the
// administrator all. A lock whose holder is not among them is left behind.
// None when the server does not tell (the failure is logged).
std::optional<QSet<QString>> ConnectedLockHolders();

// The settings lock, taken, confirmed and released the same way (no flags).
bool TakeSettingsLock(const QString& holder = OwnLockHolder());
bool ConfirmSettingsLock(k4::db::Transaction& transaction, const QString& holder = OwnLockHolder());
void ReleaseSettingsLock(const QString& holder = OwnLockHolder());
// The data-lock window's clear of the settings lock, whoever holds it.
void ClearSettingsLock();
// The holder of the settings lock as stored, empty without the row.
QString SettingsLockHolder();

} // namespace k4::core
