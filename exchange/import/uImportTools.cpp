/*
 * Supplies the services with which the transfer import builds its statements and writes its work
 * files. Id values come from the shared IDHelpers table: InitIDHelper puts the entries into
 * generator mode, and IDHelperCurrent and IDHelperNext then yield either a quoted literal or a
 * subselect. InitIDHelper has to run before that mode is used, because the SQL texts of a fresh
 * entry are empty. Element text passes a Windows-1252 check first and the escape second, and
 * UnescapeSql reverses the backslash part. Work files are created exclusively, and a short write
 * ends in an exception.
 */
#include "uImportTools.h"

#include "platform/sys/ProgramFolder.h"
#include "platform/text/Codec.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XPathDocument.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace k4::exchange {

std::array<TIDHelper, 5> IDHelpers;
TUpdHelper UpdHelper;

namespace {

const QString kViolateConstraint = QStringLiteral("VIOLATE_CONSTRAINT");
const QString kNotSet = QStringLiteral("NOT_SET");

struct IdKind {
    TIDHelperField field;
    const char* column;
    const char* generator;
    int nextStep; // 0: read the value plus one without moving the generator
};

// The first four generators belong to tables whose insert trigger assigns the
// generator's next value, so "current + 1" names the id of the row the next
// statement inserts. The invoice entry advances its generator instead.
constexpr IdKind kIdKinds[] = {
    {TIDHelperField::inKundenID, "KundenID", "Gen_tblkunden", 0},
    {TIDHelperField::inAnlID, "AnlID", "Gen_tblanl", 0},
    {TIDHelperField::inWrtID, "WrtID", "Gen_tblwrt", 0},
    {TIDHelperField::inWrtVKID, "WrtVKID", "Gen_tblwrt_vk", 0},
    {TIDHelperField::inKfmRechnungenID, "KfmRechnungenID", "Gen_tblkfm_rechnungen", 1},
};

QString quoted(const QString& value) {
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The enum value is the index into IDHelpers. A mode 0 value is escaped here because quoted adds
// only the outer apostrophes: O'Neil becomes 'O''Neil'.
QString helperText(TIDHelperField field, bool next) {
    const TIDHelper& helper = IDHelpers[static_cast<std::size_t>(field)];
    switch (helper.Mode) {
    case 0:
        return quoted(EscapeSql(helper.Value));
    case 1:
        return next ? helper.NextSql : helper.CurrentSql;
    default:
        return quoted(kViolateConstraint);
    }
}

// The generator fragments of each id kind: written once, taken by every record.
struct GeneratorSql {
    QString Current;
    QString Next;
};

// Built once on first use and indexed by position in kIdKinds. With a generator standing at 41,
// Current yields 41 and Next yields 42 without moving it. For the invoice entry Next moves the
// generator to 42, so running that fragment twice uses up two numbers, and Current yields the
// moved value afterwards.
const std::array<GeneratorSql, std::size(kIdKinds)>& generatorSql() {
    static const auto texts = [] {
        std::array<GeneratorSql, std::size(kIdKinds)> made;
        for (std::size_t i = 0; i < std::size(kIdKinds); ++i) {
            const IdKind& kind = kIdKinds[i];
            const QString generator = QString::fromLatin1(kind.generator);
            made[i].Current = QStringLiteral("(SELECT GEN_ID(\"%1\",0) FROM RDB$DATABASE)").arg(generator);
            made[i].Next =
                kind.nextStep == 0
                    ? QStringLiteral("(SELECT GEN_ID(\"%1\",0) + 1 FROM RDB$DATABASE)").arg(generator)
                    : QStringLiteral("(SELECT GEN_ID(\"%1\",%2) FROM RDB$DATABASE)")
                          .arg(generator)
                          .arg(kind.nextStep);
        }
        return made;
    }();
    return texts;
}

} // namespace

void InitIDHelper() {
    for (std::size_t i = 0; i < std::size(kIdKinds); ++i) {
        // The field selects the entry in IDHelpers while the loop position selects the SQL texts,
        // so kIdKinds need not follow the order of the enum.
        TIDHelper& helper = IDHelpers[static_cast<std::size_t>(kIdKinds[i].field)];
        helper.Mode = 1;
        helper.Value = kViolateConstraint;
        helper.CurrentSql = generatorSql()[i].Current;
        helper.NextSql = generatorSql()[i].Next;
    }
}

QString IDHelperCurrent(TIDHelperField field) {
    return helperText(field, false);
}

QString IDHelperNext(TIDHelperField field) {
    return helperText(field, true);
}

// The three fields go back together, so that no table or key of an earlier record stays in force.
void ResetUpdHelper() {
    UpdHelper.Tables.clear();
    UpdHelper.KeyColumn = kNotSet;
    UpdHelper.KeyValue = kNotSet;
}

// The character check in ElementText comes before the escape, so a character outside Windows-1252
// leaves here as a RecordValueError and yields no text.
QString XPathValue(const k4::xml::XPathDocument& document, const QString& expression) {
    return EscapeSql(k4::exchange::ElementText(document, expression));
}

QString EscapeSql(const QString& text) {
    const auto special = [](QChar c) {
        return c == QLatin1Char('\\') || c == QLatin1Char('\'') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    // Most values hold nothing to escape: they are taken as they are.
    if (!text.isNull() && std::none_of(text.begin(), text.end(), special))
        return text;
    // A null string also takes this path and comes back empty but no longer null, since reserve
    // allocates a buffer.
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\'':
            out += QLatin1String("''");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void DeleteFilesByMask(const QString& folder, const QString& mask) {
    const QDir dir(folder);
    // The list is complete before the first removal, so deleting files does not disturb the loop.
    const QFileInfoList files =
        dir.entryInfoList({mask}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        if (QFile::remove(path))
            continue;
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(path);
    }
}

bool ValidateXmlFile(const QString& xmlFile, const QString& schemaFile) {
    return k4::xml::validateFile(xmlFile, schemaFile, k4::text::Charset::Iso8859_15).valid;
}

std::optional<TIDHelperField> IdHelperFieldOf(QStringView column) {
    for (const IdKind& kind : kIdKinds)
        if (column == QLatin1String(kind.column))
            return kind.field;
    return std::nullopt;
}

// The reason is kept as UTF-8 and reason() decodes it the same way, so umlauts survive the round
// trip.
RecordValueError::RecordValueError(const QString& reason)
    : std::runtime_error(reason.toStdString()) {
}

QString RecordValueError::reason() const {
    return QString::fromStdString(what());
}

// For "Anlage/Kammer[2]" the last step is "Kammer[2]" and the result "Kammer"; a step without a
// bracket is returned whole.
QString ElementNameOf(const QString& expression) {
    QString name = expression.section(QLatin1Char('/'), -1);
    const qsizetype position = name.indexOf(QLatin1Char('['));
    return position < 0 ? name : name.left(position);
}

QString ElementText(const xml::XPathDocument& document, const QString& expression) {
    const QString text = document.stringValue(expression);
    if (const auto found = text::firstUnrepresentable(text, text::Charset::Win1252))
        throw RecordValueError(text::unstorableCharacterMessage(ElementNameOf(expression), *found));
    return text;
}

bool IsCalendarDate(const QString& text) {
    // dd.mm.yyyy, read by hand: this runs for every date value of an import.
    // A line break may end it, as "$" of a pattern allows.
    const qsizetype size = text.size() == 11 && text.back() == QLatin1Char('\n') ? 10 : text.size();
    if (size != 10 || text[2] != QLatin1Char('.') || text[5] != QLatin1Char('.'))
        return false;
    // Returns -1 at the first character that is not an ASCII digit, so signs and blanks are
    // refused as well.
    const auto number = [&text](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int day = number(0, 2);
    const int month = number(3, 2);
    const int year = number(6, 4);
    // The signs are tested first because QDate accepts negative years and would take the -1 of an
    // unreadable year as a real one. "31.02.2024" passes the digit tests and fails only in
    // QDate::isValid.
    return day >= 0 && month >= 0 && year >= 0 && QDate::isValid(year, month, day);
}

QString UnescapeSql(QStringView line) {
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar next = line[i + 1];
            // Both characters of a pair are consumed at once, so a doubled backslash followed by n
            // gives a backslash and the letter n, not a line feed. A backslash before any other
            // character, or at the end of the line, is kept.
            if (next == QLatin1Char('\\') || next == QLatin1Char('n') || next == QLatin1Char('r')) {
                out += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

WorkFileError::WorkFileError(const QString& file)
    : std::runtime_error("cannot write the work file " + file.toStdString()) {
}

void WriteWorkLine(QIODevice& file, QByteArrayView line) {
    QByteArray bytes;
    bytes.reserve(line.size() + 2);
    // Text and line end go out in a single write, so one length check covers both.
    bytes.append(line.data(), line.size()).append("\r\n", 2);
    WriteWorkBytes(file, bytes);
}

void WriteWorkBytes(QIODevice& file, QByteArrayView bytes) {
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        // Only file devices carry a name; for another device the exception holds its error text
        // instead.
        const auto* named = qobject_cast<const QFileDevice*>(&file);
        throw WorkFileError(named ? named->fileName() : file.errorString());
    }
}

void WriteWorkLine(QIODevice& file, QStringView line) {
    WriteWorkLine(file, QByteArrayView(text::encode(text::Charset::Win1252, line)));
}

namespace {

// The parent of every import's work folder: the user's cache folder.
QString workFolderParent() {
    QString parent = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (parent.isEmpty())
        parent = QDir::tempPath();
    parent += QStringLiteral("/klarion4");
    // This fallback returns before the permissions are set, so the shared temporary folder keeps
    // its own.
    if (!QDir().mkpath(parent))
        return QDir::tempPath();
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return parent;
}

} // namespace

ImportWorkFolder::ImportWorkFolder() {
    // mkdtemp makes a new folder that only its owner may enter.
    QByteArray pattern = QFile::encodeName(workFolderParent() + QStringLiteral("/import-XXXXXX"));
    // mkdtemp replaces the six X in place, which is why the name sits in a writable buffer and is
    // decoded again afterwards.
    if (!::mkdtemp(pattern.data()))
        return;
    const QString path = QFile::decodeName(pattern);
    if (!QDir(path).mkdir(QStringLiteral("split"))) {
        // The destructor skips an object without a path, so the half-made folder has to be removed
        // here.
        QDir(path).removeRecursively();
        return;
    }
    QFile::setPermissions(path + QStringLiteral("/split"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set last, so isValid() is true only when both folders exist.
    m_path = path;
}

ImportWorkFolder::~ImportWorkFolder() {
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

bool OpenNewWorkFile(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // A file or link of that name goes first; the new file is created exclusively.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return false;
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    // Opening by descriptor passes no name, so it is set beforehand; WriteWorkBytes reports it
    // when a write fails.
    file.setFileName(path);
    if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace k4::exchange
