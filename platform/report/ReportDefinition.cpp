/*
 * Implements the lookups, page measures and item naming of the template tree. Names are compared
 * without regard to case throughout, and the first match in page, band and item order wins. The
 * naming functions keep new names unique under that same comparison, so that findObject reaches
 * the item meant. Pointers and references handed out point into the tree itself.
 */
#include "ReportDefinition.h"

#include "ItemKinds.h"

#include <map>
#include <set>

namespace k4::report {

// The set drops repeats and sorts: cells at (2,1), (1,1) and (1,3) give the rows 1, 2 and, in
// columnKeys, the columns 1, 3.
std::vector<int> CrossTabValues::rowKeys() const {
    std::set<int> keys;
    for (const auto& [key, value] : m_cells)
        keys.insert(key.first);
    return {keys.begin(), keys.end()};
}

std::vector<int> CrossTabValues::columnKeys() const {
    std::set<int> keys;
    for (const auto& [key, value] : m_cells)
        keys.insert(key.second);
    return {keys.begin(), keys.end()};
}

QVariant CrossTabValues::value(int row, int column) const {
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? QVariant() : it->second;
}

QFont ReportObject::defaultFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(10.0);
    return font;
}

ReportObject* Band::findObject(const QString& name) {
    for (auto& object : objects) {
        if (object.name.compare(name, Qt::CaseInsensitive) == 0)
            return &object;
    }
    return nullptr;
}

QSizeF ReportPage::sizeUnits() const {
    // The paper is stored upright and turned only here: 210 x 297 mm is about 794 x 1123 units, in
    // landscape 1123 x 794.
    const QSizeF portrait = paperMm * kUnitsPerMm;
    return landscape ? portrait.transposed() : portrait;
}

// The margins apply to the page as already turned; left stays left in landscape. Upright A4 with
// 10 mm margins starts at about 37.8, 37.8 and leaves 718 x 1047 units.
QRectF ReportPage::printableUnits() const {
    const QSizeF size = sizeUnits();
    return QRectF(QPointF(marginsMm.left(), marginsMm.top()) * kUnitsPerMm,
                  QSizeF(size.width() - (marginsMm.left() + marginsMm.right()) * kUnitsPerMm,
                         size.height() - (marginsMm.top() + marginsMm.bottom()) * kUnitsPerMm));
}

Band* ReportDefinition::findBand(const QString& name) {
    for (auto& page : pages) {
        for (auto& band : page.bands) {
            if (band.name.compare(name, Qt::CaseInsensitive) == 0)
                return &band;
        }
    }
    return nullptr;
}

ReportObject* ReportDefinition::findObject(const QString& name) {
    for (auto& page : pages) {
        for (auto& band : page.bands) {
            if (ReportObject* object = band.findObject(name))
                return object;
        }
    }
    return nullptr;
}

QueryDefinition* ReportDefinition::findQuery(const QString& name) {
    for (auto& query : queries) {
        if (query.name.compare(name, Qt::CaseInsensitive) == 0)
            return &query;
    }
    return nullptr;
}

// Compares in lower case, as the lookups do: an existing "memo1" makes "Memo1" taken and the
// result "Memo2".
QString ReportDefinition::uniqueObjectName(const QString& prefix) const {
    std::set<QString> used;
    for (const auto& page : pages) {
        for (const auto& band : page.bands) {
            for (const auto& object : band.objects)
                used.insert(object.name.toLower());
        }
    }
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!used.count(candidate.toLower()))
            return candidate;
    }
}

void ReportDefinition::nameUnnamedObjects() {
    // Collecting the names once saves the scan of the whole tree that uniqueObjectName makes per
    // call.
    std::set<QString> used;
    for (const auto& page : pages)
        for (const auto& band : page.bands)
            for (const auto& object : band.objects)
                used.insert(object.name.toLower());
    // Names are only added, so the first free number of a prefix never goes down.
    std::map<QString, int> nextNumber;
    for (auto& page : pages)
        for (auto& band : page.bands)
            for (auto& object : band.objects) {
                if (!object.name.isEmpty())
                    continue;
                const QString prefix = itemKind(object.kind).namePrefix.toString();
                // A reference into the map, so the number reached is kept for the next item with
                // this prefix. With Memo2 taken, three unnamed items of prefix Memo become Memo1,
                // Memo3 and Memo4.
                int& n = nextNumber.try_emplace(prefix, 1).first->second;
                while (used.count((prefix + QString::number(n)).toLower()))
                    ++n;
                object.name = prefix + QString::number(n);
                // Needed for the next round: the counter still stands on this number and moves on
                // only because the name is now in use.
                used.insert(object.name.toLower());
            }
}

ReportObject& ReportDefinition::addObject(Band& band, ReportObject object) {
    if (object.name.isEmpty())
        object.name = uniqueObjectName(itemKind(object.kind).namePrefix.toString());
    // Appending to the deque leaves references to the band's other items valid, but not iterators;
    // a loop that may run into this must go by index.
    band.objects.push_back(std::move(object));
    return band.objects.back();
}

} // namespace k4::report
