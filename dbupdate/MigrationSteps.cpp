/*
 * Builds the chain of version steps once as data and runs its actions against a database. An
 * action passes from RunMigrationPart to RunMigrationAction, which writes its log line, asks the
 * database whether the result is there already and otherwise hands it to the runner for its kind.
 * What the server refuses is logged, collected in the caller's list and skipped, while a script
 * file that cannot be read ends the part with StepError. MissingChainResults later uses the same
 * check to find results that are still absent, so both agree on what counts as done.
 */
#include "MigrationSteps.h"

#include "UpdateStore.h"

#include "platform/sys/ProgramFolder.h"
#include "platform/text/Codec.h"
#include "store/PageCache.h"
#include "store/PlantPartIndexes.h"
#include "store/ReadDates.h"

#include <QFile>
#include <QFileInfo>

namespace k4::dbupdate {

namespace {

// The lower water authorities of Thuringia that remain; 11157 takes the
// permits of every authority that goes.
constexpr int kThuringia = 16;
constexpr int kFallbackAuthority = 11157;
// The fallback id must stay first, because the permit update builds its list from the second entry
// on. Permits that already have 11157 therefore match that update too and get the same value
// again.
constexpr int kKeptAuthorities[] = {11157, 11158, 11159, 11163, 11164, 11165, 11166, 11168,
                                    11169, 11170, 11171, 11172, 11173, 11174, 11175, 11160,
                                    11161, 11162, 11167, 11176, 11179, 11177, 11178, 11180};
// The stored value of "no date".
const QString kNoDate = QStringLiteral("01.01.2000");

// Leaves createdIndex and renamedTo empty, so the action has no result to look up and runs each
// time its part runs, unless the caller fills those fields afterwards.
MigrationAction statement(const QString& sql, db::Params params = {}) {
    MigrationAction action;
    action.text = sql;
    action.params = std::move(params);
    return action;
}

MigrationAction logged(const QString& line, MigrationAction action) {
    action.logLine = line;
    return action;
}

// The name passed here must be the one the SQL creates. The check for a finished index looks up
// this name only, so with a different one the statement would be sent again on a resumed run and
// reported as missing afterwards.
MigrationAction createIndex(const QString& index, const QString& sql) {
    MigrationAction action = statement(sql);
    action.createdIndex = index;
    return action;
}

// The text is a path below the program folder and not SQL. A script has no result to look up, so
// its lines are all sent again when the part is repeated.
MigrationAction script(const QString& file) {
    MigrationAction action;
    action.kind = MigrationAction::Kind::ScriptFile;
    action.text = file;
    return action;
}

// "?, ?, ?" for the authorities from `first` on, with their ids as parameters.
QString authorityList(db::Params& params, std::size_t first) {
    QStringList marks;
    for (std::size_t i = first; i < std::size(kKeptAuthorities); ++i) {
        marks << QStringLiteral("?");
        // Marks and parameters grow together, one id for each "?". The caller has to add its other
        // parameters before or after this call, just as their marks stand around the list in the
        // SQL.
        params.add(kKeptAuthorities[i]);
    }
    return marks.join(QStringLiteral(", "));
}

MigrationAction deleteOtherAuthorities() {
    db::Params params;
    const QString kept = authorityList(params, 0);
    // Added after the list because its mark is the last one: 24 authority ids, then state 16.
    params.add(kThuringia);
    return statement(QStringLiteral("DELETE FROM \"tbldef_uwb\" WHERE NOT \"DefUWBID\" IN (%1) AND "
                                    "\"DefBundeslaenderID\" = ?")
                         .arg(kept),
                     params);
}

// A permit without an authority (-1 or NULL) keeps none.
MigrationAction movePermitsOfDeletedAuthorities() {
    // The parameters follow the marks: the new authority 11157, the state 16, the 23 kept ids from
    // 11158 on, and at the end the -1 that must not match.
    db::Params params{kFallbackAuthority, kThuringia};
    const QString kept = authorityList(params, 1);
    params.add(-1);
    // Only -1 needs a condition of its own. For NULL both comparisons with "DefUWBID" give
    // unknown, so SQL leaves such a row out of the update.
    return statement(
        QStringLiteral("UPDATE \"tblanl_erlaubnis\" SET \"DefUWBID\" = ? WHERE \"DefBundeslaenderID\" = ? "
                       "AND NOT \"DefUWBID\" IN (%1) AND \"DefUWBID\" <> ?")
            .arg(kept),
        params);
}

// A schema statement that creates an index counts as done when the index is there.
MigrationAction schemaAction(const store::SchemaStatement& schema) {
    return schema.createdIndex.isEmpty() ? statement(schema.sql)
                                         : createIndex(schema.createdIndex, schema.sql);
}

// The read dates of the search and the chart (store/ReadDates), filled from the
// rows there are, and the page cache.
std::vector<MigrationAction> readDates() {
    // Neither action carries SQL: the kind alone selects what runs, and DescribeAction supplies
    // the name for warnings.
    MigrationAction readDates;
    readDates.kind = MigrationAction::Kind::ReadDates;
    MigrationAction pageCache;
    pageCache.kind = MigrationAction::Kind::PageCache;
    return {readDates, pageCache};
}

// The indexes of the stages and chambers by number (store/PlantPartIndexes).
std::vector<MigrationAction> plantPartIndexes() {
    std::vector<MigrationAction> actions;
    for (const store::SchemaStatement& schema : store::PlantPartIndexStatements())
        actions.push_back(schemaAction(schema));
    return actions;
}

// The steps stand in version order, each starting at the version where the one before ends;
// ProgressMaximum relies on this when it counts from the first matching step to the end. The last
// step has four parts, each of the others one.
std::vector<MigrationStep> buildSteps() {
    MigrationAction rename = statement(QStringLiteral(
        "ALTER TABLE \"tblanl_vk\" ALTER \"WrtAnlVkBetreiberID\" TO \"WrtAnlVkBetreiberWrtVKID\""));
    // The table and column names repeat what the SQL says, because the check for a finished rename
    // and the warning text read these fields and not the statement.
    rename.table = QStringLiteral("tblanl_vk");
    rename.renamedFrom = QStringLiteral("WrtAnlVkBetreiberID");
    rename.renamedTo = QStringLiteral("WrtAnlVkBetreiberWrtVKID");

    // Order matters inside the step to 1.16: the first statement turns an empty "SollTermin" into
    // 01.01.2000, and the delete after it matches that date only, so swapping them would leave
    // those rows behind. In the step to 1.19 the permit update works from the list of kept ids and
    // not from "tbldef_uwb". The unique index on "tblwrt_probe" is refused when a "WrtID" occurs
    // twice, and the run then goes on without it.
    std::vector<MigrationStep> steps = {
        {"Klarion4 1.12",
         "Klarion4 1.13",
         "06.06.2009",
         {{{logged("    \"WrtAnlVkBetreiberID\" -> \"WrtAnlVkBetreiberWrtVKID\"...", rename)}}}},
        {"Klarion4 1.13",
         "Klarion4 1.14",
         "18.08.2009",
         {{{logged("    Setzen des Index \"tbldef_verbaende_I2A\"...",
                   createIndex("tbldef_verbaende_I2A", "CREATE INDEX \"tbldef_verbaende_I2A\" ON "
                                                       "\"tbldef_verbaende\" (\"DefBundeslaenderID\")"))}}}},
        {"Klarion4 1.14",
         "Klarion4 1.15",
         "25.09.2009",
         {{{logged("    Setzen zusätzlicher Indizes...",
                   createIndex("tblanl_bio_I2A",
                               "CREATE INDEX \"tblanl_bio_I2A\" ON \"tblanl_bio\" (\"AnlID\")")),
            createIndex("tblanl_vk_I2A", "CREATE INDEX \"tblanl_vk_I2A\" ON \"tblanl_vk\" (\"VKNummer\")"),
            createIndex("tblwrt_probe_I1A",
                        "CREATE UNIQUE INDEX \"tblwrt_probe_I1A\" ON \"tblwrt_probe\" (\"WrtID\")")}}}},
        {"Klarion4 1.15",
         "Klarion4 1.16",
         "11.11.2009",
         {{{logged("    Setzen von \"SollTermin\" in \"tblanl_vk_faekal\"...",
                   statement("UPDATE \"tblanl_vk_faekal\" SET \"SollTermin\"=? WHERE \"SollTermin\"=?;",
                             {kNoDate, QStringLiteral("")})),
            logged("    Löschen obsoleter Einträge in \"tblanl_vk_faekal\"...",
                   statement(
                       "DELETE FROM \"tblanl_vk_faekal\" WHERE \"SollTermin\" = ? AND \"Abgefahren\" = 0 AND "
                       "\"Status\" = 0 AND \"AbfuhrBestellt\" = ? AND \"AbfuhrErfolgt\" = ? AND "
                       "\"GebuehrenbVersendet\" = ? AND \"GebuehrenbEingegangen\" = ?;",
                       {kNoDate, kNoDate, kNoDate, kNoDate, kNoDate}))}}}},
        {"Klarion4 1.16",
         "Klarion4 1.17",
         "03.02.2010",
         {{{logged("    Erweiterung aller Datensätze in \"tbldef_anl_typen\"...",
                   script("daten/scripts/update/defanltypen.txt"))}}}},
        {"Klarion4 1.17",
         "Klarion4 1.18",
         "25.02.2010",
         {{{logged("    Löschen aller nicht zugeordneten Einträge in \"tblwrt_anl_vk_betreiber\"...",
                   statement("DELETE FROM \"tblwrt_anl_vk_betreiber\" \"a\" WHERE NOT EXISTS (SELECT * FROM "
                             "\"tblwrt\" \"b\" WHERE \"a\".\"WrtID\" = \"b\".\"WrtID\");"))}}}},
        {"Klarion4 1.18",
         "Klarion4 1.19",
         "14.07.2010",
         {{{logged("    Aktualisieren der Gemeinden in Thüringen (\"tbldef_gemeinden\")...",
                   script("daten/scripts/insert/defgemeinden.txt")),
            statement("UPDATE \"tbldef_gemeinden\" SET \"Bezeichnung\" = ?, \"Schluessel\" = ? WHERE "
                      "\"DefGemeindenID\" = ?;",
                      {QStringLiteral("Hörselberg-Hainich"), QStringLiteral("63098"), 11650})}},
          {{logged("    Aktualisieren der Verbände in Thüringen (\"tbldef_verbaende\")...",
                   script("daten/scripts/insert/defverbaende.txt"))}},
          {{logged("    Aktualisieren der UWBs in Thüringen (\"tbldef_UWB\")...", deleteOtherAuthorities())}},
          {{logged("    Korrektur der UWB-Einträge (\"tblanl_erlaubnis\")...",
                   movePermitsOfDeletedAuthorities())}}}},
    };
    // With the last part: the progress bar and the log stay as they were.
    std::vector<MigrationAction>& last = steps.back().parts.back().actions;
    // These actions have no log line, and a part of their own would raise the progress maximum by
    // one. In the last step they are reached from whatever version the chain starts.
    for (auto&& actions : {readDates(), plantPartIndexes()})
        for (const MigrationAction& action : actions)
            last.push_back(action);
    return steps;
}

// Both kinds of refusal, of a statement and of the page cache, end here, so the log and the list
// name the same things.
void noteRefusal(const QString& what, const QString& serverMessage, const MigrationLog& log,
                 std::vector<RefusedStatement>& refused) {
    log(QStringLiteral("    Von der Datenbank abgelehnt und übersprungen: ") + what);
    log(QStringLiteral("      -> ") + serverMessage);
    refused.push_back({what, serverMessage});
}

// Asks the database itself and keeps no mark of its own, which lets a run that broke off be
// repeated. Plain statements and script files have nothing to look up and give false.
bool alreadyDone(const MigrationAction& action, db::Connection& connection) {
    if (action.kind == MigrationAction::Kind::PageCache)
        return !store::PageCacheTooSmall(connection);
    if (action.kind == MigrationAction::Kind::ReadDates)
        return store::ReadDatesComplete(connection);
    if (!action.createdIndex.isEmpty())
        return IndexExists(connection, action.createdIndex);
    // Both conditions are needed: with the old and the new column present, or with neither, the
    // rename does not count as done and is tried.
    if (!action.renamedTo.isEmpty())
        return !ColumnExists(connection, action.table, action.renamedFrom) &&
               ColumnExists(connection, action.table, action.renamedTo);
    return false;
}

// Runs one statement; a refusal is logged, noted and skipped.
void runRefusable(db::Connection& connection, const QString& what, const QString& sql,
                  const db::Params& params, const MigrationLog& log, std::vector<RefusedStatement>& refused) {
    // Only StatementRefused is caught, the form in which RunStatement passes on a DbError. Other
    // exceptions leave the part.
    try {
        RunStatement(connection, sql, params);
    } catch (const StatementRefused& refusal) {
        noteRefusal(what, refusal.serverMessage(), log, refused);
    }
}

// Gives the database its page cache; a refusal is logged, noted and skipped.
void ensurePageCache(db::Connection& connection, const QString& what, const MigrationLog& log,
                     std::vector<RefusedStatement>& refused) {
    // The catch takes DbError itself here, and simplified() brings the message onto one line as
    // RunStatement does for its statements.
    try {
        store::EnsurePageCache(connection);
    } catch (const db::DbError& error) {
        noteRefusal(what, error.message().simplified(), log, refused);
    }
}

// The read dates whole: every statement whose result is missing or that
// leaves none, then the refill; each refusal logged, noted and skipped.
void runReadDates(db::Connection& connection, const MigrationLog& log,
                  std::vector<RefusedStatement>& refused) {
    for (const store::SchemaStatement& schema : store::ReadDateSchemaStatements()) {
        // Checked right before each statement and not for all in advance, since the statements
        // depend on each other and those ahead have run by then.
        if (store::SchemaStatementDone(connection, schema))
            continue;
        // An added column is named by column and table; other statements go by their index name
        // or, without one, by their SQL.
        const QString what =
            schema.addedColumn.isEmpty()
                ? DescribeAction(schemaAction(schema))
                : QStringLiteral("Spalte \"%1\" in \"%2\"").arg(schema.addedColumn, schema.table);
        runRefusable(connection, what, schema.sql, {}, log, refused);
    }
    // The refill comes after the schema statements and runs even when the loop skipped all of
    // them.
    for (const QString& fill : store::ReadDateFillStatements())
        runRefusable(connection, fill, fill, {}, log, refused);
}

// Every line of the file is one statement, sent as it stands; blank lines are
// skipped. The files are in the program's 8-bit character set.
void runScriptFile(const QString& relativePath, db::Connection& connection, const MigrationLog& log,
                   std::vector<RefusedStatement>& refused) {
    QFile file(k4::sys::programPath(relativePath));
    if (!file.exists())
        throw StepError(QStringLiteral("Datei nicht gefunden"));
    if (!file.open(QIODevice::ReadOnly))
        throw StepError(QStringLiteral("Datei kann nicht gelesen werden: ") + relativePath);
    // The file is read whole before its first statement runs, so a read error leaves nothing of it
    // executed. The error has to be asked for afterwards, because readAll returns what it got so
    // far, and a shortened list would otherwise run as if complete.
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw StepError(QStringLiteral("Datei kann nicht gelesen werden: ") + relativePath);
    // Splitting at line feeds means that a statement must not span two lines. Files with CR LF
    // work as well: the carriage return left at the end goes with trimmed(), and RunStatement
    // takes off a closing semicolon.
    for (const QByteArray& line : content.split('\n')) {
        const QString statementText = k4::text::decode(k4::text::Charset::Win1252, line).trimmed();
        if (!statementText.isEmpty())
            runRefusable(connection, statementText, statementText, {}, log, refused);
    }
}

} // namespace

// Built at the first call and then kept unchanged until the program ends. MissingChainResults
// hands out pointers into this chain, which would dangle if it were built anew for each call.
const std::vector<MigrationStep>& MigrationSteps() {
    static const std::vector<MigrationStep> steps = buildSteps();
    return steps;
}

// From "Klarion4 1.17" two steps remain, with one and four parts: (1 + 1) + (4 + 1) = 7; from
// "Klarion4 1.12" it is 17. The version must match a step's start exactly, so "Klarion4 1.19"
// gives nothing.
std::optional<int> ProgressMaximum(const QString& storedVersion) {
    const auto& steps = MigrationSteps();
    for (std::size_t first = 0; first < steps.size(); ++first) {
        if (steps[first].from != storedVersion)
            continue;
        int counts = 0;
        for (std::size_t i = first; i < steps.size(); ++i)
            counts += static_cast<int>(steps[i].parts.size()) + 1;
        return counts;
    }
    return std::nullopt;
}

// The kinds without text are answered first, as the last line would return an empty name for them.
// For a script file the result is its path.
QString DescribeAction(const MigrationAction& action) {
    if (action.kind == MigrationAction::Kind::PageCache)
        return QStringLiteral("Seitenpuffer der Datenbank (%1 Seiten)").arg(store::kDatabasePageBuffers);
    if (action.kind == MigrationAction::Kind::ReadDates)
        return QStringLiteral("Gelesene Datumswerte der Wartungen und Abfuhren");
    if (!action.createdIndex.isEmpty())
        return QStringLiteral("Index \"%1\"").arg(action.createdIndex);
    if (!action.renamedTo.isEmpty())
        return QStringLiteral("Spalte \"%1\" in \"%2\" (bisher \"%3\")")
            .arg(action.renamedTo, action.table, action.renamedFrom);
    return action.text;
}

void RunMigrationAction(const MigrationAction& action, db::Connection& connection, const MigrationLog& log,
                        std::vector<RefusedStatement>& refused) {
    // Written before the check, so a resumed run shows the line even for an action it then skips.
    if (!action.logLine.isEmpty())
        log(action.logLine);
    if (action.kind == MigrationAction::Kind::ScriptFile)
        runScriptFile(action.text, connection, log, refused);
    else if (action.kind == MigrationAction::Kind::PageCache)
        ensurePageCache(connection, DescribeAction(action), log, refused);
    else if (action.kind == MigrationAction::Kind::ReadDates) {
        // Without this check the refill would run again on a database whose read dates are
        // complete.
        if (!alreadyDone(action, connection))
            runReadDates(connection, log, refused);
    } else if (!alreadyDone(action, connection))
        runRefusable(connection, DescribeAction(action), action.text, action.params, log, refused);
}

// The part is not one transaction: RunStatement commits each statement by itself, so when a script
// file ends the part with StepError, the statements before it stay in the database.
void RunMigrationPart(const MigrationPart& part, db::Connection& connection, const MigrationLog& log,
                      std::vector<RefusedStatement>& refused) {
    for (const MigrationAction& action : part.actions)
        RunMigrationAction(action, connection, log, refused);
}

// Checks the steps without regard to the stored version, so a database that has not reached the
// end of the chain also gets results of steps still ahead of it. The pointers refer to the shared
// chain and are not owned by the caller.
std::vector<const MigrationAction*> MissingChainResults(db::Connection& connection) {
    std::vector<const MigrationAction*> missing;
    for (const MigrationStep& step : MigrationSteps())
        for (const MigrationPart& part : step.parts)
            for (const MigrationAction& action : part.actions) {
                // Only actions with a result to look up can be reported. A refused update, delete
                // or script line leaves nothing to find here.
                const bool checked = !action.createdIndex.isEmpty() || !action.renamedTo.isEmpty() ||
                                     action.kind == MigrationAction::Kind::PageCache ||
                                     action.kind == MigrationAction::Kind::ReadDates;
                if (checked && !alreadyDone(action, connection))
                    missing.push_back(&action);
            }
    return missing;
}

} // namespace k4::dbupdate
