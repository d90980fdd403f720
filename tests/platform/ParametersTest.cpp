/*
 * Checks the two directions of parameter rewriting: parseParameters turns ':Name' into '?' and
 * lists the names, and withNamedParameters turns '?' into names supplied by a callback. Both have
 * to skip the same quoted and commented stretches of SQL.
 */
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
    // The names stand in the order of the question marks, one entry per place, so a name used
    // twice is listed twice. The doubled quote in 'it''s :no' does not end the literal.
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
    // Mixing both kinds in one statement is refused.
    EXPECT_THROW(parseParameters("SELECT ? FROM t WHERE a = :b"), UsageError);
}

// A block's ':Name' are its own variables, its parameters '?'; and the '?' of
// a statement become named ones only outside literals, identifiers and comments.
TEST(ParseParameters, BlocksKeepTheirVariablesAndPositionalParametersCanBeNamed) {
    const ParsedStatement block =
        parseParameters("  execute block (P1 INTEGER=?) AS BEGIN INSERT INTO t VALUES (:P1); END");
    EXPECT_TRUE(block.names.isEmpty());
    // Counts the '?' in the block's header; ':P1' in the body adds no name.
    EXPECT_EQ(block.positionalCount, 1);

    // The callback gets a position counted from zero, so 0 becomes P1. Skipped question marks use
    // up no number.
    const auto named = [](int n) { return QStringLiteral("P%1").arg(n + 1); };
    EXPECT_EQ(withNamedParameters("UPDATE t SET a='?',\"b?\"=? /* ? */ WHERE c=? -- ?\n AND d=?", named),
              "UPDATE t SET a='?',\"b?\"=:P1 /* ? */ WHERE c=:P2 -- ?\n AND d=:P3");
}
