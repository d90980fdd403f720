#pragma once

// ISO-8859-15 (Latin-9) is Latin-1 but for eight places, where the euro sign
// and seven letters stand instead of Latin-1's characters. The code page
// table, the XML readers' converters and the transfer file's writer all take
// it from here.

#include <array>
#include <optional>

namespace k4::text {

struct Latin9Change {
    unsigned char byte;
    char16_t character;
};

inline constexpr std::array<Latin9Change, 8> kLatin9Changes = {{{0xA4, u'\u20AC'},
                                                                {0xA6, u'\u0160'},
                                                                {0xA8, u'\u0161'},
                                                                {0xB4, u'\u017D'},
                                                                {0xB8, u'\u017E'},
                                                                {0xBC, u'\u0152'},
                                                                {0xBD, u'\u0153'},
                                                                {0xBE, u'\u0178'}}};

// The character of a byte.
constexpr char16_t latin9Character(unsigned char byte) {
    for (const Latin9Change& change : kLatin9Changes)
        if (change.byte == byte)
            return change.character;
    return byte;
}

// The byte of a character; none for a character Latin-9 lacks, among them
// the eight of Latin-1 that gave way.
constexpr std::optional<unsigned char> latin9Byte(char32_t character) {
    for (const Latin9Change& change : kLatin9Changes) {
        if (character == change.character)
            return change.byte;
        if (character == change.byte)
            return std::nullopt;
    }
    if (character <= 0xFF)
        return static_cast<unsigned char>(character);
    return std::nullopt;
}

} // namespace k4::text
