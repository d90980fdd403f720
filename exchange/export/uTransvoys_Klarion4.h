#pragma once

#include <vector>

namespace k4::exchange {

// The plants of a quick export, in order: each entry the plant's AnlID, then
// its KundenID when the caller knows it.
using TQuickExpID = std::vector<std::vector<int>>;

// The main program's plant export: asks for the file name, connects as the
// administrator, writes one plant record per entry (kind 0) with a progress
// display, zips the file and deletes the plain one. A cancelled dialog ends it
// quietly; a failed connection or write ends it with a German message and
// leaves no file of this export behind (an older archive of the name stays).
// A user's cancel in the progress display removes the unfinished file.
void QuickExport(unsigned char kind, const TQuickExpID& plants);

} // namespace k4::exchange
