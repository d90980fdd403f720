#include "uTransvoys.h"

#include <array>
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

} // namespace k4::exchange
