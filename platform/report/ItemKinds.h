#pragma once

#include "ReportDefinition.h"

#include <QStringView>

#include <optional>
#include <span>

namespace k4::report {

// The one table of report item kinds: the element name a template uses for
// the kind and the prefix of names the report gives to unnamed items.
struct ItemKindInfo {
    ItemKind kind;
    QStringView element;
    QStringView namePrefix;
};

std::span<const ItemKindInfo> itemKinds();
const ItemKindInfo& itemKind(ItemKind kind);
std::optional<ItemKind> itemKindOfElement(QStringView element);

} // namespace k4::report
