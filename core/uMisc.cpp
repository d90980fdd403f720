/*
 * Gives the program free functions for database login, one-off queries, number and German text
 * conversion, files, workstation details and the message dialog. The login functions read the ini
 * file and installation settings at each call, and DatabaseConnectParams gathers their results for
 * the short-lived connections opened here. QueryValue runs through OnOwnConnection, while the
 * import-lock functions work on a connection the caller passes in. Two values are shared by the
 * whole process: the database account and the dialog's caption prefix. The account has to be
 * chosen before connection parameters are built, since user and password are looked up at that
 * moment.
 */
#include "uMisc.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/IniFile.h"
#include "platform/sys/InstallationSettings.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/NumberText.h"
#include "store/SystemStore.h"

#include <QFile>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace k4::core {

using namespace k4;

namespace {

// Stays on the application account until SetDatabaseAccount is called; a change affects only
// parameters built afterwards, not a connection that is already open.
DatabaseAccount g_account = DatabaseAccount::Application;

// An entry holding only spaces counts as missing, because the value is trimmed before the test.
QString networkSetting(const sys::IniFile& ini, const QString& key, const QString& fallback) {
    const QString value = ini.value(QStringLiteral("Network"), key).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

void SetDatabaseAccount(DatabaseAccount account) {
    g_account = account;
}

QString DatabaseConnectString() {
    sys::IniFile ini(sys::programPath(QStringLiteral("daten/Klarion4.ini")));
    ini.load();
    const QString server = networkSetting(ini, QStringLiteral("ServerIP"), QStringLiteral("localhost"));
    const QString port = networkSetting(ini, QStringLiteral("ServerPort"), QStringLiteral("3050"));
    const QString database = sys::InstallationSettings::load().database;
    // The form is server/port:database. With ServerIP "db1", no port and no database setting the
    // result is "db1/3050:klarion4".
    return server + QLatin1Char('/') + port + QLatin1Char(':') +
           (database.isEmpty() ? QStringLiteral("klarion4") : database);
}

QString DatabaseUser() {
    // DatabasePassword makes the same choice from g_account; the two must stay in step or a user
    // is paired with the other account's password.
    return g_account == DatabaseAccount::Administrator ? QStringLiteral("SYSDBA")
                                                       : QStringLiteral("APPLICATION");
}

QString DatabasePassword() {
    const auto settings = sys::InstallationSettings::load();
    return g_account == DatabaseAccount::Administrator ? settings.adminPassword
                                                       : settings.applicationPassword;
}

QString DatabaseCharset() {
    return QStringLiteral("WIN1252");
}

QString DatabaseClientLibrary() {
    return db::clientLibraryName();
}

db::ConnectParams DatabaseConnectParams() {
    db::ConnectParams params;
    params.database = DatabaseConnectString();
    params.user = DatabaseUser();
    params.password = DatabasePassword();
    params.charset = DatabaseCharset();
    // In dialect 3 double quotes mark identifiers and keep their case. Queries with quoted table
    // and column names depend on it; dialect 1 would read those names as string literals.
    params.dialect = 3;
    return params;
}

QString ServerVersionText() {
    try {
        db::Connection connection;
        connection.connect(DatabaseConnectParams());
        QString version = connection.serverVersion();
        connection.disconnect();
        return version;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        // Only a refused login has a text of its own. Any other DbError leaves this handler and
        // reaches the last return, as other standard exceptions do.
        if (error.isLoginRefused())
            return QStringLiteral("Datenbankfehler: Anmeldung fehlgeschlagen!");
    } catch (const std::exception& error) {
        db::logFailure(QString::fromLocal8Bit(error.what()));
    }
    return QStringLiteral("Datenbankfehler: Keine Antwort des Servers!");
}

void OnOwnConnection(const std::function<void(db::Transaction&)>& work) {
    db::Connection connection;
    connection.connect(DatabaseConnectParams());
    {
        // The inner block ends the transaction's life before disconnect. If work throws, commit is
        // skipped and the exception reaches the caller once the transaction and then the
        // connection have been destroyed.
        db::Transaction transaction(connection);
        work(transaction);
        transaction.commit();
    }
    connection.disconnect();
}

QString QueryValue(const QString& select, const db::Params& params) {
    QString value;
    OnOwnConnection([&](db::Transaction& transaction) {
        const db::Dataset result = db::select(transaction, select, params);
        // Both tests are needed before field(0, 0) may be read; without a row, value stays empty
        // and becomes the blank below.
        if (!result.isEmpty() && result.columnCount() > 0)
            value = result.field(0, 0).asString();
    });
    // Callers can't tell NULL, empty text, a missing row and a stored blank apart by the result.
    return value.isEmpty() ? QStringLiteral(" ") : value;
}

db::Connection& dbMain() {
    // After a server restart or a network drop the next use connects again.
    static db::Connection& connection = []() -> db::Connection& {
        static db::Connection shared;
        shared.setReconnecting(true);
        return shared;
    }();
    return connection;
}

std::optional<bool> ReadImportLock(db::Connection& connection) {
    db::Transaction transaction(connection);
    const std::optional<store::ImportLockState> lock = store::SystemStore::importLock(transaction);
    // Committing right after the read keeps no transaction open on the caller's connection; the
    // state has already been copied into lock.
    transaction.commit();
    return lock ? std::optional<bool>(lock->locked) : std::nullopt;
}

bool ImportExportRunning(db::Connection& connection) {
    // A missing lock row counts as "not running"; use ReadImportLock where that case must be told
    // apart.
    return ReadImportLock(connection).value_or(false);
}

// ---- Conversions and texts ------------------------------------------------

QColor ShadeColor(const QColor& colour, int mode, double factor) {
    if (!colour.isValid())
        throw std::out_of_range("ShadeColor needs an explicit red-green-blue colour");
    const double sign = mode == 1 ? 1.0 : -1.0;
    const auto shade = [&](int channel) {
        // The shift is proportional to the channel, so 0 stays 0 in both modes. Channel 200 with
        // factor 50 moves by 39.2: mode 1 gives 239, any other mode 161.
        const double shaded = channel + sign * factor * channel / 255.0;
        return static_cast<int>(std::nearbyint(std::clamp(shaded, 0.0, 255.0)));
    };
    // Alpha isn't carried over; the result is opaque.
    return QColor(shade(colour.red()), shade(colour.green()), shade(colour.blue()));
}

bool IntToBool(int value) {
    // Only 1 is true: 2 and -1 both give false.
    return value == 1;
}

int BoolToInt(bool value) {
    return value ? 1 : 0;
}

double StrToFloatDef0(const QString& text) {
    return k4::text::numberOrZero(text);
}

int StrToIntDef0(const QString& text) {
    bool ok = false;
    // The whole trimmed text must be a decimal integer within int range. "12,5", "0x10" and
    // "3000000000" all give 0, the same result as a real "0"; " 010 " gives 10.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QString CommaToPoint(const QString& text) {
    return k4::text::commaToPoint(text);
}

QString FormatNumberText(const QString& pattern, const QString& text) {
    return k4::text::formatNumberText(pattern, text);
}

QString FormatNumber(const QString& pattern, double value) {
    return k4::text::formatNumber(pattern, value);
}

double RoundToDecimals(double value, int decimals) {
    return k4::text::roundToDecimals(value, decimals);
}

QString WeekdayName(const QDate& date) {
    static const QStringList names = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                                      QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                                      QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                      QStringLiteral("Sonntag")};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one. An invalid date
    // returns 0 there and would index -1, so it is caught first.
    return date.isValid() ? names.at(date.dayOfWeek() - 1) : QString();
}

QString WeekdayName() {
    return WeekdayName(sys::services().today());
}

QString ColorDepthText(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 4:
        return QStringLiteral("16 Farben (4 Bit)");
    case 8:
        return QStringLiteral("256 Farben (8 Bit)");
    case 15:
        return QStringLiteral("32768 Farben (15 Bit)");
    case 16:
        return QStringLiteral("65536 Farben (16 Bit)");
    case 24:
        return QStringLiteral("16,8 Mio. Farben (24 Bit)");
    // 24 and 32 bits share one colour count, because the additional 8 bits add no colours.
    case 32:
        return QStringLiteral("16,8 Mio. Farben (32 Bit)");
    default:
        return QStringLiteral("nicht ermittelbar");
    }
}

