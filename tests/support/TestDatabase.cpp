/*
 * Builds a private database and program folder inside a temporary folder and hands out the
 * parameters to connect to it. Settings come from environment variables and a credentials file,
 * and a missing one throws, so a misconfigured run stops at once with the name of what is absent.
 * The constructor copies the template, links the shared data folders and writes the configuration
 * and credentials files. Code that finds its database through the environment needs activate()
 * first, while connectAdmin() works without it.
 */
#include "TestDatabase.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include <grp.h>
#include <unistd.h>

namespace k4::test {

namespace {

// A variable that is set but empty counts as missing too.
QString requiredEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test");
    return value;
}

// One password of the installation's credentials file that scripts/test names
// (KLARION4_TEST_CREDENTIALS): the passwords never travel in the environment.
QString credential(const QString& key) {
    const QString path = requiredEnvironment("KLARION4_TEST_CREDENTIALS");
    sys::IniFile file(path);
    if (!file.load())
        throw std::runtime_error("cannot read the credentials file " + path.toStdString());
    const QString value = file.value(QStringLiteral("Credentials"), key);
    if (value.isEmpty())
        throw std::runtime_error(key.toStdString() + " is missing in " + path.toStdString());
    return value;
}

// Links rather than copies, so tests share the build's data and must not write into it. A folder
// the build does not have is skipped.
void linkDataFolder(const QString& dataFolder, const QString& name) {
    const QString source = QDir(QStringLiteral(K4_BUILD_DATEN_DIR)).filePath(name);
    if (QFileInfo::exists(source))
        QFile::link(source, QDir(dataFolder).filePath(name));
}

} // namespace

QString valueOf(db::Connection& connection, const QString& sql, const db::Params& params) {
    db::Transaction transaction(connection);
    const db::Dataset data = db::select(transaction, sql, params);
    return data.isEmpty() ? QString() : data.field(0, 0).asString();
}

// The name is compared with the stored relation name, so its case must match. System indexes are
// left out.
void recomputeIndexStatistics(db::Connection& connection, const QString& table) {
    db::Transaction transaction(connection);
    const db::Dataset indexes = db::select(
        transaction,
        "SELECT TRIM(RDB$INDEX_NAME) AS NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
        "(CAST(? AS VARCHAR(63)) IS NULL OR RDB$RELATION_NAME = ?)",
        {table.isEmpty() ? QVariant() : QVariant(table), table});
    // The catalogue pads names with blanks, hence the TRIM in the query; the quotes keep the case
    // of the index name. An empty table name is bound as NULL, which makes the filter true for
    // every table.
    for (int r = 0; r < indexes.rowCount(); ++r)
        db::exec(transaction,
                 QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(indexes.field(r, "NAME").asString()));
    transaction.commit();
}

QString adminPassword() {
    return credential(QStringLiteral("AdminPassword"));
}

QString applicationPassword() {
    return credential(QStringLiteral("ApplicationPassword"));
}

void shareWithServer(const QString& path) {
    const QByteArray group = qgetenv("KLARION4_TEST_SERVER_GROUP");
    if (group.isEmpty())
        return;
    const struct group* entry = ::getgrnam(group.constData());
    // A uid of -1 leaves the owner unchanged, so only the group changes. An unknown group gives a
    // null entry and throws before it is dereferenced.
    if (!entry || ::chown(QFile::encodeName(path).constData(), static_cast<uid_t>(-1), entry->gr_gid) != 0)
        throw std::runtime_error("cannot give " + path.toStdString() + " to the server's group " +
                                 group.toStdString());
    const QFileDevice::Permissions shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // A folder also needs the execute bits, without which the group could not reach the files
    // inside. The result is 0770 for a folder and 0660 for a file.
    QFile::setPermissions(
        path, QFileInfo(path).isDir() ? shared | QFileDevice::ExeOwner | QFileDevice::ExeGroup : shared);
}

