/*
 * Reads and changes settings values and the import lock through the caller's transaction, and asks
 * Firebird's monitoring tables who is connected. The lock is a single row holding a flag and a
 * holder text; holderText() writes that text and holderOf() takes it apart, so the two must change
 * together. Setting and clearing come in two kinds: one overwrites whatever the row holds, the
 * other goes through changeLockOf() and takes effect only for the named holder. Nothing here
 * commits, so a change lasts only if the caller commits it.
 */
#include "SystemStore.h"

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace k4::store {

namespace {

const QString kImportLockRow = QStringLiteral("SynBlocking");
const QString kApplicationUser = QStringLiteral("APPLICATION");

// The holder as the lock row keeps it: "attachment|workstation|user", within the column's 255 characters.
QString holderText(const ImportLockHolder& holder) {
    // Cutting to 100 characters and swapping the separator one for one bounds the whole text: at
    // most 20 for the number, 2 separators and 200 for the names, 222 in all. A workstation "a|b"
    // becomes "a/b", so attachment 57 with user meier gives "57|a/b|meier" and still splits into
    // three parts.
    const auto part = [](const QString& text) {
        return text.left(100).replace(QLatin1Char('|'), QLatin1Char('/'));
    };
    return QString::number(holder.attachment) + QLatin1Char('|') + part(holder.workstation) +
           QLatin1Char('|') + part(holder.user);
}

// Text of any other shape, the empty text included, gives the default holder with attachment 0.
// Empty names survive, since split() keeps empty parts: "57||" is attachment 57 with no
// workstation and no user.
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

// Binds flag, holder text and row name in that order, and asks nothing about the present holder.
const QString kSetLock = QStringLiteral(
    "UPDATE \"tblsys_status\" SET \"Wert_Integer\" = ?, \"Wert_String\" = ? WHERE \"Beschreibung\" = ?");

// Changes the lock row only while `holder` holds it; true when it did.
bool changeLockOf(db::Transaction& transaction, const ImportLockHolder& holder, int locked,
                  const QString& newHolder) {
    // The check for the holder stands in the UPDATE itself, so no other connection can take the
    // lock between a look and the change.
    db::Query change(
        transaction,
        QStringLiteral("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = ?, \"Wert_String\" = ? "
                       "WHERE \"Beschreibung\" = ? AND \"Wert_Integer\" = 1 AND \"Wert_String\" = ?"));
    // The holder is matched by its whole text. One read back through holderOf() gives the same
    // text again, because cut and cleaned names pass holderText() unchanged. A stored text that is
    // not in three parts reads as attachment 0 and would be sought as "0||", which does not match
    // it.
    change.run({locked, newHolder, kImportLockRow, holderText(holder)});
    return change.rowsAffected() > 0;
}

// Folds "no row" and "row with NULL" into the same empty result, so callers cannot tell them
// apart.
std::optional<QString> firstText(const db::Dataset& rows) {
    return rows.isEmpty() ? std::nullopt : rows.field(0, 0).text();
}

} // namespace

std::optional<QString> SystemStore::iniValue(db::Transaction& transaction, const QString& section,
                                             const QString& key) {
    return firstText(db::select(transaction,
                                QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" "
                                               "WHERE \"Section\" = ? AND \"SectionKey\" = ?"),
                                {section, key}));
}

// The query has no ORDER BY: if several sections share the key, the server decides which row comes
// first.
std::optional<QString> SystemStore::iniValueOfKey(db::Transaction& transaction, const QString& key) {
    return firstText(db::select(
        transaction, QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?"),
        {key}));
}

int SystemStore::setIniValue(db::Transaction& transaction, const QString& section, const QString& key,
                             const QString& value) {
    // Parameters follow the placeholders, so the new value goes first, ahead of the section and
    // key that pick the row.
    return static_cast<int>(db::exec(transaction,
                                     QStringLiteral("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? "
                                                    "WHERE \"Section\" = ? AND \"SectionKey\" = ?"),
                                     {value, section, key}));
}

int SystemStore::setIniValueOfKey(db::Transaction& transaction, const QString& key, const QString& value) {
    return static_cast<int>(
        db::exec(transaction,
                 QStringLiteral("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? WHERE \"SectionKey\" = ?"),
                 {value, key}));
}

