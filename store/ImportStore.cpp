#include "ImportStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

namespace {

const QString kLockRow = QStringLiteral("SynBlocking");

const QString kReadLock = QStringLiteral(
    "SELECT \"Wert_Integer\", \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?");

const QString kSetLock = QStringLiteral(
    "UPDATE \"tblsys_status\" SET \"Wert_Integer\" = ?, \"Wert_String\" = ? WHERE \"Beschreibung\" = ?");

const QString kClearLockOf =
    QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 0, \"Wert_String\" = '' "
                   "WHERE \"Beschreibung\" = ? AND \"Wert_Integer\" = 1 AND \"Wert_String\" = ?");

// The holder as the lock row keeps it: "attachment|workstation|user", within the column's 255 characters.
QString holderText(const ImportLockHolder& holder) {
    const auto part = [](const QString& text) {
        return text.left(100).replace(QLatin1Char('|'), QLatin1Char('/'));
    };
    return QString::number(holder.attachment) + QLatin1Char('|') + part(holder.workstation) +
           QLatin1Char('|') + part(holder.user);
}

ImportLockHolder holderOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('|'));
    ImportLockHolder holder;
    if (parts.size() != 3)
        return holder;
    holder.attachment = parts[0].toLongLong();
    holder.workstation = parts[1];
    holder.user = parts[2];
    return holder;
}

const QString kReplaceCode =
    QStringLiteral("UPDATE \"tblanl_vk\" anl_vk SET anl_vk.\"DefVerbaendeID\" = ? "
                   "WHERE anl_vk.\"DefVerbaendeID\" = ? AND anl_vk.\"DefVerbaendeID\" NOT IN ("
                   "SELECT def_verbaende.\"DefVerbaendeID\" FROM \"tbldef_verbaende\" def_verbaende "
                   "JOIN \"tblanl_erlaubnis\" anl_erlaubnis "
                   "ON anl_erlaubnis.\"DefBundeslaenderID\" = def_verbaende.\"DefBundeslaenderID\" "
                   "WHERE anl_erlaubnis.\"AnlID\" = anl_vk.\"AnlID\")");

} // namespace

QString ImportLockHolder::describe() const {
    QStringList parts;
    if (!workstation.isEmpty())
        parts << QStringLiteral("Arbeitsplatz ") + workstation;
    if (!user.isEmpty())
        parts << QStringLiteral("Benutzer ") + user;
    return parts.join(QStringLiteral(", "));
}

std::optional<ImportLockState> ReadImportLock(db::Transaction& transaction) {
    const db::Dataset row = db::select(transaction, kReadLock, {kLockRow});
    if (row.isEmpty())
        return std::nullopt;
    return ImportLockState{row.field(0, 0).asInteger() == 1, holderOf(row.field(0, 1).asString())};
}

qint64 CurrentAttachment(db::Transaction& transaction) {
    return db::select(transaction, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
        .field(0, 0)
        .asInteger();
}

bool AttachmentExists(db::Transaction& transaction, qint64 attachment) {
    return db::select(transaction,
                      QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"),
                      {attachment})
               .field(0, 0)
               .asInteger() > 0;
}

void SetImportLock(db::Transaction& transaction, const ImportLockHolder& holder) {
    db::exec(transaction, kSetLock, {1, holderText(holder), kLockRow});
}

void ClearImportLock(db::Transaction& transaction) {
    db::exec(transaction, kSetLock, {0, QString(), kLockRow});
}

bool RenewImportLock(db::Transaction& transaction, const ImportLockHolder& from, const ImportLockHolder& to) {
    db::Query renew(
        transaction,
        QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_String\" = ? WHERE \"Beschreibung\" = ? "
                       "AND \"Wert_Integer\" = 1 AND \"Wert_String\" = ?"));
    renew.run({holderText(to), kLockRow, holderText(from)});
    return renew.rowsAffected() > 0;
}

bool ClearImportLockOf(db::Transaction& transaction, const ImportLockHolder& holder) {
    db::Query clear(transaction, kClearLockOf);
    clear.run({kLockRow, holderText(holder)});
    return clear.rowsAffected() > 0;
}

int ReplaceOldAssociationCodes(db::Transaction& transaction, const std::map<int, int>& codeMap) {
    db::Query replace(transaction, kReplaceCode);
    int changed = 0;
    for (const auto& [code, id] : codeMap) {
        replace.run({id, code});
        changed += static_cast<int>(replace.rowsAffected());
    }
    return changed;
}

} // namespace k4::store
