/*
 * Searches a page's items by name and lists their texts in reading order, leaving the items as
 * they are.
 */
#include "PreparedPage.h"

#include <QStringList>

#include <algorithm>

namespace k4::report {

// Returns the first match in item order, or null; the pointer is valid as long as items is not
// changed.
const ReportObject* PreparedPage::findItem(const QString& name) const {
    for (const auto& item : items) {
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

QStringList PreparedPage::texts() const {
    std::vector<const ReportObject*> sorted;
    for (const auto& item : items) {
        if (item.kind == ItemKind::Text)
            sorted.push_back(&item);
    }
    // The sort is stable, so texts at the same height keep their item order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ReportObject* a, const ReportObject* b) {
        return a->geometry.top() < b->geometry.top();
    });
    QStringList result;
    for (const ReportObject* item : sorted)
        result.append(item->text);
    return result;
}

} // namespace k4::report
