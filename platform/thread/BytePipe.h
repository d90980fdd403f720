#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace k4::thread {

// Bytes handed from one writing thread to one reading thread in blocks, with
// at most a bounded number of bytes on the way: the writer waits while the
// pipe is full, the reader while it is empty. Either side can end it:
// - the writer closes it, saying whether the stream it wrote is whole; the
//   reader reads the blocks still on the way, then the end;
// - the reader abandons it; every write after that fails at once, so a
//   writer never waits for a reader that is gone.
class BytePipe {
public:
    explicit BytePipe(qsizetype capacity = 4 * 1024 * 1024);
    BytePipe(const BytePipe&) = delete;
    BytePipe& operator=(const BytePipe&) = delete;

    // Writer. False once the reader has abandoned the pipe; the bytes are dropped.
    bool write(QByteArrayView bytes);
    // Writer: no more bytes follow; whole says whether those written are the whole stream.
    void close(bool whole);

    // Reader: the next block, waiting for it; empty at the end of the stream
    // (and once abandoned).
    QByteArray read();
    // Whether the writer has closed the pipe with the whole stream written.
    bool whole() const;
    // Reader: reads nothing more.
    void abandon();

private:
    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_blocks;
    qsizetype m_bytes = 0; // in m_blocks
    bool m_closed = false;
    bool m_whole = false;
    bool m_abandoned = false;
};

} // namespace k4::thread
