/*
 * Writes, reads, extracts and compares single-entry zip archives in a temporary directory, looking
 * at the files on disk as well as at the return values. The tests create an archive from a source
 * file first and then open it with a reader or extract from it by entry name. A recurring rule is
 * that a failed operation leaves an existing target unchanged, which is checked by giving the
 * target known content beforehand and reading it back. Damaged, missing and foreign files supply
 * the failures.
 */
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::zip;

namespace {

class ZipArchiveTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Truncate makes a repeated call replace the content, which tests use to reset a target or to
    // put a damaged archive back under its name.
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path(name);
    }
    // A missing file and an empty one both read as empty, so comparing with non-empty content also
    // proves that the file exists.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Sorted by name and limited to plain files, so a whole listing can be compared and a leftover
    // temporary file would show up as an extra element.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    // Compressible, with every byte value, so a deflated entry is smaller.
    QByteArray content = [] {
        QByteArray bytes;
        // 20000 bytes are 78 full runs of the 256 values, 19968 bytes, and the first 32 of another
        // run. The repetition is what lets deflate shrink the content.
        for (int i = 0; i < 20000; ++i)
            bytes.append(static_cast<char>(i % 256));
        return bytes;
    }();
};

TEST_F(ZipArchiveTest, WritesOneDeflatedEntryThatReadsBackUnderItsName) {
    const QString source = write("plain.xml", content);
    QString error;
    // The entry name differs from the source file's name, so the checks below can tell which of
    // the two was stored.
    ASSERT_TRUE(writeSingleEntryArchive(path("plain.xml.zip"), "Liste.xml", source, &error))
        << error.toStdString();

    ZipReader reader(path("plain.xml.zip"));
    ASSERT_TRUE(reader.isOpen()) << reader.errorText().toStdString();
    const auto entries = reader.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Liste.xml");
    EXPECT_TRUE(entries[0].deflated);
    EXPECT_EQ(entries[0].size, content.size());
    EXPECT_LT(entries[0].compressedSize, content.size());
    EXPECT_EQ(reader.read("Liste.xml").value_or(QByteArray()), content);
    // The name of the source file must not lead to the entry.
    EXPECT_FALSE(reader.read("plain.xml").has_value());
    // No temporary file stays beside the archive.
    EXPECT_EQ(files(), QStringList({"plain.xml", "plain.xml.zip"}));
}

TEST_F(ZipArchiveTest, AnOlderArchiveOfTheNameIsReplacedNotAddedTo) {
    write("old.xml", "old");
    ASSERT_TRUE(writeSingleEntryArchive(path("out.zip"), "Alt.xml", path("old.xml")));
    ASSERT_TRUE(writeSingleEntryArchive(path("out.zip"), "Neu.xml", write("new.xml", content)));
    ZipReader reader(path("out.zip"));
    const auto entries = reader.entries();
    // Two entries here would mean that the second write had been appended to the first archive.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Neu.xml");

    // Not even a file that is no archive stands in the way.
    write("junk.zip", "no archive");
    EXPECT_TRUE(writeSingleEntryArchive(path("junk.zip"), "Neu.xml", path("new.xml")));
    EXPECT_EQ(ZipReader(path("junk.zip")).entries().size(), 1u);
}

