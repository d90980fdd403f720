/*
 * Checks the conversion between QString text and the single-byte character sets Win1252, Win1251
 * and Iso8859_15. decode followed by encode has to give back the same bytes, so that reading
 * stored data and writing it again changes nothing. In the other direction a character without a
 * byte turns into '?', which is why firstUnrepresentable looks for it beforehand. What it finds, a
 * position and a character, is what unstorableCharacterMessage puts into a German sentence for the
 * user.
 */
#include "platform/text/Codec.h"

#include <gtest/gtest.h>

using namespace k4::text;

TEST(Codec, Win1252UpperControlRangeMapsToTheWindowsCharacters) {
    // Bytes 0x80-0x9F; the five undefined bytes map to the control of the same value.
    const char16_t expected[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int b = 0x80; b <= 0x9F; ++b) {
        const char byte = static_cast<char>(b);
        const QString decoded = decode(Charset::Win1252, QByteArrayView(&byte, 1));
        // Stops the test here because at(0) on an empty result would read out of range.
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), expected[b - 0x80]) << "byte " << b;
        EXPECT_EQ(encode(Charset::Win1252, decoded), QByteArray(1, byte)) << "byte " << b;
    }
}

// The round trip holds only if no two bytes decode to the same character, so undefined bytes may
// not share a replacement character. The zero byte is part of the data too and must not end the
// text.
TEST(Codec, EveryByteSurvivesARoundTripInEveryCharset) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    for (Charset charset : {Charset::Win1252, Charset::Win1251, Charset::Iso8859_15})
        EXPECT_EQ(encode(charset, decode(charset, all)), all);
}

TEST(Codec, GermanTextAndUnmappableCharacters) {
    // The literals are split because a hex escape takes in every hex digit that follows: without
    // the break, the "e" after \xDF and the "C" after \xB0 would be read as part of the number.
    EXPECT_EQ(encode(Charset::Win1252, u"Größe 5 m³, 20 °C, 3 €"), QByteArray("Gr\xF6\xDF"
                                                                              "e 5 m\xB3, 20 \xB0"
                                                                              "C, 3 \x80"));
    EXPECT_EQ(encode(Charset::Iso8859_15, u"€"), QByteArray("\xA4"));
    EXPECT_EQ(decode(Charset::Win1251, QByteArray("\xC0\xE1")), QStringLiteral("Аб"));
    EXPECT_EQ(encode(Charset::Win1252, u"Ж"), QByteArray("?"));
    EXPECT_EQ(charsetByName(u"win1251"), Charset::Win1251);
    EXPECT_FALSE(charsetByName(u"UTF8").has_value());
}

TEST(Codec, FirstUnrepresentableCharacterAndTheWindowsMessage) {
    // The position counts UTF-16 units from 0: in "ok 😀" the emoji is at 3. The character is a
    // QString because an emoji takes two such units.
    struct Case {
        Charset charset;
        QString text;
        std::optional<qsizetype> position;
        QString character;
    };
    const Case cases[] = {
        {Charset::Win1252, QStringLiteral("Größe 5 m³ – 3 € „gut“"), std::nullopt, {}},
        {Charset::Win1252, QStringLiteral("Yıldız"), 1, QStringLiteral("ı")},
        {Charset::Win1252, QStringLiteral("Łukasz Łódź"), 0, QStringLiteral("Ł")},
        {Charset::Win1252, QStringLiteral("ok 😀"), 3, QStringLiteral("😀")},
        {Charset::Win1252, QStringLiteral("a\u200Bb"), 1, QStringLiteral("\u200B")},
        {Charset::Win1251, QStringLiteral("Жук"), std::nullopt, {}},
        {Charset::Win1251, QStringLiteral("Жук ä"), 4, QStringLiteral("ä")},
        {Charset::Iso8859_15, QStringLiteral("€"), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto found = firstUnrepresentable(c.text, c.charset);
        ASSERT_EQ(found.has_value(), c.position.has_value()) << c.text.toStdString();
        if (found) {
            EXPECT_EQ(found->position, *c.position) << c.text.toStdString();
            EXPECT_EQ(found->character, c.character) << c.text.toStdString();
        } else {
            // What the check passes is exactly what comes back.
            EXPECT_EQ(decode(c.charset, encode(c.charset, c.text)), c.text);
        }
    }
    // A visible character is quoted as it is, an invisible one such as U+200B is named by its code
    // point. The position does not appear in the text.
    EXPECT_EQ(unstorableCharacterMessage(QStringLiteral("Name"), {1, QStringLiteral("ı")}),
              QStringLiteral("Das Zeichen 'ı' im Feld \"Name\" kann nicht gespeichert werden."));
    EXPECT_EQ(unstorableCharacterMessage(QStringLiteral("Ort"), {1, QStringLiteral("\u200B")}),
              QStringLiteral("Das Zeichen U+200B im Feld \"Ort\" kann nicht gespeichert werden."));
}
