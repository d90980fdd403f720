#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace k4::db;

TEST(ParseParameters, RewritesNamesOutsideLiteralsIdentifiersAndComments) {
    struct Case {
        const char* sql;
        const char* expected;
        QStringList names;
    };
    const Case cases[] = {
        {"SELECT * FROM \"tblanl\" WHERE \"AnlID\" = :AnlID",
         "SELECT * FROM \"tblanl\" WHERE \"AnlID\" = ?",
         {"AnlID"}},
        {"UPDATE t SET a = :v, b = :v WHERE c = ':x' AND \"d:y\" = 1",
         "UPDATE t SET a = ?, b = ? WHERE c = ':x' AND \"d:y\" = 1",
         {"v", "v"}},
        {"SELECT 'it''s :no' FROM r -- :comment\nWHERE x = :yes /* :c */",
         "SELECT 'it''s :no' FROM r -- :comment\nWHERE x = ? /* :c */",
         {"yes"}},
        {"SELECT ? FROM RDB$DATABASE", "SELECT ? FROM RDB$DATABASE", {}},
    };
    for (const Case& c : cases) {
        const ParsedStatement parsed = parseParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.sql, QString::fromUtf8(c.expected));
        EXPECT_EQ(parsed.names, c.names) << c.sql;
    }
    EXPECT_THROW(parseParameters("SELECT ? FROM t WHERE a = :b"), UsageError);
}
