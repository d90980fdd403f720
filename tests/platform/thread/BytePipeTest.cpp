#include "platform/thread/BytePipe.h"

#include <gtest/gtest.h>

#include <thread>

using k4::thread::BytePipe;

namespace {

// Every byte arrives in order through a pipe far smaller than the stream,
// and the reader learns whether the writer called the stream whole.
TEST(BytePipeTest, CarriesAStreamLargerThanItsCapacityAndSaysWhetherItIsWhole) {
    for (const bool whole : {true, false}) {
        BytePipe pipe(64);
        QByteArray sent;
        std::thread writer([&] {
            for (int i = 0; i < 500; ++i) {
                const QByteArray block = QByteArray::number(i) + ',';
                sent += block;
                ASSERT_TRUE(pipe.write(block));
            }
            // A block beyond the capacity passes once the pipe is empty.
            const QByteArray large(200, 'x');
            sent += large;
            ASSERT_TRUE(pipe.write(large));
            pipe.close(whole);
        });
        QByteArray received;
        for (QByteArray block = pipe.read(); !block.isEmpty(); block = pipe.read())
            received += block;
        writer.join();
        EXPECT_EQ(received, sent);
        EXPECT_EQ(pipe.whole(), whole);
    }
}

// A reader that gives up releases a writer waiting on a full pipe, and every
// later write fails.
TEST(BytePipeTest, AnAbandonedPipeReleasesItsWriter) {
    BytePipe pipe(8);
    bool lastWrite = true;
    std::thread writer([&] {
        while (lastWrite)
            lastWrite = pipe.write("12345678");
    });
    EXPECT_EQ(pipe.read(), "12345678");
    pipe.abandon();
    writer.join();
    EXPECT_FALSE(lastWrite);
    EXPECT_TRUE(pipe.read().isEmpty());
    EXPECT_FALSE(pipe.whole());
}

} // namespace
