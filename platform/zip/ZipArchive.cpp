/*
 * Reads and writes ZIP archives with libzip, reporting failures by result and text. Within
 * ZipReader, locate turns a name into an index, and readEntry feeds the unpacked chunks to a
 * callback that collects, compares or writes them for read, sameContent and extract.
 * writeSingleEntryArchive builds an archive under a temporary name from siblingName, reads it back
 * through a ZipReader and renames it over the target only if entry and content match. Files are
 * therefore replaced only after the new content is complete.
 */
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace k4::zip {

namespace {

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

QString libraryError(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// When zip_open fails there is no archive to ask, only a code. The text is copied into a QString
// before zip_error_fini releases what the error holds.
QString openError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = libraryError(&error);
    zip_error_fini(&error);
    return text;
}

void setError(QString* target, const QString& text) {
    if (target)
        *target = text;
}

// An entry opened for reading, closed on every path.
class EntryFile {
public:
    EntryFile(struct ::zip* archive, zip_int64_t index)
        : m_file(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0)) {}
    ~EntryFile() {
        if (m_file)
            zip_fclose(m_file);
    }
    EntryFile(const EntryFile&) = delete;
    EntryFile& operator=(const EntryFile&) = delete;

    zip_file_t* get() const { return m_file; }

private:
    zip_file_t* m_file;
};

// Reads an entry chunk by chunk into sink; false on a read error or a checksum
// mismatch, which libzip reports at the end of the data.
template <typename Sink>
bool readEntry(struct ::zip* archive, zip_int64_t index, QString& error, Sink&& sink) {
    // If sink returns false, error is left untouched, so the callback has to set its own reason.
    // Failures of the library are written to error here.
    EntryFile file(archive, index);
    if (!file.get()) {
        error = libraryError(zip_get_error(archive));
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        // One call gives at most 65536 bytes, so an entry of 150000 bytes can arrive as 65536,
        // 65536 and 18928. Only a result of 0 means the end was reached; a negative one is an
        // error, including a failed checksum.
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            error = libraryError(zip_file_get_error(file.get()));
            return false;
        }
        if (got == 0)
            return true;
        if (!sink(buffer, got))
            return false;
    }
}

