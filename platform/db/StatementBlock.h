#pragma once

#include "Query.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

namespace k4::db {

// Statements gathered into one EXECUTE BLOCK, so that they cost one round trip
// together: the '?' of each statement become the block's input parameters
// P1, P2, ..., declared as the server described them in the statement itself,
// so every value stays a parameter and is converted as it would be alone. The
// block stays within what the server takes: its text, its input message and
// the tables its statements name are bounded.
class StatementBlock {
public:
    // Adds a plain, declarable statement (Query::describe); false, and the
    // block unchanged, when the statement does not fit any more (or would not
    // fit even into an empty block) or cannot stand in a block.
    bool add(const QString& sql, const StatementDescription& description);

    bool isEmpty() const { return m_statements.empty(); }
    int statementCount() const { return static_cast<int>(m_statements.size()); }
    // The block's text; its parameters are the statements' values in order.
    QString text() const;

private:
    std::vector<QString> m_statements; // with their parameters named
    std::vector<QString> m_declarations;
    qsizetype m_textBytes = 0;
    qsizetype m_messageBytes = 0;
    int m_contexts = 0;
};

// Statements [first, first + count) of a list, as one block with its text, or
// (no block text) the one statement alone.
struct BlockStep {
    std::size_t first = 0;
    std::size_t count = 0;
    QString block;
};

// One statement of a list to be planned: its text, how the server describes
// it and the number of values it is given.
struct PlannedStatement {
    const QString& sql;
    const StatementDescription& description;
    std::size_t valueCount;
};

// How `count` statements run in few round trips, in their order: consecutive
// statements share a block while it takes them; a statement that cannot stand
// in a block, or is not given one value per parameter, runs alone in its place.
std::vector<BlockStep> planBlocks(std::size_t count,
                                  const std::function<PlannedStatement(std::size_t)>& statementAt);

} // namespace k4::db
