#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace k4::core {

// The single-instance guard: the first process of a user holds a lock file and
// listens on a local socket of the same name; a second process finds the lock
// taken, asks the first through the socket to bring its main window to the
// front, and ends.
class InstanceGuard : public QObject {
public:
    explicit InstanceGuard(QString name = QStringLiteral("MyKlarion4Mutex"));
    ~InstanceGuard() override;

    // true: no other instance runs and this process now holds the guard.
    // false: another instance runs and has been asked to come to the front.
    bool Claim();
    bool isHeld() const { return m_server != nullptr; }
    // The local socket's path; the lock file is the same path with ".lock".
    const QString& socketPath() const { return m_name; }

    // What the holder does when a later start asks it to come to the front.
    void setRaiseRequested(std::function<void()> handler) { m_raiseRequested = std::move(handler); }

private:
    void acceptRequest();
    void askHolderToRaise() const;

    QString m_name;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_raiseRequested;
};

} // namespace k4::core
