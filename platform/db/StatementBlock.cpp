/*
 * Packs consecutive INSERT, UPDATE and DELETE statements into EXECUTE BLOCK texts, so that many
 * can run as one. planBlocks() feeds statements in order to a StatementBlock, whose add() renames
 * their parameters and refuses what would pass a limit; text() then assembles the pieces. The
 * steps keep the statements' order and cover each exactly once.
 */
#include "StatementBlock.h"

#include <QRegularExpression>

namespace k4::db {

namespace {

// Below the server's limits: 64 KB of statement text, 64 KB of input message
// and 256 table references (an UPDATE or DELETE takes two) in one statement.
constexpr qsizetype kMostTextBytes = 60000;
constexpr qsizetype kMostMessageBytes = 60000;
constexpr int kMostContexts = 200;

// More than the tables a statement names: every FROM, JOIN, INTO, UPDATE and
// DELETE counts one more besides the statement's own.
int contextEstimate(const QString& sql) {
    // Words inside literals or comments match too, which can only raise the estimate. "DELETE FROM
    // T" gives 3: one to start with and one for each keyword.
    static const QRegularExpression tableWords(QStringLiteral("\\b(FROM|JOIN|INTO|UPDATE|DELETE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    int count = 1;
    for (auto matches = tableWords.globalMatch(sql); matches.hasNext(); matches.next())
        ++count;
    return count;
}

qsizetype textBytes(const QString& text) {
    return text.toUtf8().size();
}

} // namespace

bool StatementBlock::add(const QString& sql, const StatementDescription& description) {
    if (!description.plainDml || !description.declarable)
        return false;
    // Numbering runs on across the block: after two declarations, the next statement's first '?'
    // becomes :P3, declared as "P3 type=?,".
    const int first = static_cast<int>(m_declarations.size());
    // The line break before the semicolon keeps a "--" comment at the end of the statement from
    // swallowing it.
    const QString named =
        withNamedParameters(sql, [first](int n) { return QStringLiteral("P%1").arg(first + n + 1); }) +
        QStringLiteral("\n;\n");
    std::vector<QString> declarations;
    qsizetype textGrowth = textBytes(named);
    qsizetype messageGrowth = 0;
    for (std::size_t i = 0; i < description.parameters.size(); ++i) {
        const ParameterDeclaration& parameter = description.parameters[i];
        declarations.push_back(
            QStringLiteral("P%1 %2=?,").arg(first + static_cast<int>(i) + 1).arg(parameter.type));
        textGrowth += textBytes(declarations.back());
        messageGrowth += parameter.messageBytes;
    }
    const int contexts = contextEstimate(sql);
    // Checked before any member changes, so a refused statement leaves the block as it was.
    if (m_textBytes + textGrowth > kMostTextBytes || m_messageBytes + messageGrowth > kMostMessageBytes ||
        m_contexts + contexts > kMostContexts)
        return false;
    m_statements.push_back(named);
    m_declarations.insert(m_declarations.end(), declarations.begin(), declarations.end());
    m_textBytes += textGrowth;
    m_messageBytes += messageGrowth;
    m_contexts += contexts;
    return true;
}

QString StatementBlock::text() const {
    QString text = QStringLiteral("EXECUTE BLOCK");
    if (!m_declarations.empty()) {
        text += QStringLiteral(" (");
        for (const QString& declaration : m_declarations)
            text += declaration;
        text.chop(1); // the last comma
        text += QLatin1Char(')');
    }
    text += QStringLiteral("\nAS BEGIN\n");
    for (const QString& statement : m_statements)
        text += statement;
    return text + QStringLiteral("END");
}

// With an INSERT, a SELECT and an INSERT, the steps are {0, 1, text}, {1, 1, empty} and {2, 1,
// text}; an empty text marks a statement left out of blocks.
std::vector<BlockStep> planBlocks(std::size_t count,
                                  const std::function<PlannedStatement(std::size_t)>& statementAt) {
    std::vector<BlockStep> steps;
    StatementBlock block;
    std::size_t blockFirst = 0;
    const auto closeBlock = [&](std::size_t end) {
        if (!block.isEmpty())
            steps.push_back({blockFirst, end - blockFirst, block.text()});
        block = {};
        blockFirst = end;
    };
    for (std::size_t i = 0; i < count; ++i) {
        const PlannedStatement statement = statementAt(i);
        const bool valuesFit = statement.description.parameters.size() == statement.valueCount;
        if (valuesFit && block.add(statement.sql, statement.description))
            continue;
        closeBlock(i);
        // The refusal may have come only from a full block, so the statement gets a second try in
        // an empty one.
        if (valuesFit && block.add(statement.sql, statement.description))
            continue;
        steps.push_back({i, 1, {}});
        blockFirst = i + 1;
    }
    closeBlock(count);
    return steps;
}

} // namespace k4::db
