/*
 * Opens and closes attachments to a Firebird database through the client's object interface and
 * runs single statements on them. A successful connect keeps a copy of its parameters, from which
 * setHeaderPageBuffers opens a second attachment and reattachIfLost connects again. The
 * connection's own attachment ends by a successful detach or by a release, and the cached
 * statements are cleared before either. Each object also enters itself in a process-wide registry,
 * through which disconnectAll reaches it at the program's end.
 */
#include "Connection.h"

#include "DbLog.h"
#include "FbApi.h"
#include "Query.h"
#include "StatementCache.h"
#include "Transaction.h"

#include <ibase.h>

#include <dlfcn.h>

#include <QFileInfo>

#include <mutex>
#include <unordered_set>
#include <vector>

namespace k4::db {

using namespace Firebird;

namespace {

// Every Connection object of the process, so that the program's end can
// disconnect them before the client library shuts down. Created by the first
// Connection, it outlives every Connection, static ones included.
class ConnectionRegistry {
public:
    void add(Connection* connection) {
        const std::lock_guard lock(m_mutex);
        m_connections.insert(connection);
    }
    void remove(Connection* connection) {
        const std::lock_guard lock(m_mutex);
        m_connections.erase(connection);
    }
    // Returns a copy, so the caller walks it without holding the mutex. The pointers stay good
    // only while no Connection is destroyed during that walk.
    std::vector<Connection*> all() const {
        const std::lock_guard lock(m_mutex);
        return {m_connections.begin(), m_connections.end()};
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_set<Connection*> m_connections;
};

// The first call comes from inside a Connection's constructor, so the registry is complete before
// that object is. Statics are destroyed in reverse order of completion, which keeps it alive for
// the destructors of static connections.
ConnectionRegistry& registry() {
    static ConnectionRegistry instance;
    return instance;
}

} // namespace

Connection::Connection()
    : m_statements(std::make_unique<StatementCache>(*this)) {
    registry().add(this);
}

Connection::~Connection() {
    // The quiet form, because an exception leaving a destructor would end the program.
    disconnectQuietly();
    registry().remove(this);
}

void Connection::disconnectQuietly() noexcept {
    try {
        disconnect();
    } catch (const DbError& error) {
        logDbError(error);
        // When the detach throws, disconnect leaves m_attachment set, so the interface must be
        // released here.
        releaseAttachment();
    }
}

void disconnectAll() noexcept {
    for (Connection* connection : registry().all())
        connection->disconnectQuietly();
}

// Leaves m_params and m_lost alone, so dropLostAttachment can use it and still reconnect later.
void Connection::releaseAttachment() noexcept {
    m_statements->clear();
    if (m_attachment)
        m_attachment->release();
    m_attachment = nullptr;
}

namespace {

// Attaches to the database of `params`; with `headerPageBuffers` the
// attachment also writes them into the database's header.
IAttachment* attachDatabase(const ConnectParams& params, std::optional<int> headerPageBuffers) {
    fb::Status status;
    return fb::call({}, [&] {
        IXpbBuilder* builder = fb::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        // The builder is freed by dispose(), not by delete. The local struct does that on a return
        // as well as on an exception.
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{builder};
        builder->insertInt(&status, isc_dpb_sql_dialect, params.dialect);
        builder->insertString(&status, isc_dpb_lc_ctype, params.charset.toLatin1().constData());
        if (params.user)
            builder->insertString(&status, isc_dpb_user_name, params.user->toUtf8().constData());
        if (params.password)
            builder->insertString(&status, isc_dpb_password, params.password->toUtf8().constData());
        // The optional tells "leave the header alone" from 0, which is itself a value to be
        // written.
        if (headerPageBuffers)
            builder->insertInt(&status, isc_dpb_set_page_buffers, *headerPageBuffers);

        fb::Ref<IProvider> provider(fb::master()->getDispatcher());
        return provider->attachDatabase(&status, params.database.toLocal8Bit().constData(),
                                        builder->getBufferLength(&status), builder->getBuffer(&status));
    });
}

// A whole number of an information buffer: `length` bytes, the lowest first.
unsigned littleEndian(const unsigned char* at, unsigned length) {
    // The bytes 0x2C 0x01 give 0x2C + 0x100 = 300. Bytes beyond the size of an unsigned are
    // ignored.
    unsigned value = 0;
    for (unsigned i = 0; i < length && i < sizeof value; ++i)
        value |= static_cast<unsigned>(at[i]) << (8 * i);
    return value;
}

// The value of a number item of a database information buffer (item, two
// bytes of length, the value); 0 when the item is not there.
int infoNumber(const unsigned char* buffer, const unsigned char* end, unsigned char item) {
    // Each step needs the three bytes of item and length inside the buffer. An item with a 4-byte
    // value moves the position on by 7, and a length reaching past the end stops the search with
    // 0.
    for (const unsigned char* at = buffer; at + 3 <= end && *at != isc_info_end;) {
        const unsigned length = littleEndian(at + 1, 2);
        if (at + 3 + length > end)
            break;
        if (*at == item)
            return static_cast<int>(littleEndian(at + 3, length));
        at += 3 + length;
    }
    return 0;
}

} // namespace

void Connection::connect(const ConnectParams& params) {
    if (m_attachment)
        throw UsageError("Connection::connect on a connected connection");
    // Looked up before attaching, so an unsupported name fails without leaving an attachment open.
    const auto charset = text::charsetByName(params.charset);
    if (!charset)
        throw UsageError("Connection::connect: unsupported character set " + params.charset.toStdString());

    // May throw. The members below change only after it succeeds, so a failed reconnect keeps
    // m_params and m_lost for the next attempt.
    m_attachment = attachDatabase(params, std::nullopt);
    m_charset = *charset;
    m_textCodePage = params.textCodePage.value_or(*charset);
    m_dialect = params.dialect;
    m_params = params;
    m_lost = false;
    ++m_attachmentNumber;
}

void Connection::disconnect() {
    // Forgotten even when nothing is attached: a connection that was dropped as lost must not come
    // back after an explicit disconnect.
    m_params.reset();
    m_lost = false;
    if (!m_attachment)
        return;
    m_statements->clear();
    fb::Status status;
    fb::call({}, [&] { m_attachment->detach(&status); });
    // A successful detach releases the interface.
    m_attachment = nullptr;
}

QString Connection::serverVersion() {
    const unsigned char items[] = {isc_info_version, isc_info_end};
    unsigned char buffer[512] = {};
    fb::Status status;
    fb::call({}, [&] { attachment()->getInfo(&status, sizeof items, items, sizeof buffer, buffer); });

    // Layout: item, 2-byte length, number of strings, then length-prefixed strings.
    if (buffer[0] != isc_info_version)
        return {};
    // Only the first string is returned. Its length is one byte, so the text ends at offset 260 at
    // the latest, within the 512 bytes.
    const int count = buffer[3];
    if (count < 1)
        return {};
    const int length = buffer[4];
    return QString::fromLatin1(reinterpret_cast<const char*>(buffer + 5), length);
}

PageCache Connection::pageCache() {
    const unsigned char items[] = {isc_info_set_page_buffers, isc_info_num_buffers, isc_info_db_class,
                                   isc_info_end};
    unsigned char buffer[64] = {};
    fb::Status status;
    fb::call({}, [&] { attachment()->getInfo(&status, sizeof items, items, sizeof buffer, buffer); });
    const unsigned char* end = buffer + sizeof buffer;
    // An item the server leaves out reads as 0, and a missing database class therefore as not
    // shared.
    return {infoNumber(buffer, end, isc_info_set_page_buffers), infoNumber(buffer, end, isc_info_num_buffers),
            infoNumber(buffer, end, isc_info_db_class) == isc_info_db_class_server_access};
}

void Connection::setHeaderPageBuffers(int pages) {
    if (!m_params)
        throw UsageError("Connection::setHeaderPageBuffers on a connection that is not connected");
    // Attaching is what writes the header; this second attachment has no other work and is closed
    // at once.
    IAttachment* setting = attachDatabase(*m_params, pages);
    fb::Status status;
    fb::call({}, [&] {
        try {
            setting->detach(&status);
        } catch (...) {
            // No member holds this pointer, so a failed detach must release it here before the
            // error goes on.
            setting->release();
            throw;
        }
    });
}

bool Connection::execute(const QString& sql, const Params& params) noexcept {
    try {
        // Query is declared after the transaction it uses and so is destroyed before it, also when
        // an exception skips the commit.
        Transaction transaction(*this);
        Query query(transaction, sql);
        query.run(params);
        transaction.commit();
        return true;
    } catch (const DbError& error) {
        logDbError(error);
    } catch (const std::exception& error) {
        logFailure(QString::fromLocal8Bit(error.what()), sql);
    }
    return false;
}

// Unlike disconnect, this keeps m_params, since reattachIfLost needs them.
bool Connection::dropLostAttachment(const DbError& error) {
    if (!m_reconnecting || !m_attachment || !m_params || !error.isConnectionLost())
        return false;
    logDbError(error);
    m_statements->clear();
    fb::Status status;
    try {
        fb::call({}, [&] { m_attachment->detach(&status); });
        m_attachment = nullptr; // a successful detach releases the interface
    } catch (const DbError&) {
        releaseAttachment(); // the server side is gone already
    }
    m_lost = true;
    return true;
}

void Connection::reattachIfLost() {
    if (!m_lost || !m_params)
        return;
    // A copy, because connect assigns to m_params while its argument is in use.
    const ConnectParams params = *m_params;
    connect(params);
}

IAttachment* Connection::attachment() const {
    // serverVersion and pageCache fetch the pointer here, so without an attachment they raise an
    // error instead of calling through null.
    if (!m_attachment)
        throw DbError(QStringLiteral("Keine Verbindung zur Datenbank."), -901, 0);
    return m_attachment;
}

QString clientLibraryName() {
    // dladdr names the shared object that contains the given function's address; the fixed name
    // below serves when it finds none.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Firebird::fb_get_master_interface), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    return QStringLiteral("libfbclient.so");
}

QString quoteIdentifier(QStringView name) {
    QString quoted = name.toString();
    // The name a"b becomes "a""b" once the outer quotes are added.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The sum carries no parentheses, so it suits ORDER BY or MIN() but not a place beside a stronger
// operator such as *.
QString unindexed(const QString& integerColumn) {
    return integerColumn + QStringLiteral(" + 0");
}

} // namespace k4::db
