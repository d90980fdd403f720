#include "uLocks.h"

#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"

using namespace k4;

namespace {

const QString kFree = QStringLiteral("-");

QString flagColumn(LockKind kind) {
    return kind == LockKind::Plant ? QStringLiteral("LockAn") : QStringLiteral("LockWa");
}

// The flags of the windows other than the given kind.
QStringList otherFlagColumns(LockKind kind) {
    return {QStringLiteral("LockKu"),
            flagColumn(kind == LockKind::Plant ? LockKind::Maintenance : LockKind::Plant)};
}

// Runs one conditional statement in a short transaction on the shared
// connection; the rows it changed, 0 when it failed.
qint64 changedRows(const QString& sql, const db::Params& params) {
    try {
        db::Transaction transaction(dbMain());
        const qint64 rows = db::exec(transaction, sql, params);
        transaction.commit();
        return rows;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return 0;
    }
}

} // namespace

bool TakeCustomerLock(int kundenId, LockKind kind) {
    const QString own = sys::services().workstationAddress();
    if (own.isEmpty())
        return false;
    // One statement tests and takes, so two workstations cannot both win.
    return changedRows(QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = :Own, \"%1\" = 1 "
                                      "WHERE \"KundenID\" = :KundenID AND \"IPAdresse\" IN (:Free, :Own)")
                           .arg(flagColumn(kind)),
                       db::Params::named({{QStringLiteral("Own"), own},
                                          {QStringLiteral("KundenID"), kundenId},
                                          {QStringLiteral("Free"), kFree}})) > 0;
}

void ReleaseCustomerLock(int kundenId, LockKind kind) {
    const QStringList others = otherFlagColumns(kind);
    bool otherWindowHolds = false;
    try {
        db::Transaction transaction(dbMain());
        const db::Dataset row =
            db::select(transaction,
                       QStringLiteral("SELECT \"%1\", \"%2\" FROM \"tblkunden\" WHERE \"KundenID\" = ?")
                           .arg(others[0], others[1]),
                       {kundenId});
        transaction.commit();
        for (int column = 0; !row.isEmpty() && column < 2; ++column)
            otherWindowHolds = otherWindowHolds || row.field(0, column).asString() == QLatin1String("1");
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return;
    }
    const QString own = flagColumn(kind);
    if (otherWindowHolds) {
        dbMain().execute(
            QStringLiteral("UPDATE \"tblkunden\" SET \"%1\" = 0 WHERE \"KundenID\" = ?").arg(own),
            {kundenId});
    } else {
        dbMain().execute(
            QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"%1\" = 0 WHERE \"KundenID\" = ?")
                .arg(own),
            {kFree, kundenId});
    }
}

void ClearCustomerLock(int kundenId) {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                       "WHERE \"KundenID\" = ?"),
        {kFree, kundenId});
}

bool TakeSettingsLock() {
    const QString own = sys::services().workstationAddress();
    if (own.isEmpty())
        return false;
    return changedRows(QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = :Own "
                                      "WHERE \"Beschreibung\" = :Row AND \"Wert_String\" IN (:Free, :Own)"),
                       db::Params::named({{QStringLiteral("Own"), own},
                                          {QStringLiteral("Row"), QStringLiteral("Einstellungen")},
                                          {QStringLiteral("Free"), kFree}})) > 0;
}

void ReleaseSettingsLock() {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? WHERE \"Beschreibung\" = ?"),
        {kFree, QStringLiteral("Einstellungen")});
}

void ClearPlantLock(int anlId) {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0 "
                       "WHERE \"KundenID\" = (SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?)"),
        {kFree, anlId});
}

void ClearAllCustomerLocks() {
    dbMain().execute(
        QStringLiteral("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = 0, \"LockWa\" = 0"),
        {kFree});
}

std::vector<LockedPlant> LockedPlants() {
    db::Transaction transaction(dbMain(), {.readOnly = true});
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral(
            "SELECT anl.\"AnlID\", erl.\"ErlaubnisNr\", vk.\"KennNrGemeinde\", anl.\"Ort\", "
            "anl.\"Strasse\", anl.\"HausNr\", kunde.\"IPAdresse\", kunde.\"LockAn\", kunde.\"LockWa\" "
            "FROM \"tblanl\" anl "
            "JOIN \"tblkunden\" kunde ON kunde.\"KundenID\" = anl.\"KundenID\" "
            "LEFT JOIN \"tblanl_erlaubnis\" erl ON erl.\"AnlID\" = anl.\"AnlID\" "
            "LEFT JOIN \"tblanl_vk\" vk ON vk.\"AnlID\" = anl.\"AnlID\" AND vk.\"VKNummer\" = 1 "
            "WHERE kunde.\"IPAdresse\" <> '' AND kunde.\"IPAdresse\" <> ?"),
        {kFree});
    transaction.commit();
    std::vector<LockedPlant> plants;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const auto text = [&](int column) { return rows.field(row, column).asString(); };
        plants.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8)});
    }
    return plants;
}

QString SettingsLockHolder() {
    db::Transaction transaction(dbMain(), {.readOnly = true});
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?"),
                   {QStringLiteral("Einstellungen")});
    transaction.commit();
    return rows.isEmpty() ? QString() : rows.field(0, 0).asString();
}
