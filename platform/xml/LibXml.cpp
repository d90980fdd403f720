#include "LibXml.h"

#include "platform/text/Latin9.h"

#include <libxml/catalog.h>
#include <libxml/encoding.h>
#include <libxml/xmlIO.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

namespace k4::xml::detail {

namespace {

void ignoreGenericMessage(void*, const char*, ...) {
}

// The UTF-8 form of one character from 0x80 up: two or three bytes.
struct Utf8Sequence {
    int length;
    unsigned char bytes[3];
};

constexpr Utf8Sequence utf8Sequence(char16_t c) {
    if (c < 0x800)
        return {
            2,
            {static_cast<unsigned char>(0xC0 | (c >> 6)), static_cast<unsigned char>(0x80 | (c & 0x3F)), 0}};
    return {3,
            {static_cast<unsigned char>(0xE0 | (c >> 12)),
             static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<unsigned char>(0x80 | (c & 0x3F))}};
}

// The UTF-8 form of the bytes 0x80 to 0xFF, at byte - 0x80; the bytes below
// are ASCII and stay as they are.
constexpr auto kUtf8OfUpperHalf = [] {
    std::array<Utf8Sequence, 0x80> table{};
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        table[byte - 0x80] = utf8Sequence(text::latin9Character(static_cast<unsigned char>(byte)));
    return table;
}();

// Where the run of ASCII bytes starting at begin ends, at the latest at end;
// eight bytes at a time while they are all ASCII.
const unsigned char* asciiRunEnd(const unsigned char* begin, const unsigned char* end) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080;
    const unsigned char* p = begin;
    for (std::uint64_t word; end - p >= 8; p += 8) {
        std::memcpy(&word, p, sizeof word);
        if (word & kHighBits)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

// Copies the ASCII bytes from in on, as many as fit, moving both along: they
// are the same in ISO-8859-15 and UTF-8.
void copyAsciiRun(unsigned char*& out, const unsigned char* outEnd, const unsigned char*& in,
                  const unsigned char* inEnd) {
    const unsigned char* runEnd = asciiRunEnd(in, in + std::min(inEnd - in, outEnd - out));
    const auto length = runEnd - in;
    std::memcpy(out, in, static_cast<std::size_t>(length));
    out += length;
    in = runEnd;
}

// One call of a converter as the library makes it: convert reads from in up
// to inEnd and writes from out up to outEnd, as much as fits, moving both
// along (in stops after the last character written); it answers 0, or -2 at a
// character it cannot convert. *inLength and *outLength then say what was read
// and written.
template <typename Convert>
int convertWith(unsigned char* out, int* outLength, const unsigned char* in, int* inLength, Convert convert) {
    if (!out || !outLength || !inLength)
        return -1;
    const unsigned char* read = in;
    unsigned char* written = out;
    const int result = in ? convert(written, out + *outLength, read, in + *inLength) : 0;
    *outLength = static_cast<int>(written - out);
    *inLength = static_cast<int>(read - in);
    return result < 0 ? result : *outLength;
}

// ISO-8859-15 to UTF-8.
int latin9ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    return convertWith(
        out, outLength, in, inLength,
        [](unsigned char*& out, unsigned char* outEnd, const unsigned char*& in, const unsigned char* inEnd) {
            while (in < inEnd) {
                copyAsciiRun(out, outEnd, in, inEnd);
                if (in == inEnd || *in < 0x80)
                    break; // all read, or no room for the next ASCII byte
                const Utf8Sequence& sequence = kUtf8OfUpperHalf[*in - 0x80];
                if (outEnd - out < sequence.length)
                    break;
                out = std::copy_n(sequence.bytes, sequence.length, out);
                ++in;
            }
            return 0;
        });
}

// UTF-8 to ISO-8859-15; -2 at a character it lacks (the library then writes
// a character reference). A character cut off at the end of the input waits
// for the next call.
int utf8ToLatin9(unsigned char* out, int* outLength, const unsigned char* in, int* inLength) {
    return convertWith(out, outLength, in, inLength,
                       [](unsigned char*& out, unsigned char* outEnd, const unsigned char*& processed,
                          const unsigned char* inEnd) {
                           const unsigned char* in = processed;
                           while (in < inEnd) {
                               copyAsciiRun(out, outEnd, in, inEnd);
                               processed = in;
                               if (in == inEnd)
                                   break;
                               unsigned int c = *in++;
                               int trailing = 0;
                               if (c >= 0xF8 || (c >= 0x80 && c < 0xC0))
                                   return -2;
                               if (c >= 0xC0) {
                                   trailing = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
                                   c &= 0x3F >> trailing;
                               }
                               if (inEnd - in < trailing)
                                   break;
                               for (; trailing > 0; --trailing) {
                                   const unsigned int d = *in++;
                                   if ((d & 0xC0) != 0x80)
                                       return -2;
                                   c = (c << 6) | (d & 0x3F);
                               }
                               const std::optional<unsigned char> byte = text::latin9Byte(c);
                               if (!byte)
                                   return -2;
                               if (out >= outEnd)
                                   break;
                               *out++ = *byte;
                               processed = in;
                           }
                           return 0;
                       });
}

} // namespace

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        // No catalogs: the library would look up every file it cannot open in
        // the system's catalogs, which could name another file for it, and it
        // sets those catalogs up on first use without guarding against two
        // threads at once (two validations of a split file removed meanwhile
        // then wait for each other for ever).
        xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
        // The transfer files' code page, converted by the program itself
        // rather than through iconv, which costs several times as much.
        xmlNewCharEncodingHandler("ISO-8859-15", latin9ToUtf8, utf8ToLatin9);
    });
}

void collectMessage(void* context, xmlErrorPtr error) {
    if (!context || !error || !error->message)
        return;
    QString message = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        message = QStringLiteral("line %1: %2").arg(error->line).arg(message);
    static_cast<QStringList*>(context)->append(message);
}

MessageCapture::MessageCapture(QStringList& messages)
    : m_structured(xmlStructuredError)
    , m_structuredContext(xmlStructuredErrorContext)
    , m_generic(xmlGenericError)
    , m_genericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(&messages, collectMessage);
    xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
}

MessageCapture::~MessageCapture() {
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

} // namespace k4::xml::detail
