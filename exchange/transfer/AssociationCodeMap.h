#pragma once

// The fixed table of old association codes: chamber rows may still carry a
// code of the older numbering of the wastewater associations; each code
// stands for one association id of today's list. The import's repair after a
// commit and the update tool's association repair both apply it, and both
// keep every id that is not a code of the table.

#include <map>
#include <optional>

namespace k4::exchange {

class AssociationCodeMap {
public:
    // The association id that replaces an old code; nothing for any other id.
    static std::optional<int> lookup(int code);
    // Every pair of old code and new id, by code.
    static const std::map<int, int>& entries();
};

} // namespace k4::exchange
