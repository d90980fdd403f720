#include "BytePipe.h"

namespace k4::thread {

BytePipe::BytePipe(qsizetype capacity)
    : m_capacity(capacity) {
}

bool BytePipe::write(QByteArrayView bytes) {
    std::unique_lock lock(m_mutex);
    if (bytes.isEmpty())
        return !m_abandoned;
    // A full pipe takes more only once the reader has taken it down to half,
    // so the two threads do not wake each other block by block (a block larger
    // than half the capacity can take it beyond, by that block).
    if (m_bytes > 0 && m_bytes + bytes.size() > m_capacity)
        m_changed.wait(lock, [&] { return m_abandoned || m_bytes <= m_capacity / 2; });
    if (m_abandoned)
        return false;
    m_blocks.emplace_back(bytes.toByteArray());
    m_bytes += bytes.size();
    m_changed.notify_all();
    return true;
}

void BytePipe::close(bool whole) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    m_whole = whole;
    m_changed.notify_all();
}

QByteArray BytePipe::read() {
    std::unique_lock lock(m_mutex);
    // An empty pipe is read again once it holds half its capacity (or the end).
    if (m_blocks.empty())
        m_changed.wait(lock, [&] { return m_abandoned || m_closed || m_bytes >= m_capacity / 2; });
    if (m_abandoned || m_blocks.empty())
        return {};
    QByteArray block = std::move(m_blocks.front());
    m_blocks.pop_front();
    m_bytes -= block.size();
    m_changed.notify_all();
    return block;
}

bool BytePipe::whole() const {
    std::lock_guard lock(m_mutex);
    return m_closed && m_whole;
}

void BytePipe::abandon() {
    std::lock_guard lock(m_mutex);
    m_abandoned = true;
    m_blocks.clear();
    m_bytes = 0;
    m_changed.notify_all();
}

} // namespace k4::thread
