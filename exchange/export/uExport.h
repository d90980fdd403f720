#pragma once

#include "uExportSet.h"

#include <QByteArray>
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
    QString FileName;                              // the plain file
    QString ArchiveName;                           // the archive; empty: FileName + ".zip"
    TDatabase* Database = nullptr;                 // connected by the caller, not owned
    std::function<void()> OnDone;                  // after the file is closed
    std::function<void()> OnSetDone;               // after each written root
    // A write on the worker thread failed: the file keeps what was written,
    // OnDone is not called, nothing is zipped. The text says why.
    std::function<void(const QString&)> OnError;
    // Read before each root: once set, the remaining roots are freed unwritten
    // and the list is closed, so the file stays well-formed.
    std::atomic<bool> Cancelled{false};
    // Called on the writer's own thread right after each record, with its
    // position (from 0) and the bytes just written for it.
    std::function<void(int, const QByteArray&)> RecordWritten;

    void AddSet(std::unique_ptr<TExportSet> root);
    // Forgets the (already written and freed) roots.
    void ClearSets();
    int SetCount() const { return static_cast<int>(Sets.size()); }
    // After the write: the records written, the roots a cancel left unwritten,
    // and the control characters written as blanks.
    int WrittenCount() const { return m_written; }
    int SkippedCount() const { return m_skipped; }
    int ReplacedControlCharacters() const { return m_replacedControls; }

    // The save dialog, for the archive's name: 0 and ArchiveName set (a typed
    // ".xml" or ".xml.zip" is taken as the name's end), or -1 when the user
    // cancelled. An existing file of that name is replaced only when the user
    // agrees; otherwise the dialog asks again. The main program's variant only.
    int ChooseFile();
    // Writes the plain file; errors (the file cannot be created or written, a
    // statement fails) throw and end the write where it stands.
    void WriteTransferFile();
    // Puts FileName into the archive as the one deflated entry
    // ArchiveEntryName(), replacing an older archive, checks it and only then
    // deletes the plain file. On failure the plain file stays and false: the
    // reason goes into *error when given, else a German message says so.
    bool ZipTransferFile(QString* error = nullptr);
    QString ArchiveFileName() const;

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
    int m_written = 0;
    int m_skipped = 0;
    int m_replacedControls = 0;
};

// The archive for a name chosen in the save dialog: a name that ends in
// ".xml.zip" as it is, one ending in ".xml" with ".zip", any other with
// ".xml.zip" appended (letter case of a typed end kept).
QString TransferArchiveName(const QString& chosen);

} // namespace k4::exchange
