#include "platform/db/ClientLibrary.h"
#include "platform/db/Connection.h"

#include "support/TestDatabase.h"

#include <ibase.h>

#include <gtest/gtest.h>

using k4::db::Connection;

namespace {

const QString kStatement = QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 0 WHERE "
                                          "\"Beschreibung\" = 'SynBlocking'");

} // namespace

// On SIGINT or SIGTERM the client library asks for a shutdown of every
// attachment with the reason "signal" (what its own signal thread does): that
// is declined, the connections stay usable for the windows' closing work.
// The program's last step then disconnects every connection still attached.
TEST(ClientLibrary, DeclinesTheShutdownOnSignalsAndDisconnectsEverythingAtTheEnd) {
    k4::test::TestDatabase database;
    k4::db::ClientLibrary client;
    Connection shared;
    shared.connect(database.applicationParams());
    Connection own;
    own.connect(database.applicationParams());

    EXPECT_NE(fb_shutdown(0, fb_shutrsn_signal), 0);
    EXPECT_TRUE(shared.execute(kStatement));
    EXPECT_TRUE(own.execute(kStatement));

    client.shutDown();
    EXPECT_FALSE(shared.isConnected());
    EXPECT_FALSE(own.isConnected());
    client.shutDown(); // once only: nothing further happens
}