QString ColorDepthText() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, depth 0 leads to the "nicht ermittelbar" text.
    return ColorDepthText(screen ? screen->depth() : 0);
}

QString ScreenSizeText() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : QSize();
    return QString::number(size.width()) + QStringLiteral(" x ") + QString::number(size.height());
}

// ---- Paths and files ------------------------------------------------------

QString ZunkChecksBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ZunksAppPath() {
    const QString folder = sys::programFolder();
    // ZunkChecksBackslash would turn an empty folder into "/", the root directory. Callers get
    // this error text in place of a path; nothing is thrown.
    if (folder.isEmpty())
        return QStringLiteral("FEHLER BEI ERMITTLUNG DES APPLIKATIONSPFADES! [uMisc.ZunksAppPath()]");
    return ZunkChecksBackslash(folder);
}

qint64 FileSizeOf(const QString& fileName) {
    QFile file(fileName);
    // Opening first separates an unreadable file from an empty one, since QFile::size alone
    // reports 0 for a missing file too.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + fileName.toStdString() + ": " +
                                 file.errorString().toStdString());
    const qint64 size = file.size();
    return size < 0 ? 0 : size;
}

bool CopyFileKeepDate(const QString& source, const QString& target) {
    // Must come before the target is opened: Truncate would empty the file before it had been
    // read.
    if (source == target)
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr qint64 kBlock = 2048;
    char buffer[kBlock];
    // The size is taken once at the start. 5000 bytes are copied as 2048, 2048 and 904; an empty
    // source skips the loop but still passes on its date and permissions.
    for (qint64 remaining = in.size(); remaining > 0;) {
        const qint64 read = in.read(buffer, std::min(kBlock, remaining));
        // A read of 0 while bytes remain means the source became shorter; stopping here also
        // prevents an endless loop.
        if (read <= 0 || out.write(buffer, read) != read)
            return false;
        remaining -= read;
    }
    // The date while the target is still open, then the attributes: a read-only
    // source would otherwise leave a target that cannot be opened to date it.
    out.flush();
    // Bytes still buffered at this point would be written later and give the target a new
    // modification time, hence the flush before it.
    out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    out.close();
    QFile::setPermissions(target, in.permissions());
    return true;
}

