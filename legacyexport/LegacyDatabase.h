#pragma once

// What the legacy export reads of a second-generation database besides the
// record trees: its version and the list of maintenances to export, and
// whether a file has an on-disk format the embedded engine can open.

#include <QString>

#include <optional>
#include <vector>

namespace k4::exchange {
class TDatabase;
}

namespace k4::legacyexport {

// The version a database must carry to be exported.
inline constexpr const char* kExportableVersion = "Klarion 1.26";

// The stored version ("SectionValue" of the key 'DatabaseVersion' in
// "tblsys_ini"), or none without such a row. Database errors reach the caller.
std::optional<QString> ReadDatabaseVersion(exchange::TDatabase& database);

// One maintenance to export.
struct LegacyRecord {
    int AnlagenID = 0;
    int WartungenID = 0;
    int VKCOUNT = 0; // the plant's number of chamber rows
};

// Every maintenance of an existing plant with at least one chamber row whose
// number of chamber checklist rows equals the plant's number of chamber rows,
// once, ordered by plant and maintenance. Read in the wrapper's transaction;
// database errors reach the caller.
std::vector<LegacyRecord> ReadRecordList(exchange::TDatabase& database);

enum class LegacyFileFormat {
    Current,   // the on-disk format of the engine this program uses
    Older,     // a database of an older engine: it must be converted first
    Newer,     // a database of a later engine
    NoDatabase // not a database file (or unreadable): the engine says why
};

// Judges a file by the format number in its header page.
LegacyFileFormat FileFormatOf(const QString& path);

} // namespace k4::legacyexport
