/*
 * Writes one save of a maintenance as parameterised UPDATEs. updateRow and updateChecklist only
 * add to m_queued, while updateMaintenance runs its UPDATE at once. send empties the queue, has
 * planned split it into steps, and passes each step to run, which sends either a block or a lone
 * statement. A step refers to updates by their position in the queue and not by their values, so a
 * kept plan fits any later queue with the same statement texts in the same order. Nothing is
 * committed here, and updates still queued when the object is destroyed are not sent.
 */
#include "MaintenanceWriteStore.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StatementBlock.h"
#include "platform/db/StatementCache.h"
#include "platform/db/Transaction.h"

#include <utility>

namespace k4::store {

namespace {

const QString kGone = QStringLiteral(
    "Die Wartung ist nicht mehr in der Datenbank vorhanden; sie wurde wohl an einem anderen Arbeitsplatz "
    "gelöscht.");

constexpr std::size_t kKeptPlans = 16;

} // namespace

MaintenanceGoneError::MaintenanceGoneError()
    : std::runtime_error(kGone.toStdString())
    , m_message(kGone) {
}

// The reference points into m_plans and holds until a later call clears the map; growth of an
// unordered_map leaves references to its elements valid.
const std::vector<MaintenanceWritePlans::Step>&
MaintenanceWritePlans::plan(const QStringList& statements, const std::function<std::vector<Step>()>& make) {
    // Only the texts form the key, not the values: two saves that set the same columns of the same
    // tables in the same order share a plan, whatever they store.
    QString key = statements.join(QLatin1Char('\n'));
    if (const auto found = m_plans.find(key); found != m_plans.end())
        return found->second;
    // Made before the map is cleared, so an exception from `make` leaves the kept plans as they
    // were.
    std::vector<Step> steps = make();
    if (m_plans.size() >= kKeptPlans)
        m_plans.clear();
    return m_plans.emplace(std::move(key), std::move(steps)).first->second;
}

MaintenanceWriteStore::MaintenanceWriteStore(db::Transaction& transaction, MaintenanceWritePlans* plans)
    : m_transaction(transaction)
    , m_plans(plans) {
}

MaintenanceWriteStore::~MaintenanceWriteStore() = default;

const QStringList& MaintenanceWriteStore::tables() {
    static const QStringList names =
        columnNames({"tblwrt", "tblwrt_bio", "tblwrt_weitgb", "tblwrt_sonst", "tblwrt_probe",
                     "tblwrt_anl_betreiber", "tblwrt_firmen", "tblwrt_vk"});
    return names;
}

QString MaintenanceWriteStore::keyColumn(const QString& table) {
    if (table == QLatin1String("tblwrt_vk"))
        return QStringLiteral("WrtVKID");
    if (table == QLatin1String("tblwrt_bio"))
        return QStringLiteral("WrtBioID");
    if (table == QLatin1String("tblwrt_weitgb"))
        return QStringLiteral("WrtWeitgbID");
    return QStringLiteral("WrtID");
}

// With columns A, B, C and values for A and C only, this queues SET "A" = ?, "C" = ? with the
// parameters A, C, key.
void MaintenanceWriteStore::updateRow(const QString& table, const QVariant& key, const QStringList& columns,
                                      const RowValues& values) {
    QString assignments;
    db::Params params;
    for (const QString& column : columns) {
        const auto found = values.constFind(column);
        // Only an absent column is skipped; one that is present with a null QVariant is still
        // assigned and sets NULL.
        if (found == values.constEnd())
            continue;
        if (!assignments.isEmpty())
            assignments += QStringLiteral(", ");
        assignments += db::quoteIdentifier(column) + QStringLiteral(" = ?");
        params.add(*found);
    }
    if (assignments.isEmpty())
        return;
    // The marks are positional and WHERE follows SET, so the key has to be the last parameter.
    params.add(key);
    m_queued.push_back(
        {QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
             .arg(db::quoteIdentifier(table), assignments, db::quoteIdentifier(keyColumn(table))),
         std::move(params)});
}

QStringList MaintenanceWriteStore::checklistColumns(const ChecklistFamilyRecord& family) {
    QStringList columns;
    for (const TChecklistItemRecord& item : family.Items)
        for (const TChecklistOptionRecord& option : item.Options)
            columns << item.columnName(option);
    return columns;
}

void MaintenanceWriteStore::updateChecklist(const ChecklistFamilyRecord& family, const QVariant& key,
                                            const RowValues& values) {
    const QStringList columns = checklistColumns(family);
    // All columns are checked before anything is queued, because updateRow would silently leave a
    // missing one out of the UPDATE.
    for (const QString& column : columns)
        if (!values.contains(column))
            throw db::UsageError("checklist values without the column " + column.toStdString());
    updateRow(family.TableName, key, columns, values);
}

void MaintenanceWriteStore::updateMaintenance(int wrtId, const QStringList& columns,
                                              const RowValues& values) {
    // updateRow can only append to m_queued, so the queue is set aside while it builds the header
    // UPDATE. With three updates waiting, `header` ends up with the one new update and m_queued
    // has its three back.
    std::vector<Update> queued = std::exchange(m_queued, {});
    updateRow(QStringLiteral("tblwrt"), wrtId, columns, values);
    std::vector<Update> header = std::exchange(m_queued, std::move(queued));
    // Without a column to set no statement runs, so in that case a missing maintenance is not
    // noticed here either.
    if (header.empty())
        return;
    db::Query& query = m_transaction.connection().statements().prepared(m_transaction, header.front().sql);
    query.run(header.front().params);
    if (query.rowsAffected() == 0)
        throw MaintenanceGoneError();
}

void MaintenanceWriteStore::send() {
    // The queue is emptied before the first statement runs; after an exception the updates are
    // gone from it and a new attempt has to queue them again.
    const std::vector<Update> queued = std::exchange(m_queued, {});
    if (queued.empty())
        return;
    if (!m_plans) {
        for (const MaintenanceWritePlans::Step& step : planned(queued))
            run(step, queued);
        return;
    }
    QStringList statements;
    for (const Update& update : queued)
        statements << update.sql;
    for (const MaintenanceWritePlans::Step& step : m_plans->plan(statements, [&] { return planned(queued); }))
        run(step, queued);
}

// Prepares and describes each statement, which a kept plan makes unnecessary. `descriptions` runs
// parallel to `queued`, so index i means the same update in both.
std::vector<MaintenanceWritePlans::Step> MaintenanceWriteStore::planned(const std::vector<Update>& queued) {
    db::StatementCache& statements = m_transaction.connection().statements();
    std::vector<db::StatementDescription> descriptions;
    descriptions.reserve(queued.size());
    for (const Update& update : queued)
        descriptions.push_back(statements.prepared(m_transaction, update.sql).describe());
    return db::planBlocks(queued.size(), [&](std::size_t i) {
        return db::PlannedStatement{queued[i].sql, descriptions[i],
                                    static_cast<std::size_t>(queued[i].params.positional().size())};
    });
}

void MaintenanceWriteStore::run(const MaintenanceWritePlans::Step& step, const std::vector<Update>& queued) {
    // A step without block text stands for the single update at step.first.
    if (step.block.isEmpty()) {
        runAlone(queued[step.first]);
        return;
    }
    // The block takes the parameters of its updates one after another in queue order: first = 2
    // and count = 3 gives those of queued[2], queued[3] and queued[4].
    db::Params params;
    for (std::size_t i = step.first; i < step.first + step.count; ++i)
        for (const QVariant& value : queued[i].params.positional())
            params.add(value);
    try {
        m_transaction.connection().statements().prepared(m_transaction, step.block).run(params);
    } catch (const db::DbError& error) {
        // On a lost connection the single statements could not run either, so the original error
        // goes to the caller.
        if (error.isConnectionLost())
            throw;
        // Nothing of the block stayed: the statements alone tell which one fails and why.
        for (std::size_t i = step.first; i < step.first + step.count; ++i)
            runAlone(queued[i]);
    }
}

void MaintenanceWriteStore::runAlone(const Update& update) {
    m_transaction.connection().statements().prepared(m_transaction, update.sql).run(update.params);
}

} // namespace k4::store
