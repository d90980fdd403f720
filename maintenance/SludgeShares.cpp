/*
 * Reads the field texts of up to four chamber parts as numbers, skips parts whose depth reads 0 so
 * that nothing is divided by it, and gathers part and whole shares in one pass.
 */
#include "SludgeShares.h"

#include "platform/text/NumberText.h"

namespace k4::maintenance {

SludgeShares computeShares(const std::array<SludgePart, 4>& parts) {
    SludgeShares shares;
    long double weighted = 0;
    long double volumes = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const SludgePart& part = parts[k];
        const long double depth = text::numberOrZero(part.depth);
        if (depth == 0)
            continue;
        const long double sludge =
            static_cast<long double>(text::numberOrZero(part.bottom)) + text::numberOrZero(part.floating);
        const long double volume = text::numberOrZero(part.volume);
        shares.parts[k] = static_cast<double>(sludge / depth * 100);
        // Shares of 50 % at 2 m³ and 20 % at 1 m³ give (1 + 0.2) / 3 * 100 = 40.
        weighted += volume * (sludge / depth);
        volumes += volume;
    }
    if (volumes != 0)
        shares.whole = static_cast<double>(weighted / volumes * 100);
    return shares;
}

} // namespace k4::maintenance
