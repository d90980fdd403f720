#include "uTransvoys.h"

#include <array>
#include <optional>
#include <utility>

namespace k4::exchange {

namespace {

QChar foldAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(static_cast<char16_t>(u + ('a' - 'A'))) : c;
}

bool matchesAt(const QString& source, qsizetype at, const QString& pattern) {
    for (qsizetype i = 0; i < pattern.size(); ++i)
        if (foldAsciiLetter(source[at + i]) != foldAsciiLetter(pattern[i]))
            return false;
    return true;
}

} // namespace

QString ReplaceTextNoCase(const QString& source, const QString& pattern, const QString& replacement) {
    if (pattern.isEmpty())
        return source;
    QString out;
    out.reserve(source.size());
    qsizetype at = 0;
    while (at < source.size()) {
        if (at + pattern.size() <= source.size() && matchesAt(source, at, pattern)) {
            out += replacement;
            at += pattern.size();
        } else {
            out += source[at++];
        }
    }
    return out;
}

QString EscapeXml(const QString& text) {
    static const std::array<std::pair<QString, QString>, 8> replacements{{
        {QStringLiteral("&"), QStringLiteral("&#38;")},
        {QStringLiteral("\""), QStringLiteral("&#34;")},
        {QStringLiteral("'"), QStringLiteral("&#39;")},
        {QStringLiteral("<"), QStringLiteral("&#60;")},
        {QStringLiteral(">"), QStringLiteral("&#62;")},
        {QString(QChar(0x00B4)), QStringLiteral("&#39;")}, // acute accent
        {QStringLiteral("\n"), QStringLiteral("&#10;")},
        {QStringLiteral("\r"), QStringLiteral("&#13;")},
    }};
    QString out = text;
    for (const auto& [character, reference] : replacements)
        out = ReplaceTextNoCase(out, character, reference);
    return out;
}

namespace {

// The byte of a character in ISO-8859-15: Latin-1 but for eight places,
// where the euro sign and seven letters stand.
std::optional<char> iso8859_15Byte(char32_t c) {
    static constexpr std::pair<char32_t, unsigned char> kChanged[] = {
        {0x20AC, 0xA4}, {0x0160, 0xA6}, {0x0161, 0xA8}, {0x017D, 0xB4},
        {0x017E, 0xB8}, {0x0152, 0xBC}, {0x0153, 0xBD}, {0x0178, 0xBE},
    };
    for (const auto& [character, byte] : kChanged) {
        if (c == character)
            return static_cast<char>(byte);
        if (c == byte)
            return std::nullopt; // the Latin-1 character that gave way
    }
    if (c <= 0xFF)
        return static_cast<char>(c);
    return std::nullopt;
}

// C0 control characters that XML 1.0 does not allow, not even as a reference.
bool isForbiddenControl(char32_t c) {
    return c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r';
}

} // namespace

QByteArray TransferFileBytes(QStringView text, int* replacedControls) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isForbiddenControl(c)) {
            bytes += ' ';
            if (replacedControls)
                ++*replacedControls;
            continue;
        }
        const std::optional<char> latin9 = iso8859_15Byte(c);
        if (latin9)
            bytes += *latin9;
        else
            bytes += "&#" + QByteArray::number(static_cast<quint32>(c)) + ';';
    }
    return bytes;
}

} // namespace k4::exchange
