// Combo box, page control and date picker: what they hold, and which changes
// are events (the user's) and which are not (the code's).
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/PageControl.h"

#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this function through the type of its argument, so it has to stay outside the
// anonymous namespace below. Without it a failed comparison would not show the QString as readable
// text. It is inline so that several test files linked into one program can carry the same
// definition.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace k4::ui;

namespace {

// The layout of a federal-state list: name, short form, id in an invisible column.
class StateList : public ::testing::Test {
protected:
    void SetUp() override {
        box.setColumns({150, 50, 0});
        box.setIdColumn(2);
        box.addEntry({"Niedersachsen", "[NI]", "3"});
        box.addEntry({"Bayern", "[BY]", "9"});
        box.addEntry({"Sachsen", "[SN]", "13"});
        // Each test starts on row 0, so a later index of 2 or -1 proves that the call under test
        // moved the selection.
        box.setCurrentIndex(0);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    }

    ColumnComboBox box;
};

} // namespace

TEST_F(StateList, SelectsByIdAndReportsTheSelectedId) {
    EXPECT_TRUE(box.selectId("13"));
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.currentId(), "13");
    EXPECT_EQ(box.currentColumnText(0), "Sachsen");
}

TEST_F(StateList, AnUnknownIdLeavesNoSelectionAndSaysSo) {
    EXPECT_FALSE(box.selectId("99"));
    // The earlier choice of row 0 is dropped, not kept, when the id is not found.
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentId(), "");
    EXPECT_FALSE(box.selectId("")) << "the empty text is no id either";
}

TEST_F(StateList, TheIdColumnIsInvisibleAndTheClosedBoxShowsTheChosenColumns) {
    auto* view = box.findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_EQ(box.currentText(), "Niedersachsen");

    // The closed box now joins the visible columns with two spaces; the id "3" in the hidden
    // column stays out of the text.
    box.setEditColumn(ColumnComboBox::AllColumns);
    EXPECT_EQ(box.currentText(), "Niedersachsen  [NI]");
}

TEST_F(StateList, OnlyTheUsersChoiceIsAnEvent) {
    QSignalSpy activated(&box, &QComboBox::activated);
    box.selectId("9");
    // After the refill Hessen is row 0 and Bremen row 1, so the single Key_Down below moves from 0
    // to 1 and must give id "4".
    box.clearEntries();
    box.addEntry({"Hessen", "[HE]", "6"});
    box.addEntry({"Bremen", "[HB]", "4"});
    box.setCurrentIndex(0);
    EXPECT_EQ(activated.count(), 0);

    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(box.currentId(), "4");
}

TEST_F(StateList, TypingLooksUpTheFirstColumnAsAUserChoice) {
    // The closed box shows "Sachsen  [SN]" in this mode, yet "Sa" must still match on the name
    // alone, and at its start: Niedersachsen contains "sa" but is not chosen.
    box.setEditColumn(ColumnComboBox::AllColumns);
    QSignalSpy activated(&box, &QComboBox::activated);
    box.setFocus();
    QTest::keyClicks(&box, "Sa");
    EXPECT_EQ(box.currentId(), "13");
    // Two keys are typed and "S" alone already finds Sachsen, so the test does not fix how many
    // events they raise.
    EXPECT_GE(activated.count(), 1);
}

TEST_F(StateList, KnowsWhileItIsDroppedDown) {
    EXPECT_FALSE(box.isDroppedDown());
    box.showPopup();
    EXPECT_TRUE(box.isDroppedDown());
    box.hidePopup();
    EXPECT_FALSE(box.isDroppedDown());
}

namespace {

class ThreePages : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* caption : {" Seite 1 ", " Seite 2 ", " Seite 3 "})
            pages.addTab(new QWidget, QString::fromUtf8(caption));
        pages.resize(400, 200);
        pages.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    }

    // Sends a real mouse click, so the change takes the user's path and not that of
    // setCurrentIndex. The index must name a visible tab, because tabRect is empty for a hidden
    // one.
    void clickTab(int index) {
        QTabBar* bar = pages.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    PageControl pages;
};

} // namespace

TEST_F(ThreePages, OnlyTheUsersChangeOfPageIsAnEvent) {
    QSignalSpy byUser(&pages, &PageControl::pageChangedByUser);
    pages.setCurrentIndex(2);
    pages.setCurrentWidget(pages.widget(1));
    pages.setPageVisible(1, false); // the current page goes away
    EXPECT_EQ(byUser.count(), 0);

    // Which page follows the hidden one is left open, so the target is whichever of pages 0 and 2
    // is not current. Clicking the current tab would change nothing and raise no event.
    const int other = pages.currentIndex() == 0 ? 2 : 0;
    clickTab(other);
    ASSERT_EQ(byUser.count(), 1);
    EXPECT_EQ(byUser.at(0).at(0).toInt(), other);
    EXPECT_EQ(pages.currentIndex(), other);
}

TEST_F(ThreePages, AHiddenTabKeepsItsPageAndIndex) {
    QWidget* second = pages.widget(1);
    pages.setPageVisible(1, false);
    EXPECT_FALSE(pages.isPageVisible(1));
    EXPECT_FALSE(pages.isTabEnabled(1));
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.widget(1), second);

    pages.setPageVisible(1, true);
    EXPECT_TRUE(pages.isPageVisible(1));
    EXPECT_TRUE(pages.isTabEnabled(1));
    pages.setCurrentIndex(1);
    EXPECT_EQ(pages.currentWidget(), second);
}

TEST(DateEdit, HoldsTheDateAsStoredTextAndTreatsUnreadableTextAsNoDate) {
    DateEdit date;
    EXPECT_EQ(date.dateText(), DateEdit::noDateText);
    EXPECT_TRUE(date.setDateText("24.12.2010"));
    EXPECT_EQ(date.dateText(), "24.12.2010");
    EXPECT_TRUE(date.setDateText("1.2.2011"));
    EXPECT_EQ(date.dateText(), "01.02.2011");
    // 31 February is no date: the call answers false, and the 01.02.2011 held before gives way to
    // 01.01.2000.
    EXPECT_FALSE(date.setDateText("31.02.2011"));
    EXPECT_EQ(date.dateText(), "01.01.2000");
    EXPECT_FALSE(date.setDateText(""));
}

TEST(DateEdit, OnlyTheUsersChangeIsAnEvent) {
    DateEdit date;
    date.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&date));
    QSignalSpy edited(&date, &DateEdit::dateEditedByUser);
    date.setDateText("15.06.2010");
    EXPECT_EQ(edited.count(), 0);

    date.setFocus();
    // Key_Up steps the current section only. With the day selected, 15.06.2010 becomes 16.06.2010.
    date.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&date, Qt::Key_Up);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), "16.06.2010");
}
