#pragma once

#include <vector>

namespace k4::report {

// Decides where bands go on pages: bands follow each other from the top of
// the page (below the page header) down to the page footer; a band that does
// not fit in what is left starts a new page. A band taller than a whole page
// stays on a fresh page rather than opening page after page. Bands that must
// stay together (a heading kept with the band after it) are placed as a group:
// when the group does not fit in what is left, all of it starts a new page.
class PageBreaker {
public:
    struct Layout {
        double pageHeight = 0.0;   // printable height
        double headerHeight = 0.0; // page header, on every page
        double footerHeight = 0.0; // page footer, on every page
        bool headerOnFirstPage = true;
    };

    struct Placement {
        int page = 0;     // 0-based
        double top = 0.0; // from the top of the printable area
        bool newPage = false;
    };

    explicit PageBreaker(Layout layout);

    Placement place(double bandHeight);
    // One placement per band, in order. A group taller than a whole page
    // starts on a fresh page and breaks inside like single bands do.
    std::vector<Placement> placeTogether(const std::vector<double>& bandHeights);

    int pageCount() const { return m_page + 1; }
    int currentPage() const { return m_page; }
    double headerTop() const { return 0.0; }
    double footerTop() const { return m_layout.pageHeight - m_layout.footerHeight; }
    bool headerOnPage(int page) const { return page > 0 || m_layout.headerOnFirstPage; }

private:
    double bodyTop(int page) const;
    bool pageIsEmpty() const;
    bool fits(double height) const;
    void startNextPage();

    Layout m_layout;
    int m_page = 0;
    double m_cursor = 0.0;
};

} // namespace k4::report
