#include "exchange/transfer/uTransvoys.h"
#include "exchange/export/uExportSet.h"

#include <gtest/gtest.h>

using namespace k4::exchange;

TEST(ReplaceTextNoCaseTest, ReplacesEveryOccurrenceWhateverItsLetterCase) {
    const struct {
        const char* source;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"WHERE id = [AnlID] OR x = [anlid] OR y = [ANLID]", "[AnlID]", "?",
         "WHERE id = ? OR x = ? OR y = ?"},
        {"aaa", "aa", "b", "ba"},                 // no overlap: the third letter stays
        {"aaaa", "aa", "a", "aa"},                // inserted text is not scanned again
        {"&", "&", "&#38;", "&#38;"},             // nor is a replacement that holds the pattern
        {"Äpfel äpfel", "äpfel", "x", "Äpfel x"}, // only A-Z and a-z ignore case
        {"", "a", "b", ""},
        {"abc", "", "x", "abc"},
        {"ab", "abc", "x", "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceTextNoCase(QString::fromUtf8(c.source), QString::fromUtf8(c.pattern),
                                    QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected))
            << c.source << " / " << c.pattern;
}

TEST(EscapeXmlTest, MarkupAccentAndLineBreaksBecomeReferencesOnce) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a < b & 'c' \"d\" > e", "a &#60; b &#38; &#39;c&#39; &#34;d&#34; &#62; e"},
        {"&#38;", "&#38;#38;"}, // an ampersand in the text, escaped once
        {"O\xC2\xB4"
         "Brien",
         "O&#39;Brien"}, // the acute accent reads back as an apostrophe
        {"Zeile 1\r\nZeile 2", "Zeile 1&#13;&#10;Zeile 2"},
        {"Größe 3 m³, 5 °C, 10 €", "Größe 3 m³, 5 °C, 10 €"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeXml(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TransferFileBytesTest, BytesWrittenFromUtf8AreThoseOfTheEscapedText) {
    // Markup, the accent, line breaks, a forbidden control character, the euro
    // sign and a Latin-9 letter (one byte each), the Latin-1 sign that gave way
    // to the euro, characters beyond the code page (two and four UTF-8 bytes).
    const char* const texts[] = {
        "a < b & 'c' \"d\" > e",
        "O\xC2\xB4"
        "Brien\r\nZeile 2\tTab\x01",
        "10 \xE2\x82\xAC, \xC5\xA0koda, \xC2\xA4, \xC4\x80, \xF0\x9F\x98\x80",
        "",
    };
    for (const char* text : texts) {
        for (const bool escape : {true, false}) {
            const QString decoded = QString::fromUtf8(text);
            std::string appended = "<x>";
            AppendTransferFileBytes(appended, QByteArrayView(text), escape);
            EXPECT_EQ(QByteArray::fromStdString(appended),
                      "<x>" + TransferFileBytes(escape ? EscapeXml(decoded) : decoded))
                << text << " " << escape;
        }
    }
}

TEST(FloatTextTest, FormatsByColumnThenByALeadingDefaultThenGenerally) {
    const std::vector<TExportFloatConvRecord> starFirst{{"*", 6, 1}, {"Groesse", 6, 3}};
    const std::vector<TExportFloatConvRecord> starLast{{"Groesse", 6, 3}, {"*", 6, 1}};
    const std::vector<TExportFloatConvRecord> none;
    // A reading whose field holds three digits: anything larger is no reading.
    const std::vector<TExportFloatConvRecord> reading{{"Messg", 3, 0, true}};
    const struct {
        double value;
        const char* column;
        const std::vector<TExportFloatConvRecord>* formats;
        const char* expected;
    } cases[] = {
        {1.5, "Groesse", &starFirst, "1.500"},
        {12.34, "Tiefe", &starFirst, "12.3"},
        {7, "Tiefe", &starFirst, "7.0"},
        {1.5, "Groesse", &starLast, "1.500"},
        {12.34, "Tiefe", &starLast, "12.34"}, // a "*" that is not first is no default
        {12.25, "Tiefe", &starFirst, "12.3"}, // half away from zero
        {-12.25, "Tiefe", &starFirst, "-12.3"},
        {0.04, "Tiefe", &starFirst, "0.0"},
        {0.0, "Groesse", &starFirst, "0.000"},
        {123456.78, "Groesse", &starFirst, "123457.000"}, // 6 significant digits
        {999999.96, "Tiefe", &starFirst, "1000000.0"},
        {1000000, "Tiefe", &starFirst, "1000000"}, // 10^6 and more keep their value
        {-2500000.5, "Tiefe", &starFirst, "-2500000.5"},
        {12.34, "Tiefe", &none, "12.34"},
        {4.0, "Tiefe", &none, "4"},
        {0.0001, "Tiefe", &none, "0.0001"},
        {0.000001, "Tiefe", &none, "1E-6"},
        {1.5e20, "Tiefe", &none, "1.5E20"},
        {1.0 / 3.0, "Tiefe", &none, "0.333333333333333"},
        {12.6, "Messg", &reading, "13"},
        {999.4, "Messg", &reading, "999"},
        {1000, "Messg", &reading, "0"},
        {2345.5, "Messg", &reading, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatText(c.value, QString::fromLatin1(c.column), *c.formats),
                  QString::fromLatin1(c.expected))
            << c.value << " " << c.column;
}
