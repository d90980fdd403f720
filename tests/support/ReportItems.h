#pragma once

#include "platform/report/Report.h"

#include <QStringList>

namespace k4::test {

// The texts of every prepared item of that name, page by page.
inline QStringList itemTexts(const report::Report& report, const QString& name) {
    QStringList texts;
    for (const auto& page : report.pages()) {
        for (const auto& item : page.items) {
            if (item.name == name)
                texts.append(item.text);
        }
    }
    return texts;
}

} // namespace k4::test
