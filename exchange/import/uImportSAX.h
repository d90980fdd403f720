#pragma once

#include "exchange/import/uImportSet.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace k4::thread {
class Worker;
}
namespace k4::xml {
struct SaxOutcome;
}

namespace k4::exchange {

// How a split ended.
struct SplitOutcome {
    enum class End { Completed, Damaged, Cancelled };
    End end = End::Completed;
    QString reason; // Damaged: what is wrong with the list, in German
};

// A record kind the splitter writes into files of their own.
struct TSAXSupportedTypesRecord {
    QString ElementName;       // root element of the record, e.g. TransferSatz_Wartung
    QString Version;           // the only version text accepted for it
    bool MustValidate = false; // the split file is checked against the schema before import
};

// The record splitter: a worker thread below normal priority that streams a
// transfer list and writes every record whose root element it supports into a
// file of its own in SplitFolder, named root element + "_" + the kind's
// counter + ".xml". For every record it finds, supported or not, it calls the
// found callback on the owner thread and waits until it returns; the callback
// reads CurrentRecord(). Records found within a few milliseconds of each other
// are called back in one visit of the owner thread, which ends early when the
// callback asks for a pause: the splitter then holds right after that record.
//
// A split file is one line: the declaration (ISO-8859-15) and the record, each
// element as start tag, escaped text and end tag, without attributes. Its
// bytes are ISO-8859-15; a character that code page lacks is written as a
// character reference, so no text is lost on the way to the statements.
//
// A list that is missing or not well-formed, or that holds a namespace
// declaration, a processing instruction, a DOCTYPE or an entity reference, ends
// the split with the records reported so far; a record it was writing is
// removed again, and Outcome() says why in German. A record with an element
// text longer than MaxElementText is reported not accepted, with its reason,
// and leaves no file; the split goes on after it. Cancel() takes effect at the
// next start tag. A split file that cannot be written ends the split with a
// WorkFileError (onError of the worker). Split files are created new, never
// through a symbolic link.
class TImportSAX {
public:
    TImportSAX();
    ~TImportSAX();
    TImportSAX(const TImportSAX&) = delete;
    TImportSAX& operator=(const TImportSAX&) = delete;

    void AddSupportedType(const TSAXSupportedTypesRecord& type);
    void SetFoundCallback(std::function<void()> callback);
    // A copy of the record just found; for the found callback.
    TImportSetRecord CurrentRecord() const;
    void Cancel();

    // Starts the split of ListFile into SplitFolder (without trailing
    // separator). Pause, resume, the end handler (onFinished) and the error
    // handler live on the worker: a pause asked for inside the found callback
    // holds the splitter right after it.
    void Start();
    k4::thread::Worker& Thread() { return *m_worker; }
    // After the end: whether the whole list was read.
    SplitOutcome Outcome() const;

    QString ListFile;
    QString SplitFolder;
    // Hands every block of the list to the sink as it is unpacked (the sink
    // answers false once the split wants no more) and returns when the list is
    // whole, or throws when it cannot be had whole; when set, the split reads
    // the blocks as they come, on a thread of its own beside this one, instead
    // of ListFile. A record found before the list has proved whole is reported
    // only then: when it fails (a damaged archive) none is reported and their
    // split files go again; what it threw ends the split through onError.
    using ListSink = std::function<bool(QByteArrayView)>;
    std::function<void(const ListSink& sink)> UnpackList;
    // Runs on the splitter's thread for every record whose split file is
    // complete, as soon as it is (before the record is reported, which may
    // wait); the record may still go unreported when the list proves damaged.
    std::function<void(const TImportSetRecord&)> RecordWritten;
    // Bytes of one element's text (UTF-8) a record may hold.
    qsizetype MaxElementText = 8 * 1024 * 1024;

private:
    class Handler;
    void Execute(k4::thread::Worker& worker);
    xml::SaxOutcome SplitWhileUnpacking(k4::thread::Worker& worker, Handler& handler);

    std::vector<TSAXSupportedTypesRecord> m_supportedTypes;
    std::function<void()> m_foundCallback;
    mutable std::mutex m_recordMutex;
    TImportSetRecord m_currentRecord;
    SplitOutcome m_outcome;
    std::unique_ptr<k4::thread::Worker> m_worker;
};

} // namespace k4::exchange
