#pragma once

#include "ReportDefinition.h"

#include <vector>

namespace k4::report {

// One prepared page: its size and the items placed on it, each with its
// final position on the page (report units) and its printed text.
struct PreparedPage {
    QSizeF size;
    std::vector<ReportObject> items;

    const ReportObject* findItem(const QString& name) const;
    // Every printed text of the page, top to bottom.
    QStringList texts() const;
};

} // namespace k4::report