// ---- Workstation ----------------------------------------------------------

QString LocalComputerName() {
    return sys::services().computerName().left(255);
}

QString HostIPAddress(const QString& hostName) {
    // Blocks the calling thread until the lookup has finished.
    const QHostInfo resolved = QHostInfo::fromName(hostName);
    for (const QHostAddress& address : resolved.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    // Also reached when the name has only IPv6 addresses; the number is then that of
    // QHostInfo::NoError.
    throw std::runtime_error("Error reading the IP address. Last Error: " + std::to_string(resolved.error()));
}

bool TcpIpInstalled() {
    // Present when a network interface other than loopback is up with an IPv4 address.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return true;
        }
    }
    return false;
}

// ---- Shell and the message dialog ------------------------------------------

int ShellOpen(const QString& file) {
    return sys::services().shellOpen(file);
}

namespace {

// A function-local static is initialised at first use, so the prefix is ready even for code that
// runs before main.
QString& dialogCaptionPrefix() {
    static QString prefix = QStringLiteral("Klarion 4.0  |  ");
    return prefix;
}

} // namespace

void SetDialogCaptionPrefix(const QString& prefix) {
    dialogCaptionPrefix() = prefix;
}

QString DialogCaptionPrefix() {
    return dialogCaptionPrefix();
}

int ShowDialog(const QString& title, const QString& text, const sys::DialogButton& first,
               const sys::DialogButton& second, const sys::DialogButton& third) {
    // The title follows the prefix directly, so any separator has to be part of the prefix:
    // "Export" becomes "Klarion 4.0  |  Export". Buttons left at their default are passed on as
    // well.
    return sys::services().showDialog({dialogCaptionPrefix() + title, text, {first, second, third}});
}

bool DebugSwitchOn() {
    // Read at each call and compared exactly: unset, "true" or "1 " all leave the switch off.
    return qEnvironmentVariable("KLARION4_DEBUG") == QLatin1String("1");
}

} // namespace k4::core
