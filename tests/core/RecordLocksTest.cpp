/*
 * Checks how sessions take, confirm and release the locks kept in a customer row and in the
 * settings row. The scripted services supply the address and user that form a session's holder
 * text, so one process can play several workstations by changing them between calls. The lock
 * functions act for the program, while a separate admin connection prepares the rows and reads
 * them back. A lock counts only as long as its row still names the holder, which is why a save
 * confirms it inside its own transaction.
 */
#include "core/RecordLocks.h"
#include "core/uMisc.h"

#include "platform/sys/Workstation.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::core;

using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

namespace {

const QString kFirst = "192.0.2.10";
const QString kSecond = "192.0.2.20";
constexpr int kCustomer = -1; // hand-made and imported plants

// The flags are kept as text, so a whole row can be compared and printed at once. A LockRow with
// four empty strings means that the customer has no row, which differs from a free row with its
// "-" and three zeros.
struct LockRow {
    QString holder;
    QString plant, maintenance, customer; // LockAn, LockWa, LockKu

    bool operator==(const LockRow&) const = default;
};

// GoogleTest uses this operator to print both rows in readable form when a comparison fails.
std::ostream& operator<<(std::ostream& out, const LockRow& row) {
    return out << row.holder.toStdString() << " An=" << row.plant.toStdString()
               << " Wa=" << row.maintenance.toStdString() << " Ku=" << row.customer.toStdString();
}

class RecordLocks : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        dbMain().connect(DatabaseConnectParams());
        // A holder of "-" with three zero flags is the free state, and the tests start from it.
        setRow(kCustomer, {"-", "0", "0", "0"});
    }
    void TearDown() override { dbMain().disconnect(); }

    // Takes the lock as the workstation with the given address.
    bool takeAs(const QString& address, LockKind kind, int kundenId = kCustomer) {
        // The address stays set after the call, so later direct calls of lock functions still act
        // as this workstation.
        services->address = address;
        return TakeCustomerLock(kundenId, kind);
    }
    void releaseAs(const QString& address, LockKind kind) {
        services->address = address;
        ReleaseCustomerLock(kCustomer, kind);
    }

    // This is an UPDATE, so it cannot create a row for a customer that does not exist.
    void setRow(int kundenId, const LockRow& row) {
        ASSERT_TRUE(admin->execute(
            "UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = ?, \"LockWa\" = ?, "
            "\"LockKu\" = ? WHERE \"KundenID\" = ?",
            {row.holder, row.plant.toInt(), row.maintenance.toInt(), row.customer.toInt(), kundenId}));
    }
    LockRow row(int kundenId = kCustomer) {
        // A new transaction for each read lets it see what the lock functions have committed in
        // the meantime.
        k4::db::Transaction transaction(*admin);
        const k4::db::Dataset data = k4::db::select(transaction,
                                                    "SELECT \"IPAdresse\", \"LockAn\", \"LockWa\", "
                                                    "\"LockKu\" FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                                                    {kundenId});
        if (data.isEmpty())
            return {};
        return {data.field(0, 0).asString(), data.field(0, 1).asString(), data.field(0, 2).asString(),
                data.field(0, 3).asString()};
    }
    QString settingsHolder() {
        return k4::test::valueOf(
            *admin, "SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'Einstellungen'");
    }

    TestDatabase database;
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    ScopedScriptedServices services;
};

} // namespace

TEST_F(RecordLocks, ASecondWorkstationCannotTakeAHeldRow) {
    EXPECT_TRUE(takeAs(kFirst, LockKind::Plant));
    EXPECT_EQ(row(), (LockRow{kFirst, "1", "0", "0"}));

    EXPECT_FALSE(takeAs(kSecond, LockKind::Plant));
    // The maintenance flag is still 0 here, but the holder decides: a row held by another
    // workstation is refused for both kinds.
    EXPECT_FALSE(takeAs(kSecond, LockKind::Maintenance));
    // A refused attempt leaves no trace in the row.
    EXPECT_EQ(row(), (LockRow{kFirst, "1", "0", "0"}));

    releaseAs(kFirst, LockKind::Plant);
    EXPECT_EQ(row(), (LockRow{"-", "0", "0", "0"}));
    EXPECT_TRUE(takeAs(kSecond, LockKind::Plant));
    EXPECT_EQ(row().holder, kSecond);
}

