/*
 * Checks how report bands are spread over pages, from heights alone and without drawing anything.
 * A PageBreaker is built from a layout of page height, header height, footer height and whether
 * the first page has a header. Bands then go in one at a time or as groups that should stay
 * together, and each answer tells the page, the top and whether a new page began. The breaker
 * carries its position from call to call, so every case gets a fresh one.
 */
#include "platform/report/PageBreaker.h"

#include <gtest/gtest.h>

#include <vector>

using k4::report::PageBreaker;

namespace {

// The top counts from the upper edge of the printable area, header included: the first band under
// a header of 10 has top 10.
struct Expected {
    int page;
    double top;
};

// Bands and placements must have the same length, because the loop reads both with one index.
struct Case {
    const char* what;
    PageBreaker::Layout layout;
    std::vector<double> bands;
    std::vector<Expected> placements;
    int pages;
};

} // namespace

TEST(PageBreaker, PlacesBandsBelowEachOtherAndBreaksBeforeTheFooter) {
    // With {100, 10, 10, true} the body runs from 10 to 90. Two bands of 40 end exactly at 90 and
    // stay, while 50 followed by 40 would end at 100, so the second band goes to page 1 at 10.
    const Case cases[] = {
        {"bands that fit follow each other below the header",
         {100, 10, 10, true},
         {30, 30},
         {{0, 10}, {0, 40}},
         1},
        {"a band ending exactly at the footer stays", {100, 10, 10, true}, {40, 40}, {{0, 10}, {0, 50}}, 1},
        {"a band crossing the footer starts the next page below its header",
         {100, 10, 10, true},
         {50, 40},
         {{0, 10}, {1, 10}},
         2},
        {"a band taller than a page stays on a fresh page, the next one moves on",
         {100, 10, 10, true},
         {200, 20},
         {{0, 10}, {1, 10}},
         2},
        {"a tall band after others moves to a new page once",
         {100, 0, 0, true},
         {30, 150, 10},
         {{0, 0}, {1, 0}, {2, 0}},
         3},
        {"without header on the first page the body starts at the top",
         {100, 20, 0, false},
         {60, 60},
         {{0, 0}, {1, 20}},
         2},
        {"no header and no footer use the whole page",
         {100, 0, 0, true},
         {50, 50, 1},
         {{0, 0}, {0, 50}, {1, 0}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageBreaker breaker(c.layout);
        for (std::size_t i = 0; i < c.bands.size(); ++i) {
            const auto placement = breaker.place(c.bands[i]);
            EXPECT_EQ(placement.page, c.placements[i].page) << "band " << i;
            EXPECT_DOUBLE_EQ(placement.top, c.placements[i].top) << "band " << i;
            // The first band never counts as a new page; a later one does when its page differs
            // from that of the band before it.
            EXPECT_EQ(placement.newPage, i > 0 && c.placements[i].page != c.placements[i - 1].page)
                << "band " << i;
        }
        EXPECT_EQ(breaker.pageCount(), c.pages);
    }
}

// Each step is one band, or a group of bands kept together (a heading kept
// with the band after it).
TEST(PageBreaker, KeepsAHeadingOnThePageOfTheBandAfterIt) {
    struct GroupCase {
        const char* what;
        PageBreaker::Layout layout;
        std::vector<std::vector<double>> steps;
        std::vector<Expected> placements; // one per band, in order
        int pages;
    };
    // A group is measured as a whole. After a band of 40 the next top is 50: a heading of 20 would
    // fit, but with its row of 30 it would end at 100, past 90, so both move to page 1 at 10 and
    // 30. A group of 60 and 50 fits no page of 100, so it breaks inside.
    const GroupCase cases[] = {
        {"a group that fits stays on the page",
         {100, 10, 10, true},
         {{30}, {20, 20}},
         {{0, 10}, {0, 40}, {0, 60}},
         1},
        {"a heading that fits alone moves with the row that does not fit",
         {100, 10, 10, true},
         {{40}, {20, 30}},
         {{0, 10}, {1, 10}, {1, 30}},
         2},
        {"a chain of kept bands moves as a whole",
         {100, 0, 0, true},
         {{50}, {10, 10, 40}},
         {{0, 0}, {1, 0}, {1, 10}, {1, 20}},
         2},
        {"a group ending exactly at the footer stays",
         {100, 10, 10, true},
         {{30}, {20, 30}},
         {{0, 10}, {0, 40}, {0, 60}},
         1},
        {"a group too tall for an empty page stays there and breaks inside",
         {100, 0, 0, true},
         {{60, 50}},
         {{0, 0}, {1, 0}},
         2},
        {"a group taller than a page starts a fresh page and breaks inside",
         {100, 0, 0, true},
         {{30}, {20, 90}},
         {{0, 0}, {1, 0}, {2, 0}},
         3},
        {"on the first page without header the group still moves below the next header",
         {100, 20, 0, false},
         {{70}, {10, 30}},
         {{0, 0}, {1, 20}, {1, 30}},
         2},
        {"a lone kept band is placed like any band", {100, 0, 0, true}, {{90}, {20}}, {{0, 0}, {1, 0}}, 2},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        PageBreaker breaker(c.layout);
        std::size_t band = 0;
        // Follows every band, also across steps, so only the first band of a moved group is
        // expected to report a new page.
        int previousPage = 0;
        for (const auto& step : c.steps) {
            const auto placements = breaker.placeTogether(step);
            ASSERT_EQ(placements.size(), step.size());
            for (const auto& placement : placements) {
                // Stops the test before the index can run past the expected list if the breaker
                // returns too many placements.
                ASSERT_LT(band, c.placements.size());
                EXPECT_EQ(placement.page, c.placements[band].page) << "band " << band;
                EXPECT_DOUBLE_EQ(placement.top, c.placements[band].top) << "band " << band;
                EXPECT_EQ(placement.newPage, placement.page != previousPage) << "band " << band;
                previousPage = placement.page;
                ++band;
            }
        }
        EXPECT_EQ(band, c.placements.size());
        EXPECT_EQ(breaker.pageCount(), c.pages);
    }
}

TEST(PageBreaker, FooterStandsAtTheBottomOfThePrintableArea) {
    // The footer's top is the page height less the footer, 1000 - 30; the header's 50 plays no
    // part.
    PageBreaker breaker({1000, 50, 30, true});
    EXPECT_DOUBLE_EQ(breaker.footerTop(), 970);
    EXPECT_TRUE(breaker.headerOnPage(0));
    PageBreaker withoutFirst({1000, 50, 30, false});
    EXPECT_FALSE(withoutFirst.headerOnPage(0));
    EXPECT_TRUE(withoutFirst.headerOnPage(1));
}
