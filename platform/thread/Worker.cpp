/*
 * Runs one piece of work on its own thread and carries calls from it back to the owner thread.
 * synchronize() queues a call and sleeps; the owner takes it out in runPendingCalls(), from its
 * event loop or from wait(), and wakes the worker with the outcome. One mutex guards the state
 * behind both condition variables: m_workerWake for the worker's side, m_ownerWake for wait(). The
 * callbacks at the end take the same route, before the work counts as finished.
 */
#include "Worker.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace k4::thread {

// Lives on the stack of the synchronize() that queued it, so the pointer in m_pending is good only
// while that function waits.
struct Worker::PendingCall {
    const std::function<void()>* call;
    bool done = false;
    std::exception_ptr error;
};

Worker::Worker(Work work, QObject* parent)
    : QObject(parent)
    , m_work(std::move(work)) {
}

Worker::~Worker() {
    {
        // All of this changes under one lock: a worker held at a checkpoint or in synchronize()
        // wakes and returns, and a later synchronize() queues nothing. Otherwise the wait for the
        // thread below could last forever.
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_paused = false;
        m_abandoned = true;
        m_pending.clear(); // their synchronize() returns false
    }
    m_workerWake.notify_all();
    if (m_thread)
        m_thread->wait();
}

void Worker::start() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started)
            return;
        m_started = true;
    }
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

bool Worker::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

bool Worker::isFinished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool Worker::wait(int timeoutMs) {
    // One deadline covers the whole wait, however many calls run meanwhile; a call already running
    // is not cut short. With a negative timeout it is not used.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Runs without the lock, since the calls may use this Worker themselves.
        runPendingCalls();
        std::unique_lock lock(m_mutex);
        if (!m_started)
            return true;
        const auto ready = [this] { return m_finished || !m_pending.empty(); };
        if (timeoutMs < 0)
            m_ownerWake.wait(lock, ready);
        else if (!m_ownerWake.wait_until(lock, deadline, ready))
            return false;
        if (m_finished && m_pending.empty()) {
            lock.unlock();
            // m_finished is set shortly before the thread function returns; this waits for the
            // thread itself.
            m_thread->wait();
            return true;
        }
    }
}

void Worker::cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_paused = false;
    }
    m_workerWake.notify_all();
}

bool Worker::isCancelled() const {
    return m_cancelled;
}

void Worker::pause() {
    std::lock_guard lock(m_mutex);
    // After a cancel the gate stays open, so a late pause() neither holds the work nor counts.
    if (!m_cancelled) {
        m_paused = true;
        ++m_pauses;
    }
}

void Worker::resume() {
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_workerWake.notify_all();
}

bool Worker::isPaused() const {
    std::lock_guard lock(m_mutex);
    return m_paused;
}

unsigned Worker::pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

bool Worker::checkpoint() {
    std::unique_lock lock(m_mutex);
    // Cancel outranks pause: cancelled work passes at once and gets false.
    m_workerWake.wait(lock, [this] { return !m_paused || m_cancelled; });
    return !m_cancelled;
}

bool Worker::onOwnerThread() const {
    return QThread::currentThread() == thread();
}

bool Worker::synchronize(const std::function<void()>& call) {
    if (onOwnerThread()) {
        call();
        return true;
    }
    PendingCall pending{&call, false, nullptr};
    {
        std::unique_lock lock(m_mutex);
        if (m_abandoned)
            return false;
        m_pending.push_back(&pending);
        // The owner's event loop runs the call; wait() runs it too.
        QMetaObject::invokeMethod(
            this, [this] { runPendingCalls(); }, Qt::QueuedConnection);
        // The queued event serves an owner in its event loop, this signal one blocked in wait().
        // Whichever comes first takes the call; the other finds the queue empty and does nothing.
        m_ownerWake.notify_all();
        m_workerWake.wait(lock, [&] { return pending.done || m_abandoned; });
        if (!pending.done)
            return false;
    }
    if (pending.error)
        std::rethrow_exception(pending.error);
    return true;
}

// Takes the calls one at a time and runs each with the lock released, so a call may pause, cancel
// or query the worker without a deadlock.
void Worker::runPendingCalls() {
    for (;;) {
        PendingCall* pending = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty())
                return;
            pending = m_pending.front();
            m_pending.pop_front();
        }
        std::exception_ptr error;
        // An exception must not escape into the owner's event loop; it is kept and thrown again in
        // synchronize().
        try {
            (*pending->call)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            pending->error = error;
            pending->done = true;
        }
        // Once done is set and the lock released, the waiting function may return and its
        // PendingCall be gone, so nothing here may touch it any more.
        m_workerWake.notify_all();
    }
}

void Worker::run() {
    std::exception_ptr error;
    try {
        m_work(*this);
    } catch (...) {
        error = std::current_exception();
    }
    // What the owner is told may itself throw; it ends here all the same.
    try {
        if (error && onError)
            synchronize([&] { onError(error); });
    } catch (...) {
    }
    try {
        if (onFinished)
            synchronize([&] { onFinished(); });
    } catch (...) {
    }
    {
        // Set only after both callbacks, so that wait() goes on running calls until they are over.
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_ownerWake.notify_all();
}

QString describe(std::exception_ptr error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unbekannter Fehler");
}

} // namespace k4::thread
