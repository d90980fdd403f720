#pragma once

// The record locks that keep two workstations from editing the same data: the
// customer row of "tblkunden" locks a customer's plants and maintenances, the
// row 'Einstellungen' of "tblsys_status" the database-wide settings. A lock
// row holds the address of the workstation that holds it, or "-" when free.

#include "platform/db/Connection.h"

#include <QString>

#include <vector>

// Which window holds a customer lock: the plant window (LockAn) or the
// maintenance window (LockWa).
enum class LockKind { Plant, Maintenance };

// Test and take: takes the customer row for this workstation when it is free
// or already this workstation's. true: the window is editable; false: it
// opens read-only (held by another workstation, row missing, or no address).
bool TakeCustomerLock(int kundenId, LockKind kind);
// Release by the window that took the lock: the row stays recorded for this
// workstation while another kind of window still holds it.
void ReleaseCustomerLock(int kundenId, LockKind kind);
// The data-lock window's clear: frees the row whoever holds it.
void ClearCustomerLock(int kundenId);
// Clears the customer row of a plant, which frees every plant of that customer.
void ClearPlantLock(int anlId);
// Clears every customer row; LockKu keeps its value.
void ClearAllCustomerLocks();

// A plant whose customer row holds a lock, as the data-lock window lists it.
struct LockedPlant {
    QString anlId, permitNumber, municipalityCode, town, street, houseNumber;
    QString holder, plantFlag, maintenanceFlag; // IPAdresse, LockAn, LockWa
};
// Every plant whose customer row holds an address other than "-" (an empty
// address is not listed), in no particular order.
std::vector<LockedPlant> LockedPlants();

// The settings lock, taken and released the same way (no flags).
bool TakeSettingsLock();
// Frees the settings lock; the data-lock window clears it this way too.
void ReleaseSettingsLock();
// The holder of the settings lock as stored, empty without the row.
QString SettingsLockHolder();