TestDatabase::TestDatabase(Content content) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    shareWithServer(m_dir.path());
    const QString templateFile = requiredEnvironment(content == Content::Demo ? "KLARION4_TEST_DEMO_TEMPLATE"
                                                                              : "KLARION4_TEST_TEMPLATE");
    m_file = m_dir.filePath(QStringLiteral("klarion4.fdb"));
    if (!QFile::copy(templateFile, m_file))
        throw std::runtime_error("cannot copy the template database " + templateFile.toStdString());
    // QFile::copy takes over the template's permissions, so a read-only template would give a
    // database nobody can write. This also covers runs without a server group, where
    // shareWithServer returns early.
    QFile::setPermissions(m_file,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    shareWithServer(m_file);

    m_programFolder = m_dir.filePath(QStringLiteral("program"));
    const QString daten = QDir(m_programFolder).filePath(QStringLiteral("daten"));
    QDir().mkpath(daten);
    for (const char* name : {"reports", "img", "help", "scripts"})
        linkDataFolder(daten, QString::fromLatin1(name));

    // Written per test and not linked, because the server address and port belong to this run.
    sys::IniFile ini(QDir(daten).filePath(QStringLiteral("Klarion4.ini")));
    ini.setValue(QStringLiteral("Network"), QStringLiteral("ServerIP"), server());
    ini.setValue(QStringLiteral("Network"), QStringLiteral("ServerPort"), port());
    ini.save();

    sys::IniFile credentials(QDir(daten).filePath(QStringLiteral("Klarion4.credentials")));
    credentials.setValue(QStringLiteral("Credentials"), QStringLiteral("ApplicationPassword"),
                         applicationPassword());
    credentials.setValue(QStringLiteral("Credentials"), QStringLiteral("AdminPassword"), adminPassword());
    // The database entry is the bare file path; server and port stand in the configuration file.
    credentials.setValue(QStringLiteral("Credentials"), QStringLiteral("Database"), m_file);
    credentials.save();
    // Leaves the passwords readable by the owner only; the file has to exist before its
    // permissions can be set.
    QFile::setPermissions(credentials.path(), QFile::ReadOwner | QFile::WriteOwner);
}

// The temporary folder goes with m_dir, taking the database copy and the program folder along.
TestDatabase::~TestDatabase() = default;

// The variable holds server and port with a slash between: "localhost/3051" gives "localhost" here
// and "3051" from port().
QString TestDatabase::server() const {
    return requiredEnvironment("KLARION4_TEST_SERVER").section(QLatin1Char('/'), 0, 0);
}

QString TestDatabase::port() const {
    return requiredEnvironment("KLARION4_TEST_SERVER").section(QLatin1Char('/'), 1, 1);
}

QString TestDatabase::connectString() const {
    return server() + QLatin1Char('/') + port() + QLatin1Char(':') + m_file;
}

db::ConnectParams TestDatabase::adminParams() const {
    db::ConnectParams params;
    params.database = connectString();
    params.user = QStringLiteral("SYSDBA");
    params.password = adminPassword();
    return params;
}

db::ConnectParams TestDatabase::applicationParams() const {
    db::ConnectParams params;
    params.database = connectString();
    params.user = QStringLiteral("APPLICATION");
    params.password = applicationPassword();
    return params;
}

// The environment belongs to the whole process and is not restored, so the database activated last
// stays in effect.
void TestDatabase::activate() const {
    qputenv("KLARION4_PROGRAM_DIR", m_programFolder.toLocal8Bit());
    // The credentials file of the program folder names the database; the
    // variables of the test run must not override it.
    qunsetenv("KLARION4_DATABASE");
}

std::unique_ptr<db::Connection> TestDatabase::connectAdmin() const {
    auto connection = std::make_unique<db::Connection>();
    connection->connect(adminParams());
    return connection;
}

} // namespace k4::test
