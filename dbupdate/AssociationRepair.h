#pragma once

// Which association a chamber gets when its association does not belong to
// the state of its plant's permit.

#include <optional>

namespace k4::dbupdate {

// The default association of a federal state (1 to 16); nothing otherwise.
std::optional<int> StateDefaultAssociation(int state);
// Whether the id is the default association of any state.
bool IsStateDefaultAssociation(int associationId);

// The replacement rule: a state's default association becomes the default of
// the chamber's own state, an old association code the association that now
// stands for it (whatever the state); nothing for any other entry, which then
// stays as it is.
std::optional<int> ReplacementAssociation(std::optional<int> currentId, std::optional<int> state);

} // namespace k4::dbupdate
