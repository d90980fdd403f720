#include "uImportSAX.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uTransvoys.h"
#include "platform/thread/BytePipe.h"
#include "platform/thread/Worker.h"
#include "platform/xml/SaxReader.h"

#include <QRegularExpression>

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace k4::exchange {

using namespace k4;

namespace {

constexpr QByteArrayView kRecordMark = "TransferSatz_";
constexpr QByteArrayView kVersionElement = "Version";
const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>";

// The splitter thread yields to the window: below normal priority (on Linux
// the thread's nice value, which QThread's priorities do not change).
void lowerPriority() {
    QThread::currentThread()->setPriority(QThread::LowPriority);
#ifdef Q_OS_LINUX
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, tid, std::min(nice + 5, 19));
#endif
}

} // namespace

// The content handler: the parse state of one split. It works on the UTF-8
// bytes the reader gets and writes a record's bytes through a buffer, so no
// element costs more than its bytes.
class TImportSAX::Handler : public xml::SaxHandler {
public:
    Handler(TImportSAX& splitter, thread::Worker& worker)
        : m_splitter(splitter)
        , m_worker(worker)
        , m_counters(splitter.m_supportedTypes.size(), 0) {
        for (const TSAXSupportedTypesRecord& type : splitter.m_supportedTypes)
            m_typeNames.push_back(type.ElementName.toUtf8());
        m_buffer.reserve(kBufferBytes + 4096);
    }

    ~Handler() override {
        DropPartialFile();
        DropHeld();
    }

    bool startElementUtf8(QByteArrayView name) override {
        if (m_worker.isCancelled())
            return false;
        m_inElement = true;
        m_element.assign(name.data(), static_cast<std::size_t>(name.size()));
        // A record starts at an element whose name holds the mark, outside a record.
        if (m_inRecord || !name.contains(kRecordMark)) {
            m_captureVersion = name == kVersionElement && !m_versionCaptured;
        } else {
            m_captureVersion = false;
            m_versionCaptured = false;
            if (!StartRecord(name))
                return false;
        }
        if (m_inRecord && Writing()) {
            m_buffer += '<';
            AppendTransferFileBytes(m_buffer, name, false);
            m_buffer += '>';
            return Flush(false);
        }
        return m_writeError.isEmpty();
    }

    bool endElementUtf8(QByteArrayView name) override {
        m_inElement = false;
        if (m_inRecord) {
            if (m_captureVersion) {
                SetRecord([&](TImportSetRecord& r) { r.Version = QString::fromUtf8(text()); });
                m_versionCaptured = true;
                m_captureVersion = false;
            }
            if (Writing()) {
                AppendTransferFileBytes(m_buffer, text(), true);
                m_buffer += "</";
                AppendTransferFileBytes(m_buffer, name, false);
                m_buffer += '>';
            }
            m_text.clear();
            if (!Flush(false)) {
                DropPartialFile();
                return false;
            }
            if (name == QByteArrayView(m_typeNames[m_currentType])) {
                const TSAXSupportedTypesRecord& type = m_splitter.m_supportedTypes[m_currentType];
                m_inRecord = false;
                if (!m_tooLongElement.isEmpty())
                    return ReportTooLong();
                if (!CloseFile())
                    return false;
                SetRecord([&](TImportSetRecord& r) {
                    r.Accepted = r.Version == type.Version;
                    r.MustValidate = type.MustValidate;
                });
                return Report();
            }
        } else if (name.contains(kRecordMark)) {
            SetRecord([](TImportSetRecord& r) { r.Accepted = false; });
            return Report();
        }
        return true;
    }

    bool charactersUtf8(QByteArrayView text) override {
        if (!m_inRecord || !m_inElement || !m_tooLongElement.isEmpty())
            return true;
        if (static_cast<qsizetype>(m_text.size()) + text.size() <= m_splitter.MaxElementText) {
            m_text.append(text.data(), static_cast<std::size_t>(text.size()));
            return true;
        }
        // The record is refused; the rest of it is read past without keeping anything.
        m_tooLongElement = QString::fromUtf8(m_element.data(), static_cast<qsizetype>(m_element.size()));
        m_text.clear();
        DropPartialFile();
        return true;
    }

