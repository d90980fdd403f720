/*
 * Opens the version-check page in the shell: CheckForUpdates loads the configuration and web
 * links, UpdateCheckAddress joins server, product code and version, and UrlEncode escapes the
 * version for the query.
 */
#include "uMaintenance.h"

#include "uConfig.h"
#include "uMisc.h"

#include "WebLinks.h"
#include "platform/text/Codec.h"

namespace k4::core {

namespace {

const QString kProductCode = QStringLiteral("klarion");

// Only ASCII ranges pass, independent of the locale, so WIN1252 umlaut bytes get escaped.
bool keptUnchanged(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_';
}

} // namespace

QString UrlEncode(const QString& text, bool blankAsPlus) {
    QString result;
    // The unsigned cast keeps bytes above 0x7F from going negative where char is signed: "ü" is FC
    // and gives "%FC"; the padding turns a tab into "%09".
    for (const char byte : k4::text::encode(k4::text::Charset::Win1252, text)) {
        if (byte == ' ')
            result += blankAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        else if (keptUnchanged(byte))
            result += QLatin1Char(byte);
        else
            result += QLatin1Char('%') + QString::number(static_cast<unsigned char>(byte), 16)
                                             .rightJustified(2, QLatin1Char('0'))
                                             .toUpper();
    }
    return result;
}

QString TMaintenance::UpdateCheckAddress(const QString& helpServer, const QString& version) {
    // The server goes in unencoded and the path brings its own leading slash; version "4.1 b" ends
    // the address as "v1=4.1%20b".
    return helpServer + QStringLiteral("/version/check.php?a1=") + kProductCode + QStringLiteral("&v1=") +
           UrlEncode(version, false);
}

void TMaintenance::CheckForUpdates() {
    TConfiguration configuration;
    configuration.Load();
    ShellOpen(UpdateCheckAddress(WebLinks::Load().HelpServer, configuration.ProgramVersion));
}

} // namespace k4::core
