/*
 * Picks the association that replaces one a chamber should not keep, from a table of state
 * defaults and a map of old codes, without touching the database.
 */
#include "AssociationRepair.h"

#include "exchange/transfer/AssociationCodeMap.h"

#include <algorithm>
#include <array>

namespace k4::dbupdate {

namespace {

// By federal state 1 to 16.
constexpr std::array<int, 16> kStateDefaults = {1,   134, 445, 446, 448, 449, 450, 218,
                                                254, 294, 451, 391, 418, 452, 304, 453};

} // namespace

std::optional<int> StateDefaultAssociation(int state) {
    if (state < 1 || state > static_cast<int>(kStateDefaults.size()))
        return std::nullopt;
    // State 1 reads element 0 and gives 1; state 16 reads element 15 and gives 453.
    return kStateDefaults[static_cast<std::size_t>(state - 1)];
}

bool IsStateDefaultAssociation(int associationId) {
    return std::find(kStateDefaults.begin(), kStateDefaults.end(), associationId) != kStateDefaults.end();
}

std::optional<int> ReplacementAssociation(std::optional<int> currentId, std::optional<int> state) {
    if (!currentId)
        return std::nullopt;
    // Defaults are tested before the code map: 134 with state 3 becomes 445, and 134 without a
    // state gives nothing.
    if (IsStateDefaultAssociation(*currentId))
        return state ? StateDefaultAssociation(*state) : std::nullopt;
    return k4::exchange::AssociationCodeMap::lookup(*currentId);
}

} // namespace k4::dbupdate