    bool refuse(xml::SaxRefusal what) override {
        m_refusal = what;
        return false;
    }

    const QString& writeError() const { return m_writeError; }
    std::optional<xml::SaxRefusal> refusal() const { return m_refusal; }

    // Records found while whole() says false wait, in their order, until a
    // record found later or ReportHeld() finds it true.
    void HoldReportsUntil(std::function<bool()> whole) { m_listWhole = std::move(whole); }

    // Reports the records that wait, in their order, as many as the window
    // takes in one visit of the owner thread: a pause it asks for inside a
    // callback ends the visit there and holds the splitter until it resumes.
    // False when the split is to end (cancelled: the records not reported yet
    // never are).
    bool ReportHeld() {
        while (!m_held.empty()) {
            std::size_t reported = 0;
            const auto forget = qScopeGuard([&] {
                m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(reported));
            });
            if (!m_splitter.m_foundCallback) {
                reported = m_held.size();
                return true;
            }
            const bool ran = m_worker.synchronize([&] {
                while (reported < m_held.size()) {
                    SetRecord([&](TImportSetRecord& r) { r = m_held[reported]; });
                    ++reported;
                    m_splitter.m_foundCallback();
                    if (m_worker.isPaused() || m_worker.isCancelled())
                        break;
                }
            });
            if (!ran)
                return false;
            m_sinceReport.start();
            if (!m_worker.checkpoint() && reported < m_held.size())
                return false;
        }
        return true;
    }

    // The records that wait are never reported: their split files go.
    void DropHeld() {
        for (const TImportSetRecord& record : m_held)
            if (!record.SplitFile.isEmpty())
                QFile::remove(record.SplitFile);
        m_held.clear();
    }

