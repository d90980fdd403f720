/*
 * Converts between UTF-16 text and three single-byte code pages, and reports characters that a
 * code page can't hold. Bytes below 0x80 are the same in all of them and bypass the tables; the
 * upper half goes through a 128-entry table when decoding and through a hash map built from that
 * same table when encoding. encode() doesn't fail but writes a question mark, so code that must
 * not lose text calls firstUnrepresentable() beforehand and shows the result with
 * unstorableCharacterMessage().
 */
#include "Codec.h"

#include "Latin9.h"

#include <array>
#include <unordered_map>

namespace k4::text {
namespace {

// Upper halves (bytes 0x80-0xFF) of the single-byte code pages. Bytes that a code
// page leaves undefined map to the C1 control of the same value, so every byte
// survives a round trip.
constexpr std::array<char16_t, 128> kWin1252{{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
}};
constexpr std::array<char16_t, 128> kWin1251{{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
}};
// Filled at compile time, so latin9Character() has to stay constexpr. The counter is an int
// because an unsigned char could never exceed 0xFF and the loop would not end.
constexpr auto kIso885915 = [] {
    std::array<char16_t, 128> table{};
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        table[byte - 0x80] = latin9Character(static_cast<unsigned char>(byte));
    return table;
}();

// Win1252 leaves the switch and shares the final return, so the function has a result for any
// value of the enum.
const std::array<char16_t, 128>& upperHalf(Charset charset) {
    switch (charset) {
    case Charset::Win1251:
        return kWin1251;
    case Charset::Iso8859_15:
        return kIso885915;
    case Charset::Win1252:
        break;
    }
    return kWin1252;
}

using ReverseTable = std::unordered_map<char16_t, char>;

// Inverts a table: the entry at index i belongs to byte 0x80 + i. emplace() keeps an existing
// entry, so if two bytes shared a character, the lower byte would be used for encoding.
ReverseTable buildReverse(const std::array<char16_t, 128>& table) {
    ReverseTable reverse;
    for (int i = 0; i < 128; ++i)
        reverse.emplace(table[i], static_cast<char>(0x80 + i));
    return reverse;
}

// The first call builds all three maps, whichever is asked for. They live until the program ends,
// so callers may hold the reference, and C++ guarantees that concurrent first calls build them
// once.
const ReverseTable& reverseTable(Charset charset) {
    static const ReverseTable win1252 = buildReverse(kWin1252);
    static const ReverseTable win1251 = buildReverse(kWin1251);
    static const ReverseTable iso885915 = buildReverse(kIso885915);
    switch (charset) {
    case Charset::Win1251:
        return win1251;
    case Charset::Iso8859_15:
        return iso885915;
    case Charset::Win1252:
        break;
    }
    return win1252;
}

} // namespace

// Each byte gives exactly one UTF-16 unit, so the result's size is known in advance and its memory
// can stay uninitialised until the loop fills it.
QString decode(Charset charset, QByteArrayView bytes) {
    const auto& table = upperHalf(charset);
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char c : bytes) {
        // char may be signed, in which case byte 0xE4 would be -28 and pass as below 0x80. As
        // unsigned it is 228 and picks index 100 of the table.
        const auto b = static_cast<unsigned char>(c);
        *out++ = b < 0x80 ? QChar(b) : QChar(table[b - 0x80]);
    }
    return result;
}

QByteArray encode(Charset charset, QStringView text) {
    const auto& reverse = reverseTable(charset);
    // One byte per UTF-16 unit, written in place.
    QByteArray result(text.size(), Qt::Uninitialized);
    char* out = result.data();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
            continue;
        }
        // The search goes by UTF-16 unit, so a character outside the basic plane, which takes two
        // units, becomes two question marks. This keeps the output exactly as long as the text, as
        // the buffer above requires.
        const auto it = reverse.find(u);
        *out++ = it != reverse.end() ? it->second : '?';
    }
    return result;
}

// Uses the same reverse table as encode(), so a text passes here exactly when encode() would
// replace nothing in it. The position returned counts UTF-16 units, not characters.
std::optional<UnrepresentableCharacter> firstUnrepresentable(QStringView text, Charset charset) {
    const auto& reverse = reverseTable(charset);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 || reverse.contains(u))
            continue;
        // Both halves of a surrogate pair are reported together, so that the message can show the
        // whole character: U+1F600 is stored as D83D DE00 and comes back as a text of size 2. A
        // half without its partner is reported alone.
        const bool pair = QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return UnrepresentableCharacter{i, text.mid(i, pair ? 2 : 1).toString()};
    }
    return std::nullopt;
}

QString characterForMessage(const QString& character) {
    // Takes what firstUnrepresentable() found: one unit, or two that form a pair. An empty text
    // counts as code 0, which is not printable and is shown as U+0000.
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                                : char32_t(character.isEmpty() ? 0 : character[0].unicode());
    // Control characters and blanks would be invisible between the quotes, so they are shown by
    // their code instead.
    if (QChar::isPrint(code) && !QChar::isSpace(code))
        return QLatin1Char('\'') + character + QLatin1Char('\'');
    // At least four hexadecimal digits, filled with zeros: a tab, code 9, gives "U+0009". arg()
    // writes lower-case digits, hence toUpper().
    return QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
}

QString unstorableCharacterMessage(const QString& field, const UnrepresentableCharacter& found) {
    // Both texts are passed to one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the first text would be taken for the second place.
    return QStringLiteral("Das Zeichen %1 im Feld \"%2\" kann nicht gespeichert werden.")
        .arg(characterForMessage(found.character), field);
}

// The whole name must match apart from case; blanks are not trimmed. An unknown name gives no
// value instead of a default, so the caller has to decide what to do.
std::optional<Charset> charsetByName(QStringView name) {
    if (name.compare(u"WIN1252", Qt::CaseInsensitive) == 0)
        return Charset::Win1252;
    if (name.compare(u"WIN1251", Qt::CaseInsensitive) == 0)
        return Charset::Win1251;
    if (name.compare(u"ISO8859_15", Qt::CaseInsensitive) == 0 ||
        name.compare(u"ISO-8859-15", Qt::CaseInsensitive) == 0)
        return Charset::Iso8859_15;
    return std::nullopt;
}

} // namespace k4::text
