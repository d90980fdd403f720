#include "PageBreaker.h"

namespace k4::report {

PageBreaker::PageBreaker(Layout layout)
    : m_layout(layout)
    , m_cursor(bodyTop(0)) {
}

double PageBreaker::bodyTop(int page) const {
    return headerOnPage(page) ? m_layout.headerHeight : 0.0;
}

PageBreaker::Placement PageBreaker::place(double bandHeight) {
    const bool pageIsEmpty = m_cursor <= bodyTop(m_page);
    const bool fits = m_cursor + bandHeight <= footerTop() + 1e-6;
    Placement placement;
    if (!fits && !pageIsEmpty) {
        ++m_page;
        m_cursor = bodyTop(m_page);
        placement.newPage = true;
    }
    placement.page = m_page;
    placement.top = m_cursor;
    m_cursor += bandHeight;
    return placement;
}

} // namespace k4::report