private:
    // Bytes a record keeps in memory before they go to its file.
    static constexpr std::size_t kBufferBytes = 64 * 1024;
    // The least time between two visits of the owner thread to list records.
    static constexpr qint64 kReportEveryMs = 10;

    template <typename Change> void SetRecord(Change change) {
        std::lock_guard lock(m_splitter.m_recordMutex);
        change(m_splitter.m_currentRecord);
    }

    bool Writing() const { return m_writeError.isEmpty() && m_tooLongElement.isEmpty(); }
    QByteArrayView text() const {
        return QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size()));
    }

    bool StartRecord(QByteArrayView utf8Name) {
        const QString name = QString::fromUtf8(utf8Name);
        const auto found = std::find(m_typeNames.begin(), m_typeNames.end(), utf8Name);
        if (found == m_typeNames.end()) {
            SetRecord([&](TImportSetRecord& r) { r = {name, {}, false, false, {}, {}}; });
            return true;
        }
        m_currentType = static_cast<std::size_t>(found - m_typeNames.begin());
        const QString path = m_splitter.SplitFolder + QLatin1Char('/') + name + QLatin1Char('_') +
                             QString::number(m_counters[m_currentType]) + QStringLiteral(".xml");
        SetRecord([&](TImportSetRecord& r) { r = {name, {}, false, false, path, {}}; });
        m_filePath = path;
        if (!OpenNewWorkFile(m_file, path)) {
            m_writeError = path;
            return false;
        }
        m_inRecord = true;
        ++m_counters[m_currentType];
        m_buffer.clear();
        m_buffer.append(kDeclaration.constData(), static_cast<std::size_t>(kDeclaration.size()));
        return true;
    }

    // Writes the buffer into the record's file once it is full (or always);
    // false once the file took less.
    bool Flush(bool always) {
        if (Writing() && (always || m_buffer.size() >= kBufferBytes)) {
            const auto size = static_cast<qint64>(m_buffer.size());
            if (m_file.write(m_buffer.data(), size) != size)
                m_writeError = m_filePath;
            m_buffer.clear();
        }
        return m_writeError.isEmpty();
    }

    bool CloseFile() {
        if (Flush(true) && m_file.flush()) {
            m_file.close();
            return true;
        }
        m_writeError = m_filePath;
        DropPartialFile();
        return false;
    }

    // A record whose end tag never came leaves no file behind.
    void DropPartialFile() {
        m_buffer.clear();
        if (!m_file.isOpen())
            return;
        m_file.close();
        QFile::remove(m_filePath);
    }

    bool ReportTooLong() {
        const QString element = std::exchange(m_tooLongElement, QString());
        const QString megabytes = QString::number(m_splitter.MaxElementText / (1024 * 1024));
        SetRecord([&](TImportSetRecord& r) {
            r.Accepted = false;
            r.SplitFile.clear();
            r.Reason =
                QStringLiteral("Der Text des Elements \"%1\" ist länger als %2 MB.").arg(element, megabytes);
        });
        return Report();
    }

    // The window lists the record; a pause it asks for holds the splitter here.
    // Records found within a few milliseconds of the last report wait for the
    // next one, so the window lists them in small groups and the splitter does
    // not wait for the owner thread record by record.
    bool Report() {
        m_held.push_back(m_splitter.CurrentRecord());
        if (m_splitter.RecordWritten && !m_held.back().SplitFile.isEmpty())
            m_splitter.RecordWritten(m_held.back());
        if (m_listWhole && !m_listWhole())
            return true;
        if (m_sinceReport.isValid() && m_sinceReport.elapsed() < kReportEveryMs)
            return true;
        return ReportHeld();
    }

    TImportSAX& m_splitter;
    thread::Worker& m_worker;
    std::vector<int> m_counters;
    std::vector<QByteArray> m_typeNames; // of the supported types, UTF-8
    std::size_t m_currentType = 0;
    bool m_inRecord = false;
    bool m_inElement = false;
    bool m_captureVersion = false;
    bool m_versionCaptured = false;
    std::string m_element;    // the last element started, UTF-8
    QString m_tooLongElement; // the element whose text refused the record in hand
    std::optional<xml::SaxRefusal> m_refusal;
    QFile m_file;
    QString m_filePath;   // of m_file
    std::string m_buffer; // the record's bytes not yet in its file
    // The text from a start tag up to the next end tag, as UTF-8.
    std::string m_text;
    QString m_writeError;
    std::function<bool()> m_listWhole;   // unset: the list is whole
    std::deque<TImportSetRecord> m_held; // found, not reported yet
    QElapsedTimer m_sinceReport;         // since the records were last reported
};

TImportSAX::TImportSAX()
    : m_worker(std::make_unique<thread::Worker>([this](thread::Worker& worker) { Execute(worker); })) {
}

TImportSAX::~TImportSAX() = default;

void TImportSAX::AddSupportedType(const TSAXSupportedTypesRecord& type) {
    m_supportedTypes.push_back(type);
}

void TImportSAX::SetFoundCallback(std::function<void()> callback) {
    m_foundCallback = std::move(callback);
}

TImportSetRecord TImportSAX::CurrentRecord() const {
    std::lock_guard lock(m_recordMutex);
    return m_currentRecord;
}

void TImportSAX::Cancel() {
    m_worker->cancel();
}

void TImportSAX::Start() {
    m_worker->start();
}

SplitOutcome TImportSAX::Outcome() const {
    std::lock_guard lock(m_recordMutex);
    return m_outcome;
}

