#include "BytePipe.h"

namespace k4::thread {

BytePipe::BytePipe(qsizetype capacity)
    : m_capacity(capacity) {
}

bool BytePipe::write(QByteArrayView bytes) {
    std::unique_lock lock(m_mutex);
    if (bytes.isEmpty())
        return !m_abandoned;
    // A block larger than the whole capacity still passes once the pipe is empty.
    m_changed.wait(lock, [&] { return m_abandoned || m_bytes == 0 || m_bytes + bytes.size() <= m_capacity; });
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
    m_changed.wait(lock, [&] { return m_abandoned || m_closed || !m_blocks.empty(); });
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
