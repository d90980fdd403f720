#include "platform/xml/LibXml.h"
#include "platform/text/Codec.h"

#include <libxml/encoding.h>

#include <gtest/gtest.h>

#include <vector>

using k4::text::Charset;

namespace {

constexpr unsigned char kGuard = 0xEE;

// Runs convert over input as the library does, with room bytes of output per
// call, continuing each call where the one before stopped; answers all that
// was written.
QByteArray convertInPieces(xmlCharEncodingInputFunc convert, const QByteArray& input, int room) {
    QByteArray written;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.constData());
    for (qsizetype done = 0; done < input.size();) {
        std::vector<unsigned char> out(static_cast<std::size_t>(room) + 1, kGuard);
        int outLength = room;
        int inLength = static_cast<int>(input.size() - done);
        EXPECT_EQ(convert(out.data(), &outLength, bytes + done, &inLength), outLength);
        EXPECT_EQ(out.back(), kGuard) << "wrote beyond the room of " << room;
        if (inLength <= 0 || outLength <= 0) {
            ADD_FAILURE() << "stuck at " << done << " with a room of " << room;
            break;
        }
        written.append(reinterpret_cast<const char*>(out.data()), outLength);
        done += inLength;
    }
    return written;
}

} // namespace

// The converters copy runs of ASCII in one go; whichever place the output
// room ends at (inside a run, before a two- or three-byte character), the
// next call goes on from there without losing or doubling a byte.
TEST(LibXmlTest, Latin9ConvertersContinueWhereTheRoomRanOut) {
    k4::xml::detail::initLibrary();
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler("ISO-8859-15");
    ASSERT_NE(handler, nullptr);
    const QString text =
        QStringLiteral("Kleinkläranlage Musterstraße 12: 3 € je m³, Œuvre Šamot ŸŽ\n").repeated(3);
    const QByteArray latin9 = k4::text::encode(Charset::Iso8859_15, text);
    const QByteArray utf8 = text.toUtf8();
    for (int room = 3; room <= 40; ++room) {
        EXPECT_EQ(convertInPieces(handler->input, latin9, room), utf8) << "room " << room;
        EXPECT_EQ(convertInPieces(handler->output, utf8, room), latin9) << "room " << room;
    }
    EXPECT_EQ(convertInPieces(handler->output, utf8, 1), latin9);
}