// Leaves out what is empty, comma included: a user alone gives "Benutzer meier", an unknown holder
// an empty text. The attachment number is not shown.
QString ImportLockHolder::describe() const {
    QStringList parts;
    if (!workstation.isEmpty())
        parts << QStringLiteral("Arbeitsplatz ") + workstation;
    if (!user.isEmpty())
        parts << QStringLiteral("Benutzer ") + user;
    return parts.join(QStringLiteral(", "));
}

std::optional<ImportLockState> SystemStore::importLock(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral(
            "SELECT \"Wert_Integer\", \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = ?"),
        {kImportLockRow});
    if (rows.isEmpty())
        return std::nullopt;
    // Only a stored 1 counts as locked. The holder is filled from the text whatever the flag says,
    // so look at locked first.
    return ImportLockState{rows.field(0, 0).asInteger() == 1, holderOf(rows.field(0, 1).asText())};
}

// Needs the lock row to be there, as an UPDATE adds none, and replaces any holder already entered.
void SystemStore::setImportLock(db::Transaction& transaction, const ImportLockHolder& holder) {
    db::exec(transaction, kSetLock, {1, holderText(holder), kImportLockRow});
}

void SystemStore::clearImportLock(db::Transaction& transaction) {
    db::exec(transaction, kSetLock, {0, QString(), kImportLockRow});
}

// The flag stays 1 while the holder text changes in the same statement, so the lock is at no
// moment free for others.
bool SystemStore::renewImportLock(db::Transaction& transaction, const ImportLockHolder& from,
                                  const ImportLockHolder& to) {
    return changeLockOf(transaction, from, 1, holderText(to));
}

bool SystemStore::clearImportLockOf(db::Transaction& transaction, const ImportLockHolder& holder) {
    return changeLockOf(transaction, holder, 0, QString());
}

// COUNT(*) returns one row even when nothing matches, so the field can be read without an
// isEmpty() check.
int SystemStore::applicationAttachmentCount(db::Transaction& transaction) {
    return static_cast<int>(
        db::select(
            transaction,
            QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$USER = ? AND MON$SYSTEM_FLAG = 0"),
            {kApplicationUser})
            .field(0, 0)
            .asInteger());
}

// COALESCE counts an attachment whose system flag is NULL as a user's. An address without a slash
// passes section() whole.
std::vector<OtherAttachment> SystemStore::otherAttachments(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral("SELECT TRIM(MON$USER), MON$REMOTE_ADDRESS, MON$TIMESTAMP FROM MON$ATTACHMENTS "
                       "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0 "
                       "ORDER BY MON$TIMESTAMP"));
    std::vector<OtherAttachment> attachments;
    attachments.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        attachments.push_back({rows.field(row, 0).asText(),
                               // "127.0.0.1/39864": the workstation's address and its port
                               rows.field(row, 1).asText().section(QLatin1Char('/'), 0, 0),
                               rows.field(row, 2).asDateTime()});
    return attachments;
}

// RDB$DATABASE holds exactly one row, which makes it the usual table for selecting a context
// variable such as CURRENT_CONNECTION.
qint64 SystemStore::currentAttachment(db::Transaction& transaction) {
    return db::select(transaction, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))
        .field(0, 0)
        .asInteger();
}

// Firebird fixes the monitoring tables' content at their first use in a transaction; to see
// whether an attachment has gone since, ask again in a new transaction.
bool SystemStore::attachmentExists(db::Transaction& transaction, qint64 attachment) {
    return db::select(transaction,
                      QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?"),
                      {attachment})
               .field(0, 0)
               .asInteger() > 0;
}

// Unlike otherAttachments(), this keeps the caller's own attachment if it came over the network,
// and leaves the address uncut.
std::vector<RemoteAttachment> SystemStore::remoteAttachments(db::Transaction& transaction) {
    const db::Dataset rows =
        db::select(transaction, QStringLiteral("SELECT MON$REMOTE_ADDRESS, MON$REMOTE_OS_USER "
                                               "FROM MON$ATTACHMENTS WHERE MON$REMOTE_ADDRESS IS NOT NULL"));
    std::vector<RemoteAttachment> attachments;
    attachments.reserve(static_cast<std::size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        attachments.push_back({rows.field(row, 0).asText(), rows.field(row, 1).asText()});
    return attachments;
}

} // namespace k4::store
