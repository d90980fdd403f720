#pragma once

// Which linked files the program hands to the desktop to open. A link opens
// documents and pictures; it never starts a program. The decision goes by the
// file's content type (its content and its name), not by the execute bit: a
// file on a network share often carries that bit whatever it holds.

#include <QString>

namespace k4::sys {

// false for programs and scripts (machine code, "#!" scripts, desktop entries,
// Windows programs and installers, Java archives) and for pages that run code
// when shown (HTML, SVG); true for every other existing file, documents
// (PDF, office files, text) and pictures among them. false for a missing file.
bool mayOpenLinkedFile(const QString& path);

} // namespace k4::sys
