/*
 * Keeps one registered function and forwards each column query to it.
 */
#include "uChecklistColumns.h"

#include <stdexcept>

namespace {

// The local static is built on first use, so registration can also run during static
// initialisation.
ChecklistColumnSource& source() {
    static ChecklistColumnSource registered;
    return registered;
}

} // namespace

void RegisterChecklistColumns(ChecklistColumnSource columns) {
    source() = std::move(columns);
}

QStringList ChecklistColumns(QStringView tableName) {
    if (!source())
        throw std::logic_error("no checklist column source registered");
    return source()(tableName);
}