TEST_F(RecordLocks, PlantAndMaintenanceWindowOfOneWorkstationShareTheRow) {
    EXPECT_TRUE(takeAs(kFirst, LockKind::Plant));
    EXPECT_TRUE(takeAs(kFirst, LockKind::Maintenance));
    EXPECT_EQ(row(), (LockRow{kFirst, "1", "1", "0"}));

    releaseAs(kFirst, LockKind::Plant);
    // The holder stays while a flag is still set. Only the release of the last one puts "-" back.
    EXPECT_EQ(row(), (LockRow{kFirst, "0", "1", "0"}));
    EXPECT_FALSE(takeAs(kSecond, LockKind::Plant));

    releaseAs(kFirst, LockKind::Maintenance);
    EXPECT_EQ(row(), (LockRow{"-", "0", "0", "0"}));
}

TEST_F(RecordLocks, ACustomerWindowsFlagKeepsTheHolderOnRelease) {
    // The customer flag is written straight into the row. Taking the maintenance lock and
    // releasing it then changes only LockWa, from 0 to 1 and back, and the remaining LockKu = 1
    // keeps the holder in place.
    setRow(kCustomer, {kFirst, "0", "0", "1"});
    EXPECT_TRUE(takeAs(kFirst, LockKind::Maintenance));
    releaseAs(kFirst, LockKind::Maintenance);
    EXPECT_EQ(row(), (LockRow{kFirst, "0", "0", "1"}));
}

TEST_F(RecordLocks, ALeftBehindOwnLockIsTakenAgainAndClearFreesAnyLock) {
    setRow(kCustomer, {kFirst, "1", "1", "0"}); // after a crash
    // Flags left in the row do not stand in the way of the holder the row names.
    EXPECT_TRUE(takeAs(kFirst, LockKind::Plant));
    EXPECT_FALSE(takeAs(kSecond, LockKind::Plant));

    // The session still acts as the second workstation here: unlike a release, clearing does not
    // ask who holds the lock.
    ClearCustomerLock(kCustomer);
    EXPECT_EQ(row(), (LockRow{"-", "0", "0", "0"}));
    EXPECT_TRUE(takeAs(kSecond, LockKind::Plant));
}

TEST_F(RecordLocks, AMissingRowOrAMissingAddressOpensReadOnly) {
    EXPECT_FALSE(takeAs(kFirst, LockKind::Plant, 987654));
    // Without an address there is no holder to write, so the lock is refused and the row stays
    // free.
    EXPECT_FALSE(takeAs("", LockKind::Plant));
    EXPECT_EQ(row(), (LockRow{"-", "0", "0", "0"}));
}

TEST_F(RecordLocks, TheSettingsLockIsTakenAndReleasedTheSameWay) {
    services->address = kFirst;
    EXPECT_TRUE(TakeSettingsLock());
    EXPECT_TRUE(TakeSettingsLock()); // again by its holder
    EXPECT_EQ(settingsHolder(), kFirst);

    services->address = kSecond;
    EXPECT_FALSE(TakeSettingsLock());
    EXPECT_EQ(settingsHolder(), kFirst);

    ClearSettingsLock(); // the data-lock window
    EXPECT_EQ(settingsHolder(), "-");
    EXPECT_TRUE(TakeSettingsLock());
    EXPECT_EQ(settingsHolder(), kSecond);
}

// Two users of one terminal server share its address but never a lock.
TEST_F(RecordLocks, TwoSessionsOnOneAddressAreTwoHolders) {
    services->address = kFirst;
    services->user = "meier";
    EXPECT_TRUE(TakeCustomerLock(kCustomer, LockKind::Plant));
    EXPECT_TRUE(TakeSettingsLock());
    // The holder text is the address, a blank and the user name, so the same address with another
    // user is another holder.
    EXPECT_EQ(row(), (LockRow{"192.0.2.10 meier", "1", "0", "0"}));

    services->user = "schulz";
    EXPECT_FALSE(TakeCustomerLock(kCustomer, LockKind::Plant));
    EXPECT_FALSE(TakeCustomerLock(kCustomer, LockKind::Maintenance));
    EXPECT_FALSE(TakeSettingsLock());
    // Neither releases what the other holds.
    ReleaseCustomerLock(kCustomer, LockKind::Plant);
    ReleaseSettingsLock();
    EXPECT_EQ(row(), (LockRow{"192.0.2.10 meier", "1", "0", "0"}));
    EXPECT_EQ(settingsHolder(), "192.0.2.10 meier");

    services->user = "meier"; // the same user again, after a restart
    EXPECT_TRUE(TakeCustomerLock(kCustomer, LockKind::Plant));
    ReleaseCustomerLock(kCustomer, LockKind::Plant);
    ReleaseSettingsLock();
    EXPECT_EQ(row(), (LockRow{"-", "0", "0", "0"}));
    EXPECT_EQ(settingsHolder(), "-");
}

