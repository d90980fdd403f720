#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct zip;

namespace k4::zip {

// What an archive holds under one name.
struct ZipEntryInfo {
    QString name;
    qint64 size = 0;           // bytes of the content
    qint64 compressedSize = 0; // bytes in the archive
    bool deflated = false;     // compressed with deflate (otherwise stored or another method)
};

// Bounds of an entry that is unpacked: its bytes, and its bytes per byte in
// the archive (deflate packs plain text about ten to one). Zero: no bound.
struct ExtractLimits {
    qint64 maxBytes = 0;
    qint64 maxRatio = 0;
};

// An archive opened for reading. Every failure is reported by result; the
// reason, in the library's words, is in errorText().
class ZipReader {
public:
    explicit ZipReader(const QString& archivePath);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // false when the file is missing or no readable archive.
    bool isOpen() const { return m_archive != nullptr; }
    const QString& errorText() const { return m_error; }

    std::vector<ZipEntryInfo> entries();
    // The content of the named entry (name compared exactly); nothing when it
    // is missing or cannot be read whole (a damaged entry fails its checksum).
    std::optional<QByteArray> read(const QString& entryName);
    // Whether the named entry holds exactly the bytes of file, compared chunk
    // by chunk, so neither is held in memory whole; false says why in difference.
    bool sameContent(const QString& entryName, const QString& file, QString& difference);
    // Writes the named entry into targetFile, replacing it; a half-written
    // target never remains (it is written beside and renamed). An entry
    // beyond the limits, by the size the archive declares or by the bytes
    // actually unpacked, is refused (limitExceeded()) before the limit is
    // passed on the disk. Each piece unpacked is also handed to alsoTo, when
    // given, once it is written; alsoTo answering false ends the extraction
    // there, as a failed write would. The entry's checksum is known only at
    // its end: what alsoTo got is the entry's only once extract returned true.
    bool extract(const QString& entryName, const QString& targetFile, const ExtractLimits& limits = {},
                 const std::function<bool(QByteArrayView)>& alsoTo = {});
    bool limitExceeded() const { return m_limitExceeded; }

private:
    // The entry's index, or -1 with the reason in error (an archive that is not
    // open keeps the reason it failed with).
    std::int64_t locate(const QString& entryName, QString& error);

    struct ::zip* m_archive = nullptr;
    QString m_error;
    bool m_limitExceeded = false;
};

// Writes a new archive at archivePath with one entry, entryName (no folder
// part), holding the content of sourceFile, deflated at level 9 and dated like
// the source. The archive is built beside its target, read back and compared
// with the source, and only then moved to archivePath, replacing any older
// file of that name (never adding to it). false leaves archivePath as it was;
// the reason is in *error when given.
bool writeSingleEntryArchive(const QString& archivePath, const QString& entryName, const QString& sourceFile,
                             QString* error = nullptr);

// Extracts one named entry of an archive into targetFile, replacing it.
bool extractEntry(const QString& archivePath, const QString& entryName, const QString& targetFile,
                  QString* error = nullptr);

} // namespace k4::zip
