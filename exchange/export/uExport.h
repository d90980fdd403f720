#pragma once

#include "uExportSet.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace k4::thread {
class Worker;
}

namespace k4::exchange {

class TDatabase;

// Which program writes the transfer file: the main program names itself in a
// comment after the declaration and asks for the file name; the legacy export
// tool writes no comment and sets FileName itself.
enum class ExportVariant { Klarion4, Transvoy };

// Writes one transfer file: the declaration, the list's root around the
// record trees in Sets, then zips it. The writer runs directly on the calling
// thread (WriteTransferFile) or on a worker thread of its own (Start), which
// then calls OnSetDone, OnDone and OnError on the thread that started it and
// waits until each has returned.
class TExport {
public:
    explicit TExport(ExportVariant variant = ExportVariant::Klarion4);
    // Cancels and waits for a running writer; frees the roots not written.
    ~TExport();
    TExport(const TExport&) = delete;
    TExport& operator=(const TExport&) = delete;

    std::vector<std::unique_ptr<TExportSet>> Sets; // owned until written
    QString FileName;                              // the plain file; the archive is FileName + ".zip"
    TDatabase* Database = nullptr;                 // connected by the caller, not owned
    std::function<void()> OnDone;                  // after the file is closed
    std::function<void()> OnSetDone;               // after each written root
    // A write on the worker thread failed: the file keeps what was written,
    // OnDone is not called, nothing is zipped. The text says why.
    std::function<void(const QString&)> OnError;
    // Read before each root: once set, the remaining roots are freed unwritten
    // and the list is closed, so the file stays well-formed.
    std::atomic<bool> Cancelled{false};

    void AddSet(std::unique_ptr<TExportSet> root);
    // Forgets the (already written and freed) roots.
    void ClearSets();
    int SetCount() const { return static_cast<int>(Sets.size()); }

    // The save dialog: 0 and FileName = the chosen name + ".xml", or -1 when
    // the user cancelled. The main program's variant only.
    int ChooseFile();
    // Writes the plain file; errors (the file cannot be created or written, a
    // statement fails) throw and end the write where it stands.
    void WriteTransferFile();
    // Puts FileName into FileName + ".zip" as the one deflated entry
    // ArchiveEntryName(), replacing an older archive, checks it and only then
    // deletes the plain file. On failure the plain file stays and a German
    // message says so; false.
    bool ZipTransferFile();

    // Runs WriteTransferFile on the worker thread.
    void Start();
    // Sets Cancelled and releases a paused writer.
    void Cancel();
    // The writer stops before its next root until Resume (from any thread,
    // also from inside OnSetDone).
    void Pause();
    void Resume();
    // Waits for the writer started with Start, running its callbacks; false
    // when the timeout (ms) passed first.
    bool WaitFor(int timeoutMs = -1);
    bool Running() const;

    static QString ArchiveEntryName(); // "Ravek_TransferListe.xml"
    static QString Declaration();      // the XML declaration naming ISO-8859-15

private:
    void notify(const std::function<void()>& callback);

    ExportVariant m_variant;
    std::unique_ptr<thread::Worker> m_worker;
};

} // namespace k4::exchange
