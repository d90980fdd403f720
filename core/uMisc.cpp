#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"
#include "platform/sys/ProgramFolder.h"

using namespace k4;

namespace {

DatabaseAccount g_account = DatabaseAccount::Application;

QString networkSetting(const sys::IniFile& ini, const QString& key, const QString& fallback)
{
    const QString value = ini.value(QStringLiteral("Network"), key).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

void SetDatabaseAccount(DatabaseAccount account)
{
    g_account = account;
}

QString DatabaseConnectString()
{
    sys::IniFile ini(sys::programPath(QStringLiteral("daten/Klarion4.ini")));
    ini.load();
    const QString server = networkSetting(ini, QStringLiteral("ServerIP"), QStringLiteral("localhost"));
    const QString port = networkSetting(ini, QStringLiteral("ServerPort"), QStringLiteral("3050"));
    const QString database = sys::InstallationSettings::load().database;
    return server + QLatin1Char('/') + port + QLatin1Char(':') +
           (database.isEmpty() ? QStringLiteral("klarion4") : database);
}

QString DatabaseUser()
{
    return g_account == DatabaseAccount::Administrator ? QStringLiteral("SYSDBA") : QStringLiteral("APPLICATION");
}

QString DatabasePassword()
{
    const auto settings = sys::InstallationSettings::load();
    return g_account == DatabaseAccount::Administrator ? settings.adminPassword : settings.applicationPassword;
}

QString DatabaseCharset()
{
    return QStringLiteral("WIN1252");
}

QString DatabaseClientLibrary()
{
    return db::clientLibraryName();
}

db::ConnectParams DatabaseConnectParams()
{
    db::ConnectParams params;
    params.database = DatabaseConnectString();
    params.user = DatabaseUser();
    params.password = DatabasePassword();
    params.charset = DatabaseCharset();
    params.dialect = 3;
    return params;
}

QString ServerVersionText()
{
    try {
        db::Connection connection;
        connection.connect(DatabaseConnectParams());
        QString version = connection.serverVersion();
        connection.disconnect();
        return version;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        if (error.isLoginRefused())
            return QStringLiteral("Datenbankfehler: Anmeldung fehlgeschlagen!");
    } catch (const std::exception& error) {
        db::logFailure(QString::fromLocal8Bit(error.what()));
    }
    return QStringLiteral("Datenbankfehler: Keine Antwort des Servers!");
}

QString QueryValue(const QString& select, const db::Params& params)
{
    db::Connection connection;
    connection.connect(DatabaseConnectParams());
    QString value;
    {
        db::Transaction transaction(connection);
        const db::Dataset result = db::select(transaction, select, params);
        if (!result.isEmpty() && result.columnCount() > 0)
            value = result.field(0, 0).asString();
        transaction.commit();
    }
    connection.disconnect();
    return value.isEmpty() ? QStringLiteral(" ") : value;
}

db::Connection& dbMain()
{
    static db::Connection connection;
    return connection;
}

bool ImportExportRunning(db::Connection& connection)
{
    db::Transaction transaction(connection);
    const db::Dataset result =
        db::select(transaction, QStringLiteral("SELECT \"Wert_Integer\" FROM \"tblsys_status\" "
                                               "WHERE \"Beschreibung\" = ?"),
                   {QStringLiteral("SynBlocking")});
    transaction.commit();
    return !result.isEmpty() && result.field(0, 0).asInteger() == 1;
}
