#include "uImportSAX.h"

#include "exchange/import/uImportTools.h"
#include "exchange/import/uStringBuilder.h"
#include "exchange/transfer/uTransvoys.h"
#include "platform/thread/Worker.h"
#include "platform/xml/SaxReader.h"

#include <QRegularExpression>

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace k4::exchange {

using namespace k4;

namespace {

const QString kRecordMark = QStringLiteral("TransferSatz_");
const QString kVersionElement = QStringLiteral("Version");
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

// The content handler: the parse state of one split.
class TImportSAX::Handler : public xml::SaxHandler {
public:
    Handler(TImportSAX& splitter, thread::Worker& worker)
        : m_splitter(splitter)
        , m_worker(worker)
        , m_counters(splitter.m_supportedTypes.size(), 0) {}

    ~Handler() override { DropPartialFile(); }

    bool startElement(const QString& name) override {
        if (m_worker.isCancelled())
            return false;
        m_inElement = true;
        m_element = name;
        // A record starts at an element whose name holds the mark, outside a record.
        if (m_inRecord || !name.contains(kRecordMark)) {
            m_captureVersion = name == kVersionElement && !m_versionCaptured;
        } else {
            m_captureVersion = false;
            m_versionCaptured = false;
            if (!StartRecord(name))
                return false;
        }
        if (m_inRecord)
            Write("<" + name + ">");
        return m_writeError.isEmpty();
    }

    bool endElement(const QString& name) override {
        m_inElement = false;
        if (m_inRecord) {
            const QString text = QString::fromUtf8(m_text.AsString());
            m_text.Clear();
            if (m_captureVersion) {
                SetRecord([&](TImportSetRecord& r) { r.Version = text; });
                m_versionCaptured = true;
                m_captureVersion = false;
            }
            Write(exchange::EscapeXml(text) + "</" + name + ">");
            if (!m_writeError.isEmpty()) {
                DropPartialFile();
                return false;
            }
            const TSAXSupportedTypesRecord& type = m_splitter.m_supportedTypes[m_currentType];
            if (name == type.ElementName) {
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

    bool characters(QStringView text) override {
        if (!m_inRecord || !m_inElement || !m_tooLongElement.isEmpty())
            return true;
        const QByteArray bytes = text.toUtf8();
        if (m_text.Length + bytes.size() <= m_splitter.MaxElementText) {
            m_text.Append(bytes);
            return true;
        }
        // The record is refused; the rest of it is read past without keeping anything.
        m_tooLongElement = m_element;
        m_text.Clear();
        DropPartialFile();
        return true;
    }

    bool refuse(xml::SaxRefusal what) override {
        m_refusal = what;
        return false;
    }

    const QString& writeError() const { return m_writeError; }
    std::optional<xml::SaxRefusal> refusal() const { return m_refusal; }

private:
    template <typename Change> void SetRecord(Change change) {
        std::lock_guard lock(m_splitter.m_recordMutex);
        change(m_splitter.m_currentRecord);
    }

    bool StartRecord(const QString& name) {
        const auto& types = m_splitter.m_supportedTypes;
        const auto found = std::find_if(types.begin(), types.end(), [&](const TSAXSupportedTypesRecord& t) {
            return t.ElementName == name;
        });
        if (found == types.end()) {
            SetRecord([&](TImportSetRecord& r) { r = {name, {}, false, false, {}, {}}; });
            return true;
        }
        m_currentType = static_cast<std::size_t>(found - types.begin());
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
        Write(QString::fromLatin1(kDeclaration));
        return m_writeError.isEmpty();
    }

    void Write(const QString& text) {
        if (!m_writeError.isEmpty() || !m_tooLongElement.isEmpty())
            return;
        const QByteArray bytes = TransferFileBytes(text);
        if (m_file.write(bytes) != bytes.size())
            m_writeError = m_filePath;
    }

    bool CloseFile() {
        if (m_file.flush() && m_writeError.isEmpty()) {
            m_file.close();
            return true;
        }
        m_writeError = m_filePath;
        DropPartialFile();
        return false;
    }

    // A record whose end tag never came leaves no file behind.
    void DropPartialFile() {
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
    bool Report() {
        if (m_splitter.m_foundCallback && !m_worker.synchronize(m_splitter.m_foundCallback))
            return false;
        m_worker.checkpoint();
        return true;
    }

    TImportSAX& m_splitter;
    thread::Worker& m_worker;
    std::vector<int> m_counters;
    std::size_t m_currentType = 0;
    bool m_inRecord = false;
    bool m_inElement = false;
    bool m_captureVersion = false;
    bool m_versionCaptured = false;
    QString m_element;        // the last element started
    QString m_tooLongElement; // the element whose text refused the record in hand
    std::optional<xml::SaxRefusal> m_refusal;
    QFile m_file;
    QString m_filePath; // of m_file
    // The text from a start tag up to the next end tag, as UTF-8.
    TStringBuilder m_text{200000};
    QString m_writeError;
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
    if (BeforeSplit)
        BeforeSplit();
    DeleteFilesByMask(SplitFolder + QLatin1Char('/'), QStringLiteral("*.xml"));
    Handler handler(*this, worker);
    const xml::SaxOutcome parse = xml::parseFile(ListFile, handler);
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

} // namespace k4::exchange
