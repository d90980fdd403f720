// Linked files open by what they are: documents and pictures yes, programs and
// pages that run code no, whatever their execute bit.
#include "platform/sys/FileKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using k4::sys::mayOpenLinkedFile;

namespace {

// The literal is split after \x7f because E is a hex digit and would otherwise be read as part of
// the escape.
QByteArray elfHeader() {
    QByteArray bytes("\x7f"
                     "ELF\x02\x01\x01",
                     7);
    bytes.append(QByteArray(9, '\0'));
    // The length is given because the bytes contain zeros; without it QByteArray would stop at the
    // first one.
    bytes.append(QByteArray("\x02\x00\x3e\x00\x01\x00\x00\x00", 8));
    bytes.append(QByteArray(64, '\0'));
    return bytes;
}

QByteArray pngHeader() {
    // 8 bytes of signature, 4 of chunk length and 4 of chunk name make the 16; the 17 zeros below
    // stand where the 13 data bytes and the 4-byte checksum belong.
    QByteArray bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    bytes.append(QByteArray(17, '\0'));
    return bytes;
}

} // namespace

// Neither name nor content decides alone. "brief.doc" and "paket.msi" hold the same bytes, as do
// "tabelle.xlsx" and "werkzeug.jar", and the name makes the difference; "bericht.pdf" and
// "seite.txt" have harmless names and are refused for their content. The execute bit is set on
// opened and on refused files alike, so it cannot be what the answer rests on.
TEST(FileKinds, OpensDocumentsAndPicturesAndRefusesWhatRunsCode) {
    const struct {
        const char* name;
        QByteArray content;
        bool executeBit;
        bool opened;
    } cases[] = {
        {"bescheid.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", true, true},
        {"notiz.txt", "Schlamm abgefahren am 01.07.2011\n", true, true},
        {"foto.png", pngHeader(), true, true},
        {"tabelle.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'), false, true},
        {"brief.doc", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0'), true, true},
        {"programm", elfHeader(), true, false},
        {"bericht.pdf", elfHeader(), false, false},
        {"skript", "#!/bin/sh\necho hallo\n", true, false},
        {"liesmich.txt", "#!/usr/bin/python3\nprint(1)\n", false, false},
        {"start.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n", false, false},
        {"setup.exe", "MZ\x90\x00", false, false},
        {"lauf.bat", "@echo off\r\n", false, false},
        {"lauf.cmd", "@echo off\r\n", false, false},
        {"alt.com", "\xb4\x09", false, false},
        {"paket.msi", QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) + QByteArray(504, '\0'), false,
         false},
        {"werkzeug.jar", QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'), false, false},
        {"seite.html", "<!DOCTYPE html><html><body>x</body></html>\n", false, false},
        {"seite.txt", "<!DOCTYPE html>\n<html><head><script>x()</script></head></html>\n", false, false},
        {"plan.svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>\n", false,
         false},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& c : cases) {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the content to disk, where mayOpenLinkedFile has to find it.
        file.close();
        if (c.executeBit)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        EXPECT_EQ(mayOpenLinkedFile(path), c.opened) << c.name;
    }
    // A path that leads to no file is refused in spite of its document name, and so is a folder.
    EXPECT_FALSE(mayOpenLinkedFile(QDir(folder.path()).filePath("fehlt.pdf")));
    EXPECT_FALSE(mayOpenLinkedFile(folder.path()));
}
