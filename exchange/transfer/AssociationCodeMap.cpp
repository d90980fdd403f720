/*
 * Translates old association codes through a table built once from a list of single pairs and one
 * shifted block. The new ids start at 136 and the codes end at 130, so a translated id is never
 * translated again.
 */
#include "AssociationCodeMap.h"

namespace k4::exchange {

namespace {

// Codes 40 to 121 moved as one block, 96 places up the list.
constexpr int kBlockFirst = 40;
constexpr int kBlockLast = 121;
// Code 40 becomes 136 and code 121 becomes 217.
constexpr int kBlockOffset = 96;

// The codes outside the block, one by one (4 was never a code).
constexpr std::pair<int, int> kSingleCodes[] = {
    {2, 278},   {3, 262},   {5, 283},   {6, 282},   {7, 269},   {8, 272},   {9, 266},   {10, 285},
    {11, 276},  {12, 267},  {13, 263},  {14, 259},  {15, 255},  {16, 264},  {17, 268},  {18, 277},
    {19, 257},  {20, 265},  {21, 260},  {22, 275},  {23, 271},  {24, 261},  {25, 288},  {26, 290},
    {27, 284},  {28, 287},  {29, 258},  {30, 289},  {31, 270},  {32, 279},  {33, 280},  {34, 274},
    {35, 281},  {36, 273},  {37, 286},  {38, 256},  {39, 293},  {122, 295}, {123, 296}, {124, 298},
    {125, 297}, {126, 299}, {127, 300}, {128, 301}, {129, 302}, {130, 303},
};

} // namespace

const std::map<int, int>& AssociationCodeMap::entries() {
    static const std::map<int, int> table = [] {
        std::map<int, int> pairs(std::begin(kSingleCodes), std::end(kSingleCodes));
        // emplace keeps an existing entry, so a single code placed inside the block range would
        // win over the shifted value.
        for (int code = kBlockFirst; code <= kBlockLast; ++code)
            pairs.emplace(code, code + kBlockOffset);
        return pairs;
    }();
    return table;
}

// Codes without an entry, such as 1, 4 or 131, give an empty result, not the code itself.
std::optional<int> AssociationCodeMap::lookup(int code) {
    const auto& table = entries();
    const auto found = table.find(code);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

} // namespace k4::exchange
