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
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), expected[b - 0x80]) << "byte " << b;
        EXPECT_EQ(encode(Charset::Win1252, decoded), QByteArray(1, byte)) << "byte " << b;
    }
}

TEST(Codec, EveryByteSurvivesARoundTripInEveryCharset) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    for (Charset charset : {Charset::Win1252, Charset::Win1251, Charset::Iso8859_15})
        EXPECT_EQ(encode(charset, decode(charset, all)), all);
}

TEST(Codec, GermanTextAndUnmappableCharacters) {
    EXPECT_EQ(encode(Charset::Win1252, u"Größe 5 m³, 20 °C, 3 €"), QByteArray("Gr\xF6\xDF"
                                                                              "e 5 m\xB3, 20 \xB0"
                                                                              "C, 3 \x80"));
    EXPECT_EQ(encode(Charset::Iso8859_15, u"€"), QByteArray("\xA4"));
    EXPECT_EQ(decode(Charset::Win1251, QByteArray("\xC0\xE1")), QStringLiteral("Аб"));
    EXPECT_EQ(encode(Charset::Win1252, u"Ж"), QByteArray("?"));
    EXPECT_EQ(charsetByName(u"win1251"), Charset::Win1251);
    EXPECT_FALSE(charsetByName(u"UTF8").has_value());
}
