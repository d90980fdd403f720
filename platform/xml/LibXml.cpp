#include "LibXml.h"

#include <libxml/encoding.h>
#include <libxml/xmlIO.h>

#include <mutex>

namespace k4::xml::detail {

namespace {

void ignoreGenericMessage(void*, const char*, ...) {
}

// ISO-8859-15 is Latin-1 but for eight places.
constexpr struct {
    unsigned char byte;
    char16_t character;
} kLatin9[] = {{0xA4, u'\u20AC'}, {0xA6, u'\u0160'}, {0xA8, u'\u0161'}, {0xB4, u'\u017D'},
               {0xB8, u'\u017E'}, {0xBC, u'\u0152'}, {0xBD, u'\u0153'}, {0xBE, u'\u0178'}};

char16_t latin9Character(unsigned char byte) {
    for (const auto& entry : kLatin9)
        if (entry.byte == byte)
            return entry.character;
    return byte;
}

// The byte of a character, or -1 when ISO-8859-15 lacks it.
int latin9Byte(unsigned int character) {
    for (const auto& entry : kLatin9) {
        if (entry.character == character)
            return entry.byte;
        if (entry.byte == character)
            return -1;
    }
    return character <= 0xFF ? static_cast<int>(character) : -1;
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
            for (; in < inEnd; ++in) {
                const char16_t c = latin9Character(*in);
                const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
                if (outEnd - out < length)
                    break;
                if (length == 1) {
                    *out++ = static_cast<unsigned char>(c);
                } else if (length == 2) {
                    *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
                    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                } else {
                    *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
                    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                }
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
                               const int byte = latin9Byte(c);
                               if (byte < 0)
                                   return -2;
                               if (out >= outEnd)
                                   break;
                               *out++ = static_cast<unsigned char>(byte);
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
