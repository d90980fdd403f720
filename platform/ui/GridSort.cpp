/*
 * Compares two cell texts by the column's kind, reading them as numbers or dates first.
 */
#include "GridSort.h"

#include "DateEdit.h"

#include "platform/text/NumberText.h"

namespace k4::ui {

bool sortsBefore(SortKind kind, const QString& left, const QString& right) {
    switch (kind) {
    case SortKind::Number: {
        const auto a = k4::text::parseDecimalComma(left);
        const auto b = k4::text::parseDecimalComma(right);
        // "9" comes before "10" here, unlike in text order. Two unreadable texts give false both
        // ways and so count as equal.
        return b && (!a || *a < *b);
    }
    case SortKind::Date: {
        const QDate a = textToDate(left);
        const QDate b = textToDate(right);
        return b.isValid() && (!a.isValid() || a < b);
    }
    case SortKind::Text:
        break;
    }
    return QString::compare(left, right, Qt::CaseInsensitive) < 0;
}

} // namespace k4::ui