// The name lies in the target's own folder, for example x.zip.part48213 for x.zip, so that the
// later rename stays within one file system. A name already taken leads to another draw.
QString siblingName(const QString& path) {
    for (;;) {
        const QString candidate =
            path + QStringLiteral(".part%1").arg(QRandomGenerator::global()->generate() % 1000000u);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace

ZipReader::ZipReader(const QString& archivePath) {
    int code = 0;
    m_archive = zip_open(nativePath(archivePath).constData(), ZIP_RDONLY, &code);
    if (!m_archive)
        m_error = openError(code);
}

ZipReader::~ZipReader() {
    // zip_discard closes the archive without writing, which suits a reader and has no failure to
    // handle.
    if (m_archive)
        zip_discard(m_archive);
}

std::vector<ZipEntryInfo> ZipReader::entries() {
    std::vector<ZipEntryInfo> list;
    if (!m_archive)
        return list;
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // An entry whose data cannot be queried is skipped, so the list can be shorter than the
        // count.
        if (zip_stat_index(m_archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        ZipEntryInfo info;
        info.name = QString::fromUtf8(stat.name);
        info.size = static_cast<qint64>(stat.size);
        info.compressedSize = static_cast<qint64>(stat.comp_size);
        info.deflated = stat.comp_method == ZIP_CM_DEFLATE;
        list.push_back(info);
    }
    return list;
}

zip_int64_t ZipReader::locate(const QString& entryName, QString& error) {
    // Without an open archive the result is -1 and error keeps its old text. For read and extract
    // that is m_error with the reason from the constructor.
    const zip_int64_t index = m_archive ? zip_name_locate(m_archive, entryName.toUtf8().constData(), 0) : -1;
    if (index < 0 && m_archive)
        error = QStringLiteral("Eintrag nicht gefunden: ") + entryName;
    return index;
}

std::optional<QByteArray> ZipReader::read(const QString& entryName) {
    const zip_int64_t index = locate(entryName, m_error);
    if (index < 0)
        return std::nullopt;
    QByteArray content;
    if (!readEntry(m_archive, index, m_error, [&](const char* data, zip_int64_t size) {
            content.append(data, static_cast<qsizetype>(size));
            return true;
        }))
        return std::nullopt;
    return content;
}

bool ZipReader::sameContent(const QString& entryName, const QString& file, QString& difference) {
    const zip_int64_t index = locate(entryName, difference);
    if (index < 0)
        return false;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        difference = source.errorString();
        return false;
    }
    const QString differs = QStringLiteral("Der Inhalt des Archivs weicht von der Datei ab.");
    QByteArray expected;
    const bool read = readEntry(m_archive, index, difference, [&](const char* data, zip_int64_t size) {
        expected.resize(static_cast<qsizetype>(size));
        // A short read means the file ends before the entry does, which counts as a difference
        // just like unequal bytes.
        if (source.read(expected.data(), expected.size()) != expected.size() ||
            std::memcmp(expected.constData(), data, static_cast<std::size_t>(size)) != 0) {
            difference = differs;
            return false;
        }
        return true;
    });
    if (!read)
        return false;
    // The loop ends with the entry, so a longer file is noticed only here: with 10 bytes in the
    // entry and 12 in the file, the first 10 match and 2 are left over.
    if (!source.atEnd()) {
        difference = differs;
        return false;
    }
    return true;
}

bool ZipReader::extract(const QString& entryName, const QString& targetFile, const ExtractLimits& limits,
                        const std::function<bool(QByteArrayView)>& alsoTo) {
    m_limitExceeded = false;
    const zip_int64_t index = locate(entryName, m_error);
    if (index < 0)
        return false;
    zip_stat_t stat;
    // With the structure initialised, no field counts as valid until the library fills it in, so
    // the checks of stat.valid below hold even if the query gives nothing.
    zip_stat_init(&stat);
    zip_stat_index(m_archive, static_cast<zip_uint64_t>(index), 0, &stat);
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(stat.comp_size) : 0;
    const auto beyond = [&](qint64 bytes) {
        // With maxRatio 100 and 2000 packed bytes, up to 200000 bytes pass. A packed size of 0 or
        // an unknown one counts as 1, so the bound is then 100 bytes instead of 0.
        return (limits.maxBytes > 0 && bytes > limits.maxBytes) ||
               (limits.maxRatio > 0 && bytes > limits.maxRatio * std::max<qint64>(packed, 1));
    };
    const auto refuse = [&] {
        m_limitExceeded = true;
        m_error = QStringLiteral("Der Eintrag %1 ist größer als erlaubt.").arg(entryName);
        return false;
    };
    // An entry that declares too large a size is refused before the target is opened. The declared
    // size may be wrong or absent, so the real bytes are counted again during unpacking.
    if ((stat.valid & ZIP_STAT_SIZE) && beyond(static_cast<qint64>(stat.size)))
        return refuse();
    QSaveFile target(targetFile);
    if (!target.open(QIODevice::WriteOnly)) {
        m_error = target.errorString();
        return false;
    }
    qint64 unpacked = 0;
    const bool read = readEntry(m_archive, index, m_error, [&](const char* data, zip_int64_t size) {
        unpacked += size;
        // The chunk is counted before it is written, so the one that would pass the limit never
        // reaches the file.
        if (beyond(unpacked))
            return refuse();
        if (target.write(data, size) != size) {
            m_error = target.errorString();
            return false;
        }
        if (alsoTo && !alsoTo(QByteArrayView(data, static_cast<qsizetype>(size)))) {
            m_error = QStringLiteral("Das Entpacken wurde abgebrochen.");
            return false;
        }
        return true;
    });
    if (!read) {
        // QSaveFile has written to a temporary file so far. Dropping it leaves an existing target
        // as it was; only commit below puts the new content in its place.
        target.cancelWriting();
        return false;
    }
    if (!target.commit()) {
        m_error = target.errorString();
        return false;
    }
    return true;
}

bool writeSingleEntryArchive(const QString& archivePath, const QString& entryName, const QString& sourceFile,
                             QString* error) {
    {
        // An unreadable source is reported before any temporary file exists. The block closes the
        // file again before libzip opens it by name.
        QFile source(sourceFile);
        if (!source.open(QIODevice::ReadOnly)) {
            setError(error, source.errorString());
            return false;
        }
    }

    const QString part = siblingName(archivePath);
    int code = 0;
    // ZIP_EXCL makes the call fail if a file of this name has appeared since siblingName looked,
    // so a foreign file is never added to.
    struct ::zip* archive = zip_open(nativePath(part).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        setError(error, openError(code));
        return false;
    }
    const auto fail = [&](const QString& text) {
        setError(error, text);
        QFile::remove(part);
        return false;
    };
    // The source is read from the file when the archive is closed, so the
    // entry carries the file's date.
    zip_source_t* data = zip_source_file(archive, nativePath(sourceFile).constData(), 0, -1);
    const zip_int64_t index =
        data ? zip_file_add(archive, entryName.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) : -1;
    // The archive takes over the source only when zip_file_add succeeds, so after a failure it
    // must be freed here. The error text is fetched first because zip_discard destroys the archive
    // that holds it.
    if (index < 0) {
        const QString text = libraryError(zip_get_error(archive));
        if (data)
            zip_source_free(data);
        zip_discard(archive);
        return fail(text);
    }
    // The compression has to be set before zip_close, which does the actual writing. A failed
    // zip_close leaves the archive open, so zip_discard is still needed; after a successful one
    // the pointer must not be used again.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0 ||
        zip_close(archive) != 0) {
        const QString text = libraryError(zip_get_error(archive));
        zip_discard(archive);
        return fail(text);
    }

    // Read back what was written before anything older is replaced.
    {
        ZipReader check(part);
        const auto entries = check.entries();
        if (!check.isOpen())
            return fail(check.errorText());
        if (entries.size() != 1 || entries.front().name != entryName || !entries.front().deflated)
            return fail(QStringLiteral("Das Archiv enthält nicht den erwarteten Eintrag."));
        QString reason;
        if (!check.sameContent(entryName, sourceFile, reason))
            return fail(reason);
    }
    // The block above has ended, so the reader has closed the temporary file before it is renamed.
    if (std::rename(nativePath(part).constData(), nativePath(archivePath).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

bool extractEntry(const QString& archivePath, const QString& entryName, const QString& targetFile,
                  QString* error) {
    ZipReader reader(archivePath);
    if (reader.isOpen() && reader.extract(entryName, targetFile))
        return true;
    setError(error, reader.errorText());
    return false;
}

} // namespace k4::zip
