/*
 * Writes the record trees in Sets to one XML file and packs it. AddSet and FileName come first,
 * and Database must be set if there are records; then WriteTransferFile runs directly or through
 * Start, and ZipTransferFile follows once the file is closed. The writer and the controlling
 * thread share the atomic Cancelled flag and the worker's pause gate.
 */
#include "uExport.h"

#include "exchange/transfer/TransferRecords.h"
#include "exchange/transfer/uDatabase.h"

#include "core/uConfig.h"
#include "platform/sys/SystemServices.h"
#include "platform/thread/Worker.h"
#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <QThread>

#include <stdexcept>

namespace k4::exchange {

TExport::TExport(ExportVariant variant)
    : m_variant(variant) {
}

TExport::~TExport() {
    // The cancel also releases a paused writer; without it the wait below would never end.
    if (m_worker)
        Cancel();
    m_worker.reset(); // waits for the thread
}

// The order of the calls is the order in the file. Add nothing while a writer runs, as it iterates
// over Sets without a lock.
void TExport::AddSet(std::unique_ptr<TExportSet> root) {
    Sets.push_back(std::move(root));
}

void TExport::ClearSets() {
    Sets.clear();
}

QString TExport::ArchiveEntryName() {
    return QStringLiteral("Ravek_TransferListe.xml");
}

QString TExport::Declaration() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>");
}

int TExport::ChooseFile() {
    sys::FileDialogRequest request;
    request.folder = QStringLiteral("Ravek_TransferListe");
    request.filter = QStringLiteral("Klarion / Ravek 4.x Importdatei für Anlagen (*.xml)");
    const QString chosen = sys::services().saveFileName(request);
    if (chosen.isEmpty())
        return -1;
    // The archive name builds on this: a choice of "Liste" gives "Liste.xml" and later
    // "Liste.xml.zip".
    FileName = chosen + QStringLiteral(".xml");
    return 0;
}

// On the writer's thread the callback is passed through synchronize, otherwise it is called
// directly. A current thread other than m_worker->thread() is taken to be the writer's.
void TExport::notify(const std::function<void()>& callback) {
    if (!callback)
        return;
    if (m_worker && QThread::currentThread() != m_worker->thread())
        m_worker->synchronize(callback);
    else
        callback();
}

void TExport::WriteTransferFile() {
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TransferWriteError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    TransferFileStream out(file);
    out.Write(Declaration());
    if (m_variant == ExportVariant::Klarion4)
        out.Write(QStringLiteral("<!-- Erstellt mit Klarion4 (Version ") + core::FileVersionText() +
                  QStringLiteral(") -->"));
    const QString root = TransferRecords::listRootName();
    out.Write(QLatin1Char('<') + root + QLatin1Char('>'));
    const bool onWorker = m_worker && QThread::currentThread() != m_worker->thread();
    for (auto& set : Sets) {
        if (onWorker)
            m_worker->checkpoint(); // the pause gate; a cancel opens it
        // Read after the checkpoint, so that a cancel given during a pause is seen before another
        // record is written. The loop goes on to free the remaining roots.
        if (Cancelled) {
            set.reset();
            continue;
        }
        // Tested only when a record is due, so an empty or fully cancelled list needs no database.
        if (!Database)
            throw std::logic_error("TExport: no database");
        set->WriteXml(*Database, out);
        // Frees each tree right after writing to keep memory down. The emptied slot stays in Sets,
        // so SetCount does not shrink until the loop is over.
        set.reset();
        notify(OnSetDone);
    }
    Sets.clear();
    out.Write(QLatin1String("</") + root + QLatin1Char('>'));
    // File output is buffered, so a full disk may show only at this point.
    if (!file.flush())
        throw TransferWriteError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                                     .arg(FileName, file.errorString())
                                     .toStdString());
    file.close();
    // Also reached after a cancel; OnDone means that the file is closed, not that it is complete.
    notify(OnDone);
}

bool TExport::ZipTransferFile() {
    const QString archive = FileName + QStringLiteral(".zip");
    QString reason;
    if (!zip::writeSingleEntryArchive(archive, ArchiveEntryName(), FileName, &reason)) {
        sys::services().messageBox(
            {QStringLiteral("Export"),
             QStringLiteral("Die Exportdatei konnte nicht gepackt werden.\n%1\n\nDie ungepackte Datei bleibt "
                            "erhalten:\n%2")
                 .arg(reason, FileName),
             sys::MessageIcon::Warning});
        return false;
    }
    QFile::remove(FileName);
    return true;
}

// Works once for each object: the worker is kept after it finishes, so a second call does nothing.
void TExport::Start() {
    if (m_worker)
        return;
    m_worker = std::make_unique<thread::Worker>([this](thread::Worker&) { WriteTransferFile(); });
    m_worker->onError = [this](std::exception_ptr error) {
        if (OnError)
            OnError(thread::describe(error));
    };
    m_worker->start();
}

void TExport::Cancel() {
    Cancelled = true;
    if (m_worker)
        m_worker->cancel();
}

void TExport::Pause() {
    if (m_worker)
        m_worker->pause();
}

void TExport::Resume() {
    if (m_worker)
        m_worker->resume();
}

// Returns true at once if Start was never called.
bool TExport::WaitFor(int timeoutMs) {
    return !m_worker || m_worker->wait(timeoutMs);
}

bool TExport::Running() const {
    return m_worker && m_worker->isStarted() && !m_worker->isFinished();
}

} // namespace k4::exchange
