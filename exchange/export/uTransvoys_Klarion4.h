#pragma once

#include <vector>

namespace k4::exchange {

// The plants of a quick export, in order: each entry the plant's AnlID, then
// its KundenID when the caller knows it.
using TQuickExpID = std::vector<std::vector<int>>;

// The main program's plant export: asks for the archive's name (and before
// an existing file is replaced), connects as the administrator, writes one
// plant record per entry (kind 0) with a progress display into a plain list
// of its own beside the archive, checks every record against the transfer
// schema (refused ones are named, and the user decides whether to keep the
// file), zips the list into the archive and ends with a message naming the
// file and the number of plants. A cancelled dialog ends it quietly; a failed
// connection or write ends it with a German message and leaves no file of
// this export behind (an older archive of the name stays). A cancel in the
// progress display before the last record writes nothing; one after it keeps
// the complete file.
void QuickExport(unsigned char kind, const TQuickExpID& plants);

} // namespace k4::exchange
