#pragma once

// Shared helpers of the main program and the update tool: the database
// connection parameters, single-value database functions, number and text
// conversions, paths and files, the workstation, the shell and the entry to
// the program's own message dialog.

#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/sys/SystemServices.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace k4::db {
class Transaction;
}

namespace k4::core {

// Which database account the program logs in with: the main program uses the
// application account, the update tool the administrator.
enum class DatabaseAccount { Application, Administrator };
void SetDatabaseAccount(DatabaseAccount account);

QString DatabaseConnectString();
QString DatabaseUser();
QString DatabasePassword();
QString DatabaseCharset();
QString DatabaseClientLibrary();

// The parameters above, ready for a connection.
k4::db::ConnectParams DatabaseConnectParams();

// The server's version text on a short connection of its own; one of two texts
// beginning "Datenbankfehler:" when connecting fails. Never throws.
QString ServerVersionText();

// Runs `work` in one transaction on a short connection of its own and commits
// it. Database errors throw DbError.
void OnOwnConnection(const std::function<void(k4::db::Transaction&)>& work);

// First field of the first row of a SELECT, run on a short connection of its
// own; a single blank for no row, NULL or empty text. Database errors throw
// DbError (the silent policy ends the calling operation).
QString QueryValue(const QString& select, const k4::db::Params& params = {});

// The process-wide shared connection; created unconnected on first use and
// kept until the process ends. A lost attachment (network or shutdown error)
// is connected again once at the next use.
k4::db::Connection& dbMain();

// true while the import lock ('SynBlocking' of "tblsys_status") is 1; read on
// the given connection (dbMain in the main program).
bool ImportExportRunning(k4::db::Connection& connection);
inline bool ImportExportRunning() {
    return ImportExportRunning(dbMain());
}
// The import lock as stored: nothing when its row is missing.
std::optional<bool> ReadImportLock(k4::db::Connection& connection);

// ---- Conversions and texts ------------------------------------------------

// Lightens (mode 1) or darkens (any other mode) each channel by factor × c / 255,
// clamped to 0..255 and rounded half to even. An invalid colour throws
// std::out_of_range.
QColor ShadeColor(const QColor& colour, int mode, double factor);

bool IntToBool(int value);
int BoolToInt(bool value);

// Text to number with a decimal comma (the first '.' counts as one); 0 for
// empty text or text that is no number.
double StrToFloatDef0(const QString& text);
int StrToIntDef0(const QString& text);
// Replaces the first ',' by '.'.
QString CommaToPoint(const QString& text);
// Formats the number in text with a printf-like pattern of one "%f" ("%.3f"),
// with a decimal comma; empty text gives empty text.
QString FormatNumberText(const QString& pattern, const QString& text);
// A number with such a pattern ("%8.2f": 3.12 → "    3,12").
QString FormatNumber(const QString& pattern, double value);
// Rounds to `decimals` places, exact halves of the decimal factor to the even
// neighbour in extended precision (3.125 → 3.12); text::roundToDecimals.
double RoundToDecimals(double value, int decimals);

// Today's weekday in German ("Montag" ...), today from the system services.
QString WeekdayName();
QString WeekdayName(const QDate& date);
// The screen's colour depth and size as the about window shows them.
QString ColorDepthText();
QString ColorDepthText(int bitsPerPixel);
QString ScreenSizeText();

// ---- Paths and files ------------------------------------------------------

// Appends "/" unless the path already ends with one.
QString ZunkChecksBackslash(const QString& path);
// The program folder, ending with "/".
QString ZunksAppPath();
// Size of a file in bytes. A file that cannot be opened throws
// std::runtime_error; a size that cannot be read gives 0.
qint64 FileSizeOf(const QString& fileName);
// Copies source to target in blocks and gives the target the source's
// modification time and permissions. false when the names are equal, a file
// cannot be opened or created, or a read fails before the whole file is copied.
bool CopyFileKeepDate(const QString& source, const QString& target);

// ---- Workstation ----------------------------------------------------------

QString LocalComputerName();
// The first IPv4 address of a host name in dotted form. Throws
// std::runtime_error when the name does not resolve to one.
QString HostIPAddress(const QString& hostName);
// true when a network interface other than loopback is up with an IPv4 address.
bool TcpIpInstalled();

// ---- Shell and the message dialog ------------------------------------------

// Opens a file, folder or address with the desktop; a result of 32 or less
// means failure.
int ShellOpen(const QString& file);

// The program's own message dialog: caption prefix + title, the text and up to
// three buttons. Returns 1 for the first button, 7 for the second, 2 for the
// third or when the dialog is closed without a button.
int ShowDialog(const QString& title, const QString& text, const k4::sys::DialogButton& first,
               const k4::sys::DialogButton& second = {}, const k4::sys::DialogButton& third = {});
// The caption prefix of ShowDialog: "Klarion 4.0  |  " in the main program.
void SetDialogCaptionPrefix(const QString& prefix);
QString DialogCaptionPrefix();

// The windows' debug switch: on when the environment variable KLARION4_DEBUG
// is "1" (the development workstation); windows then show their hidden keys.
bool DebugSwitchOn();

} // namespace k4::core
