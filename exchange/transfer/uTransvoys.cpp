#include "uTransvoys.h"

#include "platform/text/Latin9.h"

#include <array>
#include <charconv>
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

// C0 control characters that XML 1.0 does not allow, not even as a reference.
bool isForbiddenControl(char32_t c) {
    return c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r';
}

// Appends one character as TransferFileBytes writes it; true when it was a
// control character written as a blank.
template <typename Bytes> bool appendTransferByte(Bytes& bytes, char32_t c) {
    if (isForbiddenControl(c)) {
        bytes.push_back(' ');
        return true;
    }
    if (c < 0xA0) {
        bytes.push_back(static_cast<char>(c));
        return false;
    }
    if (const std::optional<unsigned char> latin9 = text::latin9Byte(c)) {
        bytes.push_back(static_cast<char>(*latin9));
        return false;
    }
    char reference[16] = "&#";
    char* end = std::to_chars(reference + 2, reference + sizeof reference - 1, static_cast<quint32>(c)).ptr;
    *end++ = ';';
    bytes.append(reference, end - reference);
    return false;
}

// The reference EscapeXml writes for the character, none for any other.
constexpr const char* xmlReference(char32_t c) {
    switch (c) {
    case U'&':
        return "&#38;";
    case U'"':
        return "&#34;";
    case U'\'':
    case 0x00B4: // acute accent
        return "&#39;";
    case U'<':
        return "&#60;";
    case U'>':
        return "&#62;";
    case U'\n':
        return "&#10;";
    case U'\r':
        return "&#13;";
    default:
        return nullptr;
    }
}

// The next character of UTF-8 text at p (before end), p moved behind it; a
// byte that starts no valid sequence is the replacement character.
char32_t nextCharacter(const unsigned char*& p, const unsigned char* end) {
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    const int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead >= 0xF5 || end - p < more)
        return 0xFFFD;
    char32_t c = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (p[i] & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    p += more;
    return c;
}

} // namespace

QByteArray TransferFileBytes(QStringView text, int* replacedControls) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        if (appendTransferByte(bytes, c) && replacedControls)
            ++*replacedControls;
    return bytes;
}

namespace {

// Which bytes a name (false) or an escaped text (true) keeps as they are:
// printable ASCII, without the characters EscapeXml replaces in a text.
constexpr std::array<bool, 256> plainBytes(bool escapeXml) {
    std::array<bool, 256> plain{};
    for (unsigned b = 0x20; b < 0x80; ++b)
        plain[b] = !(escapeXml && xmlReference(b));
    return plain;
}
constexpr std::array<std::array<bool, 256>, 2> kPlainBytes = {plainBytes(false), plainBytes(true)};

} // namespace

void AppendTransferFileBytes(std::string& out, QByteArrayView utf8, bool escapeXml) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    const std::array<bool, 256>& plain = kPlainBytes[escapeXml ? 1 : 0];
    // Printable ASCII without markup stays as it is: such a run is taken whole.
    while (p < end) {
        const auto* run = p;
        while (p < end && plain[*p])
            ++p;
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        const char32_t c = nextCharacter(p, end);
        if (const char* reference = escapeXml ? xmlReference(c) : nullptr)
            out.append(reference);
        else
            appendTransferByte(out, c);
    }
}

} // namespace k4::exchange
