#include "LegacyDatabase.h"

#include "exchange/transfer/uDatabase.h"

#include "platform/db/Query.h"

#include <QFile>

namespace k4::legacyexport {

namespace {

// The record list: each maintenance once, only when its plant exists, has
// chamber rows and as many chamber rows as the maintenance has chamber
// checklist rows.
const char* const kRecordList =
    "SELECT DISTINCT * FROM ( SELECT wrt.\"AnlagenID\", wrt.\"WartungenID\", "
    "(SELECT COUNT(\"VKID\") FROM \"tblanlagen_vk\" WHERE \"AnlagenID\"=wrt.\"AnlagenID\") AS \"VKCOUNT\", "
    "(SELECT COUNT(\"AnlagenVKID\") FROM \"tblwartungen_vk\" WHERE \"WartungenID\"=wrt.\"WartungenID\") AS "
    "\"VKCOUNT_WRT\" FROM \"tblwartungen\" wrt JOIN \"tblanlagen_vk\" vk ON "
    "wrt.\"AnlagenID\"=vk.\"AnlagenID\" "
    "WHERE wrt.\"AnlagenID\" IN (SELECT DISTINCT \"AnlagenID\" FROM \"tblanlagen\") ) "
    "WHERE \"VKCOUNT\" = \"VKCOUNT_WRT\" ORDER BY \"AnlagenID\" ASC, \"WartungenID\" ASC";

// The header page of a database file: the page type (1) in its first byte,
// the on-disk structure's version at byte 18 (little-endian, with the flag
// 0x8000 of the Firebird engines).
constexpr int kHeaderPageType = 1;
constexpr int kOdsOffset = 18;
constexpr int kCurrentOds = 12;

} // namespace

std::optional<QString> ReadDatabaseVersion(exchange::TDatabase& database) {
    database.OpenQuery(QStringLiteral("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?"),
                       {QStringLiteral("DatabaseVersion")});
    if (database.DataSet.eof())
        return std::nullopt;
    return database.DataSet.fields(0).asString();
}

std::vector<LegacyRecord> ReadRecordList(exchange::TDatabase& database) {
    database.OpenQuery(QString::fromLatin1(kRecordList));
    std::vector<LegacyRecord> records;
    const db::Dataset& rows = database.DataSet;
    for (int row = 0; row < rows.rowCount(); ++row)
        records.push_back({rows.field(row, QStringLiteral("AnlagenID")).asInt(),
                           rows.field(row, QStringLiteral("WartungenID")).asInt(),
                           rows.field(row, QStringLiteral("VKCOUNT")).asInt()});
    return records;
}

LegacyFileFormat FileFormatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LegacyFileFormat::NoDatabase;
    const QByteArray header = file.read(kOdsOffset + 2);
    if (header.size() < kOdsOffset + 2 || header.at(0) != kHeaderPageType)
        return LegacyFileFormat::NoDatabase;
    const int ods = (static_cast<unsigned char>(header.at(kOdsOffset)) |
                     static_cast<unsigned char>(header.at(kOdsOffset + 1)) << 8) &
                    0x7FFF;
    if (ods < kCurrentOds)
        return LegacyFileFormat::Older;
    return ods == kCurrentOds ? LegacyFileFormat::Current : LegacyFileFormat::Newer;
}

} // namespace k4::legacyexport