TEST_F(ZipArchiveTest, AFailedWriteLeavesTheTargetAsItWas) {
    write("keep.zip", "older file");
    QString error;
    // The source is missing, so the failure has to come before the older target is given up.
    EXPECT_FALSE(writeSingleEntryArchive(path("keep.zip"), "x.xml", path("missing.xml"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Here the source exists but the folder of the target does not; the folder is not created.
    EXPECT_FALSE(
        writeSingleEntryArchive(path("no/such/folder/a.zip"), "x.xml", write("a.xml", content), &error));
    EXPECT_EQ(read("keep.zip"), "older file");
    // Only the two files written by the test itself remain, so neither failure left a partial
    // archive behind.
    EXPECT_EQ(files(), QStringList({"a.xml", "keep.zip"}));
}

TEST_F(ZipArchiveTest, ExtractsANamedEntryReplacingTheTarget) {
    ASSERT_TRUE(writeSingleEntryArchive(path("a.zip"), "Liste.xml", write("source.xml", content)));
    write("target.xml", "something older and longer than nothing");
    QString error;
    ASSERT_TRUE(extractEntry(path("a.zip"), "Liste.xml", path("target.xml"), &error)) << error.toStdString();
    EXPECT_EQ(read("target.xml"), content);

    // A missing entry, a missing archive and a file that is no archive fail
    // and leave the target alone.
    write("target.xml", "kept");
    write("junk.zip", "PK but not really");
    for (const auto& [archive, entry] : {std::pair{"a.zip", "Other.xml"}, std::pair{"none.zip", "Liste.xml"},
                                         std::pair{"junk.zip", "Liste.xml"}}) {
        // Cleared for each case, so that a message from the one before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(extractEntry(path(archive), entry, path("target.xml"), &error)) << archive;
        EXPECT_FALSE(error.isEmpty()) << archive;
    }
    EXPECT_EQ(read("target.xml"), "kept");
}

// The pieces handed on beside the file are the entry's bytes; a receiver that
// wants no more ends the extraction and leaves the target as it was.
TEST_F(ZipArchiveTest, AnExtractionHandsItsBytesOnAndEndsWhenTheyAreRefused) {
    // Large enough to arrive in more than one piece, which the refusal at the second piece below
    // depends on.
    QByteArray large;
    for (int i = 0; i < 300000; ++i)
        large.append(static_cast<char>('a' + (i * 7) % 26));
    ASSERT_TRUE(writeSingleEntryArchive(path("a.zip"), "Liste.xml", write("source.xml", large)));
    ZipReader reader(path("a.zip"));
    QByteArray copied;
    // Returning true asks for the next piece. The pieces are appended because each call sees only
    // a part of the entry.
    ASSERT_TRUE(reader.extract("Liste.xml", path("target.xml"), {}, [&](QByteArrayView bytes) {
        copied += bytes;
        return true;
    }));
    EXPECT_EQ(copied, large);
    EXPECT_EQ(read("target.xml"), large);

    write("target.xml", "kept");
    int pieces = 0;
    // The first call raises the counter to 1 and returns true, the second raises it to 2 and
    // returns false. A count of exactly 2 shows that nothing more is handed over after the
    // refusal.
    EXPECT_FALSE(
        reader.extract("Liste.xml", path("target.xml"), {}, [&](QByteArrayView) { return ++pieces < 2; }));
    EXPECT_EQ(pieces, 2);
    // A refusal by the receiver is kept apart from an exceeded limit, although both end in a
    // failed extraction.
    EXPECT_FALSE(reader.limitExceeded());
    EXPECT_EQ(read("target.xml"), "kept");
}

TEST_F(ZipArchiveTest, ADamagedEntryIsNotExtracted) {
    ASSERT_TRUE(writeSingleEntryArchive(path("a.zip"), "Liste.xml", write("source.xml", content)));
    QByteArray bytes = read("a.zip");
    // Flip bytes inside the compressed data, after the local header.
    for (int i = 100; i < 110; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    write("a.zip", bytes);
    write("target.xml", "kept");
    // The error text is optional; the call is made without one here.
    EXPECT_FALSE(extractEntry(path("a.zip"), "Liste.xml", path("target.xml")));
    EXPECT_EQ(read("target.xml"), "kept");
}

} // namespace

namespace {

// The check after writing compares the entry with the file chunk by chunk:
// any difference, at the end of a later chunk or in the length, is found.
TEST_F(ZipArchiveTest, AnEntryIsComparedWithAFileAcrossChunks) {
    // The pattern repeats every 251 bytes, which fits no power-of-two chunk size, so neighbouring
    // chunks of such a size differ and mixing them up would be noticed.
    QByteArray large;
    for (int i = 0; i < 300000; ++i)
        large.append(static_cast<char>((i * 7) % 251));
    ASSERT_TRUE(writeSingleEntryArchive(path("large.zip"), "Liste.xml", write("large.xml", large)));
    ZipReader reader(path("large.zip"));
    QString difference;
    EXPECT_TRUE(reader.sameContent("Liste.xml", path("large.xml"), difference)) << difference.toStdString();

    QByteArray lastByte = large;
    // The original last byte is 299999 * 7 % 251 = 127, while x is 120, so the copy really
    // differs.
    lastByte[lastByte.size() - 1] = 'x';
    const struct {
        const char* what;
        QByteArray bytes;
    } others[] = {
        {"last byte", lastByte},
        {"one byte longer", large + 'x'},
        {"one byte shorter", large.left(large.size() - 1)},
        {"empty", QByteArray()},
    };
    for (const auto& other : others) {
        difference.clear();
        EXPECT_FALSE(reader.sameContent("Liste.xml", write("other.xml", other.bytes), difference))
            << other.what;
        EXPECT_EQ(difference, "Der Inhalt des Archivs weicht von der Datei ab.") << other.what;
    }
    // An entry that does not exist counts as different, even though the file itself is unchanged.
    EXPECT_FALSE(reader.sameContent("Fehlt.xml", path("large.xml"), difference));
}

} // namespace
