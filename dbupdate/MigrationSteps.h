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
    enum class Kind { Statement, ScriptFile };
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

// Runs the part's statements and script files in order, each after its log
// line. Throws StepError when the server refuses a statement or a script file
// cannot be read ("Datei nicht gefunden" when it is missing).
void RunMigrationPart(const MigrationPart& part, k4::db::Connection& connection,
                      const std::function<void(const QString&)>& log);

} // namespace k4::dbupdate
