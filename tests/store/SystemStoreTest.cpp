/*
 * Checks SystemStore against a real test database: settings values, the import lock and the
 * counting of attachments. Each step runs through a fixture helper that opens a transaction, does
 * the work and commits, so a later check reads in a new transaction what an earlier one stored.
 * The fixture loads no demo data itself; the tests rely on rows the database already has.
 */
#include "store/SystemStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::store;

namespace {

class SystemStoreTest : public ::testing::Test {
protected:
    template <typename Work> auto inTransaction(Work work) {
        db::Transaction transaction(*admin);
        // A void result cannot be stored in a variable, so work without a result gets its own
        // branch. In the other one the result is kept first, so that the commit still happens
        // before returning.
        if constexpr (std::is_void_v<decltype(work(transaction))>) {
            work(transaction);
            transaction.commit();
        } else {
            auto result = work(transaction);
            transaction.commit();
            return result;
        }
    }

    // Must stay declared before admin, whose initializer uses it; destruction runs in reverse, so
    // the connection goes first.
    test::TestDatabase database;
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
};

TEST_F(SystemStoreTest, SettingsValuesAreReadAndChangedButNeverAdded) {
    auto value = [&](const char* section, const char* key) {
        return inTransaction([&](db::Transaction& t) { return SystemStore::iniValue(t, section, key); });
    };
    EXPECT_EQ(value("Settings", "SaveAlertLastSave"), "14.01.2008");
    EXPECT_EQ(value("Settings", "Missing"), std::nullopt);
    inTransaction([](db::Transaction& t) {
        EXPECT_EQ(SystemStore::setIniValue(t, "Settings", "SaveAlertLastSave", "17.12.2026"), 1);
        // Zero changed rows, and the later read still finding nothing, show that setting an
        // unknown key does not insert it.
        EXPECT_EQ(SystemStore::setIniValue(t, "Settings", "Missing", "1"), 0);
    });
    EXPECT_EQ(value("Settings", "SaveAlertLastSave"), "17.12.2026");
    EXPECT_EQ(value("Settings", "Missing"), std::nullopt);
}

TEST_F(SystemStoreTest, AValueByKeyAloneIsFoundAndChangedInEverySection) {
    ASSERT_TRUE(admin->execute("INSERT INTO \"tblsys_ini\" (\"Section\", \"SectionKey\", \"SectionValue\") "
                               "VALUES ('Other', 'SaveAlert', '1')"));
    inTransaction([](db::Transaction& t) {
        EXPECT_EQ(SystemStore::iniValueOfKey(t, "SaveAlert"), "1");
        // Two rows change: the one just inserted under Other and one already present under another
        // section.
        EXPECT_EQ(SystemStore::setIniValueOfKey(t, "SaveAlert", "0"), 2);
        EXPECT_EQ(SystemStore::iniValueOfKey(t, "Missing"), std::nullopt);
    });
    EXPECT_EQ(
        inTransaction([](db::Transaction& t) { return SystemStore::iniValue(t, "Other", "SaveAlert"); }),
        "0");
}

TEST_F(SystemStoreTest, TheImportLockIsSetClearedAndMissingWithoutItsRow) {
    const auto locked = [&] {
        return inTransaction([](db::Transaction& t) {
            const std::optional<ImportLockState> lock = SystemStore::importLock(t);
            // Keeps three outcomes apart: true, false, and empty when there is no lock row. An
            // empty optional does not equal false, so the comparisons below tell unlocked from
            // missing.
            return lock ? std::optional<bool>(lock->locked) : std::nullopt;
        });
    };
    EXPECT_EQ(locked(), false);
    inTransaction([](db::Transaction& t) { SystemStore::setImportLock(t, ImportLockHolder{}); });
    EXPECT_EQ(locked(), true);
    inTransaction([](db::Transaction& t) { SystemStore::clearImportLock(t); });
    EXPECT_EQ(locked(), false);
    ASSERT_TRUE(admin->execute("DELETE FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'"));
    EXPECT_EQ(locked(), std::nullopt);
}

TEST_F(SystemStoreTest, TheAttachmentsOfTheApplicationAndOfOthersAreCounted) {
    const auto counts = [&] {
        return inTransaction([](db::Transaction& t) {
            return std::pair(SystemStore::applicationAttachmentCount(t),
                             static_cast<int>(SystemStore::otherAttachments(t).size()));
        });
    };
    // Other connections may already be open, so the test compares against these starting counts
    // instead of fixed numbers.
    const auto [applicationBefore, othersBefore] = counts();
    db::Connection application;
    application.connect(database.applicationParams());
    const auto [applicationAfter, othersAfter] = counts();
    EXPECT_EQ(applicationAfter, applicationBefore + 1);
    EXPECT_EQ(othersAfter, othersBefore + 1);
    const std::vector<RemoteAttachment> remote =
        inTransaction([](db::Transaction& t) { return SystemStore::remoteAttachments(t); });
    // Both admin and application are still open here, hence at least two; further attachments are
    // tolerated.
    EXPECT_GE(remote.size(), 2u);
    for (const RemoteAttachment& attachment : remote)
        EXPECT_FALSE(attachment.address.isEmpty());
}

} // namespace
