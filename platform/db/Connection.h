#pragma once

#include "Dataset.h"
#include "DbError.h"
#include "Params.h"

#include "platform/text/Codec.h"

#include <QString>

#include <memory>
#include <optional>

namespace Firebird {
class IAttachment;
}

namespace k4::db {

class StatementCache;

struct ConnectParams {
    QString database;                // "server/port:alias", or a file path for the embedded engine
    std::optional<QString> user;     // none: no user name is sent at all
    std::optional<QString> password; // none: no password is sent at all
    QString charset = QStringLiteral("WIN1252");
    // The code page the bytes of text are read and written in, where it is not
    // the character set announced to the server: a second-generation file is
    // opened as WIN1251, but its columns without a character set hold Western
    // (Windows-1252) bytes, which the server hands over unchanged.
    std::optional<text::Charset> textCodePage;
    int dialect = 3;
};

// How the server keeps the database's pages in memory.
struct PageCache {
    int headerBuffers = 0; // the pages the header asked for when the server opened the database;
                           // 0: the server's default
    int buffers = 0;       // the pages of the cache this attachment works with
    bool shared = false;   // one cache for every attachment (SuperServer); else one per attachment
};

// One attachment to a Firebird database. Used by one thread at a time.
// connect, disconnect and serverVersion throw DbError; execute never throws.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void connect(const ConnectParams& params);
    void disconnect();
    // disconnect, with a failure written to the debug log and the attachment
    // given up; never throws.
    void disconnectQuietly() noexcept;
    bool isConnected() const { return m_attachment != nullptr; }

    // A connection that reconnects keeps its parameters: when starting a
    // transaction fails because the attachment was lost (a network error, the
    // server or the database shut down, the attachment ended by the
    // administrator), it connects again once and starts the transaction on the
    // new attachment. When that attempt fails too, the error is thrown and the
    // next transaction tries once more. Off by default.
    void setReconnecting(bool on) { m_reconnecting = on; }

    // Used by Transaction: gives up an attachment that the error shows to be
    // lost, when this connection reconnects; false leaves everything as is.
    bool dropLostAttachment(const DbError& error);
    // Connects again after dropLostAttachment; nothing when nothing was lost.
    // Throws DbError when the server cannot be reached.
    void reattachIfLost();

    // The server's version text as the client reports it, for example
    // "LI-V6.3.11.33703 Firebird 3.0".
    QString serverVersion();

    // The page cache of the database as the server reports it.
    PageCache pageCache();
    // Writes `pages` into the database's header as the size of its page
    // cache (0: the server's default), through an attachment of its own with
    // this connection's parameters; the administrator's or the owner's only.
    // The server takes it when it next opens the database.
    void setHeaderPageBuffers(int pages);

    // Runs one statement in a short transaction of its own and commits at once.
    // false on any failure (the transaction is rolled back); never throws.
    bool execute(const QString& sql, const Params& params = {}) noexcept;

    // The character set announced to the server.
    text::Charset charset() const { return m_charset; }
    // The code page text crosses the client library in.
    text::Charset textCodePage() const { return m_textCodePage; }
    int dialect() const { return m_dialect; }
    QByteArray encode(QStringView text) const { return text::encode(m_textCodePage, text); }
    QString decode(QByteArrayView bytes) const { return text::decode(m_textCodePage, bytes); }

    Firebird::IAttachment* attachment() const;
    // Counts the attachments made: statements prepared on an earlier one are
    // of no use on this one.
    quint64 attachmentNumber() const { return m_attachmentNumber; }

    // The statements kept prepared on this connection's attachment.
    StatementCache& statements() { return *m_statements; }

private:
    void releaseAttachment() noexcept;

    Firebird::IAttachment* m_attachment = nullptr;
    // Freed before the attachment they were prepared on.
    std::unique_ptr<StatementCache> m_statements;
    bool m_reconnecting = false;
    bool m_lost = false;                   // dropped, not yet connected again
    std::optional<ConnectParams> m_params; // of the last connect, while connected or lost
    text::Charset m_charset = text::Charset::Win1252;
    text::Charset m_textCodePage = text::Charset::Win1252;
    int m_dialect = 3;
    quint64 m_attachmentNumber = 0;
};

// Disconnects every connection of the process that is still connected; a
// failure goes to the debug log and the attachment is given up. For the
// program's end, when no other thread uses a connection any more.
void disconnectAll() noexcept;

// The client library that is actually loaded (its file name).
QString clientLibraryName();

// Double-quotes an identifier for SQL text, doubling embedded quotes.
QString quoteIdentifier(QStringView name);

// An integer column of SQL text ("w.\"WrtID\"") as an expression that no
// index serves, for ordering or taking the smallest of the few rows that a
// condition on another index finds. By the column itself Firebird walks the
// column's index from its first entry and tests each entry against the
// condition's index, so the statement would cost more the more rows the
// table holds.
QString unindexed(const QString& integerColumn);

} // namespace k4::db
