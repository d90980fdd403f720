/*
 * Moves one cursor down the body of the current page and on to the next page when a band would
 * cross the footer. Both placing methods share that cursor, so bands must come in print order.
 */
#include "PageBreaker.h"

namespace k4::report {

PageBreaker::PageBreaker(Layout layout)
    : m_layout(layout)
    , m_cursor(bodyTop(0)) {
}

double PageBreaker::bodyTop(int page) const {
    return headerOnPage(page) ? m_layout.headerHeight : 0.0;
}

bool PageBreaker::pageIsEmpty() const {
    return m_cursor <= bodyTop(m_page);
}

bool PageBreaker::fits(double height) const {
    // The small tolerance keeps summed heights that end exactly at the footer from failing through
    // rounding.
    return m_cursor + height <= footerTop() + 1e-6;
}

void PageBreaker::startNextPage() {
    ++m_page;
    m_cursor = bodyTop(m_page);
}

PageBreaker::Placement PageBreaker::place(double bandHeight) {
    Placement placement;
    // With page height 100, header 20 and footer 10, a band of 40 at cursor 60 would end at 100,
    // past 90, so it goes to top 20 of the next page.
    if (!fits(bandHeight) && !pageIsEmpty()) {
        startNextPage();
        placement.newPage = true;
    }
    placement.page = m_page;
    placement.top = m_cursor;
    m_cursor += bandHeight;
    return placement;
}

std::vector<PageBreaker::Placement> PageBreaker::placeTogether(const std::vector<double>& bandHeights) {
    double groupHeight = 0.0;
    for (double height : bandHeights)
        groupHeight += height;
    const bool moveGroup = !fits(groupHeight) && !pageIsEmpty();
    if (moveGroup)
        startNextPage();
    std::vector<Placement> placements;
    for (double height : bandHeights) {
        placements.push_back(place(height));
        // The page change happened above, so place finds an empty page and does not report it
        // itself.
        if (moveGroup && placements.size() == 1)
            placements.front().newPage = true;
    }
    return placements;
}

} // namespace k4::report
