#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace k4::thread {

// One piece of work on a thread of its own, created and controlled from the
// thread that owns the Worker (the main thread):
// - synchronize() runs a call on the owner thread and blocks the worker until
//   it has returned, so the call never runs concurrently with the work;
// - pause()/resume() close and open a gate that the work passes at its
//   checkpoints;
// - cancel() is cooperative: the work sees isCancelled()/checkpoint() and
//   ends on its own;
// - an exception that leaves the work reaches onError on the owner thread,
//   followed by onFinished, which runs after every end of the work.
// The worker uses a database connection that no other thread touches while
// it runs.
class Worker : public QObject {
public:
    using Work = std::function<void(Worker&)>;

    explicit Worker(Work work, QObject* parent = nullptr);
    // Cancels, drops the calls still waiting for the owner thread (their
    // synchronize() returns false) and waits for the thread to end. Never
    // destroy a running worker from inside one of its own synchronized calls.
    ~Worker() override;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Owner thread, both run there through synchronize().
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onFinished;

    // Starts the work once; a second call does nothing.
    void start();
    bool isStarted() const;
    // true once the work and its onError/onFinished calls are over.
    bool isFinished() const;
    // Owner thread: waits until the work has finished, running its
    // synchronized calls meanwhile. false when the timeout (ms) passed first.
    bool wait(int timeoutMs = -1);

    // Any thread.
    void cancel();
    bool isCancelled() const;
    void pause();
    void resume();
    bool isPaused() const;
    // How often pause() closed the gate so far: work that read something
    // ahead tells by it whether a pause may have come in between.
    unsigned pauses() const;

    // For the work. Runs call on the owner thread (directly when called there)
    // and returns when it has returned; an exception of the call is thrown
    // here. false when the worker is being destroyed and the call did not run.
    bool synchronize(const std::function<void()>& call);
    // Waits while the gate is closed; false once the work is cancelled.
    bool checkpoint();

private:
    struct PendingCall;

    void run();
    void runPendingCalls();
    bool onOwnerThread() const;

    Work m_work;
    std::unique_ptr<QThread> m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_workerWake; // a call ran, the gate opened, cancel, abandon
    std::condition_variable m_ownerWake;  // a call waits, the work finished
    std::deque<PendingCall*> m_pending;
    bool m_started = false;
    bool m_finished = false;
    // Set under m_mutex, as the waits read it; read without it where the
    // work only asks (isCancelled, which a split asks at every element).
    std::atomic<bool> m_cancelled = false;
    bool m_paused = false;
    unsigned m_pauses = 0;
    bool m_abandoned = false;
};

// The message of an exception, for a message box or the log.
QString describe(std::exception_ptr error);

} // namespace k4::thread
