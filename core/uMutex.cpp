#include "uMutex.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace k4::core {

namespace {

constexpr int kAnswerTimeoutMs = 1000;
const QByteArray kRaiseRequest = "raise\n";

// One guard per user and name. Lock file and socket live in the user's own
// runtime folder (open to nobody else), where no other local user can take
// their names first.
QString perUserPath(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // No usable runtime folder (for example one that belongs to somebody
        // else): the user's own cache folder instead.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        QDir().mkpath(folder);
    }
    return QDir(folder).filePath(name + QLatin1Char('-') + QString::number(::getuid()));
}

} // namespace

InstanceGuard::InstanceGuard(QString name)
    : m_name(perUserPath(name))
    , m_lock(m_name + QStringLiteral(".lock")) {
    m_lock.setStaleLockTime(0); // a lock whose process is gone is stale at once
}

InstanceGuard::~InstanceGuard() {
    if (m_server) {
        m_server->close();
        m_lock.unlock();
    }
}

bool InstanceGuard::Claim() {
    if (m_server)
        return true;
    if (!m_lock.tryLock(0)) {
        askHolderToRaise();
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(m_name); // a socket file left by a crashed holder
    m_server->listen(m_name);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceGuard::acceptRequest);
    return true;
}

void InstanceGuard::acceptRequest() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kRaiseRequest.trimmed()) && m_raiseRequested)
                m_raiseRequested();
        });
    }
}

void InstanceGuard::askHolderToRaise() const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return;
    socket.write(kRaiseRequest);
    socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.disconnectFromServer();
}

} // namespace k4::core
