/*
 * Holds the fixed table of report item kinds and finds its rows by kind or by element name,
 * scanning from the front.
 */
#include "ItemKinds.h"

#include <array>

namespace k4::report {

namespace {

constexpr std::array<ItemKindInfo, 5> kItemKinds{{
    {ItemKind::Text, u"text", u"Memo"},
    {ItemKind::Picture, u"picture", u"Picture"},
    {ItemKind::Line, u"line", u"Line"},
    {ItemKind::Shape, u"shape", u"Shape"},
    {ItemKind::CrossTab, u"crosstab", u"Cross"},
}};

} // namespace

std::span<const ItemKindInfo> itemKinds() {
    return kItemKinds;
}

const ItemKindInfo& itemKind(ItemKind kind) {
    for (const auto& info : kItemKinds) {
        if (info.kind == kind)
            return info;
    }
    // A kind without a row gets the first one, Text.
    return kItemKinds.front();
}

// Case is ignored, so "TEXT" finds Text; an unknown element gives nullopt.
std::optional<ItemKind> itemKindOfElement(QStringView element) {
    for (const auto& info : kItemKinds) {
        if (info.element.compare(element, Qt::CaseInsensitive) == 0)
            return info.kind;
    }
    return std::nullopt;
}

} // namespace k4::report
