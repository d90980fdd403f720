#pragma once

// The migration chain as data: seven steps from "Klarion4 1.12" to
// "Klarion4 1.19", each with its parts (a log line and the statements or
// script files it runs), and what runs one part.

#include "platform/db/Connection.h"
#include "platform/db/Params.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace k4::dbupdate {

struct MigrationAction {
    // PageCache: the database's page cache (store/PageCache), done once the
    // header asks for it or the server keeps a cache per attachment.
    // ReadDates: the read dates (store/ReadDates) as one whole, for their
    // statements depend on each other: each statement whose result is missing
    // (or that leaves none), then the refill; done once every result is there.
    enum class Kind { Statement, ScriptFile, PageCache, ReadDates };
    QString logLine; // written before the action; none when empty
    Kind kind = Kind::Statement;
    QString text; // the statement, or the script file's path below the program folder
    k4::db::Params params;
    // A statement that creates an index or renames a column counts as done when
    // its result exists already (a resumed run); empty for other statements.
    QString createdIndex;
    QString table, renamedFrom, renamedTo;
};

// One count of the progress bar.
struct MigrationPart {
    std::vector<MigrationAction> actions;
};

struct MigrationStep {
    QString from, to, date;
    std::vector<MigrationPart> parts; // each part counts 1 on the progress bar
};

// The version the chain brings a database to, and its date.
inline constexpr const char* kUpdateTargetVersion = "Klarion4 1.19";

const std::vector<MigrationStep>& MigrationSteps();

// The progress bar's maximum for a run that starts at this version: the parts
// of every step from there on, plus one count per step; nothing for a version
// that no step starts from.
std::optional<int> ProgressMaximum(const QString& storedVersion);

// A statement of the chain that the server refused; the run went on without it.
struct RefusedStatement {
    QString what;          // the index or column it makes, else the statement itself
    QString serverMessage; // the server's own words
};

using MigrationLog = std::function<void(const QString&)>;

// Runs the part's statements and script files in order, each after its log
// line. A statement the server refuses is logged with the server's message,
// added to `refused` and skipped, and the part goes on. Throws StepError when a
// script file cannot be read ("Datei nicht gefunden" when it is missing).
void RunMigrationPart(const MigrationPart& part, k4::db::Connection& connection, const MigrationLog& log,
                      std::vector<RefusedStatement>& refused);

// The statements of the chain whose result a database lacks although its
// version is past their step: an index or a renamed column that a refused
// statement left out, or the page cache. A rerun repeats them.
std::vector<const MigrationAction*> MissingChainResults(k4::db::Connection& connection);

// Runs one statement of the chain as RunMigrationPart does.
void RunMigrationAction(const MigrationAction& action, k4::db::Connection& connection,
                        const MigrationLog& log, std::vector<RefusedStatement>& refused);

// What a statement of the chain makes, as the warnings name it: the index,
// the renamed column or the page cache, else the statement itself.
QString DescribeAction(const MigrationAction& action);

} // namespace k4::dbupdate
