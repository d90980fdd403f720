#pragma once

// The sludge shares of a pre-clarification chamber: per chamber part the
// height of bottom and floating sludge in per cent of the water depth, and
// for the whole chamber the mean of the part shares weighted by the parts'
// volumes. Inputs are the texts of the fields as shown.

#include <QString>

#include <array>

namespace k4::maintenance {

struct SludgePart {
    QString depth;    // water depth, cm
    QString bottom;   // bottom sludge, cm
    QString floating; // floating sludge, cm
    QString volume;   // volume of the part, m³
};

struct SludgeShares {
    std::array<double, 4> parts{}; // %, 0 for a part without depth
    double whole = 0;              // %, 0 when no part with depth has a volume
};

// Texts read with a decimal comma (the first "." counts as one), empty or
// unreadable text as 0; a part whose depth reads 0 counts as not measured.
// Unrounded; computed in extended precision.
SludgeShares computeShares(const std::array<SludgePart, 4>& parts);

} // namespace k4::maintenance