// The data-lock window clears a live lock and another workstation takes it:
// the first holder's save and release must leave the new holder's row alone.
TEST_F(RecordLocks, ASaveConfirmsTheLockOnlyWhileTheRowNamesItsHolder) {
    EXPECT_TRUE(takeAs(kFirst, LockKind::Plant));
    EXPECT_TRUE(TakeSettingsLock());
    {
        k4::db::Transaction save(dbMain());
        // Confirming inside the saving transaction ties the check to the save: nobody can take the
        // rows away between the two.
        EXPECT_TRUE(ConfirmCustomerLock(save, kCustomer, LockKind::Plant));
        EXPECT_TRUE(ConfirmSettingsLock(save));
        // The confirmed rows are held until the save ends: the clear fails.
        EXPECT_FALSE(admin->execute("UPDATE \"tblkunden\" SET \"IPAdresse\" = '-' WHERE \"KundenID\" = -1"));
        EXPECT_FALSE(admin->execute("UPDATE \"tblsys_status\" SET \"Wert_String\" = '-' "
                                    "WHERE \"Beschreibung\" = 'Einstellungen'"));
        // Ending the transaction gives the rows free again, so the clears further down can
        // succeed.
        save.commit();
    }
    {
        // The maintenance window of the same workstation holds no plant lock to confirm.
        k4::db::Transaction save(dbMain());
        // The row names this workstation, but its LockWa is 0. Confirming needs the flag of the
        // kind asked for as well as the holder.
        EXPECT_FALSE(ConfirmCustomerLock(save, kCustomer, LockKind::Maintenance));
    }

    ClearCustomerLock(kCustomer);
    ClearSettingsLock();
    EXPECT_TRUE(takeAs(kSecond, LockKind::Plant));
    // Acts as the second workstation, because takeAs() has just left that address set.
    EXPECT_TRUE(TakeSettingsLock());

    services->address = kFirst;
    {
        k4::db::Transaction save(dbMain());
        // LockAn is 1 again, but it was set by the second workstation, so the flag alone confirms
        // nothing.
        EXPECT_FALSE(ConfirmCustomerLock(save, kCustomer, LockKind::Plant));
        EXPECT_FALSE(ConfirmSettingsLock(save));
    }
    // Releasing a lock that now belongs to someone else must change nothing. Otherwise the late
    // release of the first workstation would free the row while the second is working on it.
    ReleaseCustomerLock(kCustomer, LockKind::Plant);
    ReleaseSettingsLock();
    EXPECT_EQ(row(), (LockRow{kSecond, "1", "0", "0"}));
    EXPECT_EQ(settingsHolder(), kSecond);

    // Without an address of its own a session confirms nothing.
    services->address = "";
    k4::db::Transaction save(dbMain());
    EXPECT_FALSE(ConfirmCustomerLock(save, kCustomer, LockKind::Plant));
    EXPECT_FALSE(ConfirmSettingsLock(save));
    EXPECT_FALSE(LockLostText().isEmpty());
}

// The server names each attachment by its address and the client's
// operating-system user; this session's own holder text is among them when
// it is built from the same two.
TEST_F(RecordLocks, TheOwnAttachmentIsAConnectedHolder) {
    k4::db::Transaction transaction(*admin);
    // CURRENT_CONNECTION picks out the admin connection's own row among all attachments of the
    // Firebird server.
    const k4::db::Dataset own = k4::db::select(
        transaction,
        "SELECT MON$REMOTE_OS_USER FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    transaction.commit();
    // Holder texts are built from the local user name but looked up among the names the server
    // reports, so both have to be spelled alike.
    EXPECT_EQ(own.field(0, 0).asString(), k4::sys::osUserName());

    services->address = "127.0.0.1"; // every test attachment comes from loopback
    services->user = k4::sys::osUserName();
    const auto connected = ConnectedLockHolders();
    // Has to be fatal, because the result is dereferenced below and may be empty.
    ASSERT_TRUE(connected);
    EXPECT_TRUE(connected->contains(OwnLockHolder())) << OwnLockHolder().toStdString();
    // An address from which nobody is connected must not be listed.
    EXPECT_FALSE(connected->contains(kFirst));
}
