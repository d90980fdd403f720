#pragma once

// The update check: the maker's version-check page opens in the workstation's
// web browser with the product code and the installed version in its address;
// the page itself shows whether a newer version exists.

#include <QString>

namespace k4::core {

// Percent-encoding of a text in the workstation's code page (WIN1252): letters,
// digits, "-", "." and "_" stay, a blank becomes "+" or "%20", every other byte
// "%" and two upper-case hexadecimal digits.
QString UrlEncode(const QString& text, bool blankAsPlus);

class TMaintenance {
public:
    // The address of the version-check page for a program version on a help
    // server (scheme and host).
    static QString UpdateCheckAddress(const QString& helpServer, const QString& version);

    // Opens the version-check page of the installation's help server for the
    // running program's version; the shell's result is not looked at.
    void CheckForUpdates();
};

} // namespace k4::core