namespace {

QString refusalReason(xml::SaxRefusal refusal) {
    switch (refusal) {
    case xml::SaxRefusal::NamespaceDeclaration:
        return QStringLiteral("Sie enthält eine Namensraum-Deklaration, die eine Transferliste nicht hat.");
    case xml::SaxRefusal::ProcessingInstruction:
        return QStringLiteral("Sie enthält eine Verarbeitungsanweisung, die eine Transferliste nicht hat.");
    case xml::SaxRefusal::IgnorableWhitespace:
        return QStringLiteral("Sie enthält Leerraum, den eine Transferliste nicht hat.");
    case xml::SaxRefusal::DocumentType:
        return QStringLiteral("Sie enthält eine Dokumenttyp-Deklaration (DOCTYPE), die eine Transferliste "
                              "nicht hat.");
    case xml::SaxRefusal::EntityReference:
        return QStringLiteral("Sie enthält einen Entitätsverweis, den eine Transferliste nicht hat.");
    }
    return {};
}

// "Zeile N" of the first message of the XML library, when it names a line.
QString malformedReason(const QStringList& messages) {
    static const QRegularExpression line(QStringLiteral("^line (\\d+):"));
    for (const QString& message : messages) {
        const QRegularExpressionMatch match = line.match(message);
        if (match.hasMatch())
            return QStringLiteral("Sie ist ab Zeile %1 nicht wohlgeformt.").arg(match.captured(1));
    }
    return QStringLiteral("Sie ist nicht wohlgeformt oder nicht lesbar.");
}

} // namespace

void TImportSAX::Execute(thread::Worker& worker) {
    lowerPriority();
    {
        std::lock_guard lock(m_recordMutex);
        m_currentRecord = {};
        m_outcome = {SplitOutcome::End::Damaged, QStringLiteral("Sie wurde nicht gelesen.")};
    }
    DeleteFilesByMask(SplitFolder + QLatin1Char('/'), QStringLiteral("*.xml"));
    Handler handler(*this, worker);
    const xml::SaxOutcome parse =
        UnpackList ? SplitWhileUnpacking(worker, handler) : xml::parseFile(ListFile, handler);
    // The records still waiting are listed, unless the split was cancelled.
    if (!worker.isCancelled())
        handler.ReportHeld();
    if (!handler.writeError().isEmpty())
        throw exchange::WorkFileError(handler.writeError());
    SplitOutcome outcome;
    if (parse.end == xml::SaxOutcome::End::Failed)
        outcome = {SplitOutcome::End::Damaged, malformedReason(parse.messages)};
    else if (parse.end == xml::SaxOutcome::End::StoppedByHandler && handler.refusal())
        outcome = {SplitOutcome::End::Damaged, refusalReason(*handler.refusal())};
    else if (parse.end == xml::SaxOutcome::End::StoppedByHandler)
        outcome = {SplitOutcome::End::Cancelled, {}};
    std::lock_guard lock(m_recordMutex);
    m_outcome = outcome;
}

// The list is read while it is unpacked, so the two overlap. Until the
// unpacking has ended whole the records found are held back: an archive that
// proves damaged at its end lists none, as if it had been unpacked first.
xml::SaxOutcome TImportSAX::SplitWhileUnpacking(thread::Worker& worker, Handler& handler) {
    thread::BytePipe pipe;
    std::exception_ptr unpackError;
    std::thread unpacking([&] {
        try {
            UnpackList([&pipe](QByteArrayView bytes) { return pipe.write(bytes); });
            pipe.close(true);
        } catch (...) {
            unpackError = std::current_exception();
            pipe.close(false);
        }
    });
    // However the parse ends, the unpacking ends with it before the pipe goes.
    const auto endUnpacking = [&] {
        pipe.abandon();
        if (unpacking.joinable())
            unpacking.join();
    };
    const auto ended = qScopeGuard(endUnpacking);
    handler.HoldReportsUntil([&pipe] { return pipe.whole(); });
    const xml::SaxOutcome parse = xml::parseBlocks(
        [&pipe]() -> std::optional<QByteArray> {
            QByteArray block = pipe.read();
            if (block.isEmpty() && !pipe.whole())
                return std::nullopt;
            return block;
        },
        ListFile, handler);
    // A list that ended early is still unpacked to its end unless cancelled:
    // a damaged archive says so before whatever the list holds.
    const bool cancelled = worker.isCancelled();
    if (!cancelled)
        while (!pipe.read().isEmpty()) {
        }
    endUnpacking();
    if (unpackError && !cancelled)
        std::rethrow_exception(unpackError);
    return parse;
}

} // namespace k4::exchange
