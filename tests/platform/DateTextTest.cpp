// The one reader and writer of stored date texts.
#include "platform/text/DateText.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace k4::text;

// Refused texts yield a null QDate, and two null dates compare equal, so one comparison serves
// both kinds of case. Blanks around the text are ignored and day and month may have one or two
// digits, but the year needs four: "1.7.11" is refused.
TEST(DateText, ReadsTheStoredAndTheImportedFormsAndNothingElse) {
    const struct {
        const char* text;
        QDate date; // invalid: refused
    } cases[] = {
        {"24.12.2010", QDate(2010, 12, 24)},
        {"1.7.2011", QDate(2011, 7, 1)},
        {"01.7.2011", QDate(2011, 7, 1)},
        {"1.07.2011", QDate(2011, 7, 1)},
        {" 05.03.2012 ", QDate(2012, 3, 5)},
        {"29.02.2012", QDate(2012, 2, 29)},
        {"bald", {}},
        {"31.02.2020", {}},
        {"29.02.2011", {}},
        {"", {}},
        {"1.7.11", {}},
        {"001.07.2011", {}},
        {"2011-07-01", {}},
        {"01.07.2011 12:00", {}},
        {"00.07.2011", {}},
        {"01.13.2011", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(DateText, WritesTwoDigitDayAndMonth) {
    EXPECT_EQ(writeDate(QDate(2011, 7, 1)), "01.07.2011");
    EXPECT_EQ(writeDate(QDate()), "");
}

TEST(DateText, OrdersNewestFirstAndTextsThatAreNoDateLastInTheirOrder) {
    QStringList texts = {"bald", "15.11.2009", "", "1.7.2011", "nie", "05.03.2012", "01.07.2011"};
    // "1.7.2011" and "01.07.2011" are the same day and compare equal, so it takes a stable sort to
    // keep them as they came; the same goes for "bald", "" and "nie".
    std::stable_sort(texts.begin(), texts.end(), newerDateText);
    EXPECT_EQ(texts, QStringList({"05.03.2012", "1.7.2011", "01.07.2011", "15.11.2009", "bald", "", "nie"}));
}
