// Spin field, masked field and notes field, driven by typing as a user would.
#include "platform/ui/MaskEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/SpinEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives. The quotes make an empty text or a trailing blank visible in a
// failure message.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace k4::ui;

namespace {

// Every field test runs under an English process locale: the decimal comma
// must not depend on it.
class EnglishLocale : public ::testing::Test {
protected:
    // A default-constructed QLocale takes the current default, so it has to be saved before
    // setDefault replaces it. Fields built in the test body then start under the English locale.
    void SetUp() override {
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // setDefault acts on the whole process, so without this the English locale would leak into the
    // tests that run next.
    void TearDown() override { QLocale::setDefault(saved); }

    // Key clicks need a shown, focused widget. A failed ASSERT_TRUE returns from this helper only,
    // not from the test that called it.
    template <typename Widget> void showAndFocus(Widget& widget) {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        widget.activateWindow();
        widget.setFocus();
    }

    QLocale saved;
};

using SpinEditTest = EnglishLocale;

// Replaces the whole text as a user would. Empty keys leave just the deletion. Return is not
// pressed, so the text is still as typed; a test that wants the range or the lowest value applied
// presses Return itself.
void typeInto(SpinEdit& spin, const QString& keys) {
    spin.selectAll();
    QTest::keyClick(&spin, Qt::Key_Delete);
    QTest::keyClicks(&spin, keys);
}

} // namespace

TEST_F(SpinEditTest, TheEmptyTextIsNoValueAndDistinctFromZero) {
    SpinEdit spin;
    spin.setDecimals(2);
    spin.setRange(0, 999);
    spin.setValueText("");
    EXPECT_TRUE(spin.isEmpty());
    EXPECT_FALSE(spin.value().has_value());
    EXPECT_EQ(spin.valueText(), "");

    // A number set as a double comes back with all the field's places, 0,00 for two decimals. A
    // text set by code is not padded that way: with three decimals, 1.5 comes back as 1,5.
    spin.setValue(0.0);
    EXPECT_FALSE(spin.isEmpty());
    ASSERT_TRUE(spin.value().has_value());
    EXPECT_EQ(*spin.value(), 0.0);
    EXPECT_EQ(spin.valueText(), "0,00");
}

// It shows its lowest value for no value, but gives back no value until the
// user changes it, so a stored NULL is not filled in by showing it.
TEST_F(SpinEditTest, AFieldThatMustHoldANumberTurnsEmptyTextIntoItsLowestValue) {
    SpinEdit spin;
    spin.setRange(1, 512);
    spin.setAllowEmpty(false);
    spin.setValueText("");
    EXPECT_EQ(spin.text(), "1");
    EXPECT_EQ(spin.valueText(), "");

    // Now the user empties the field. Return turns the empty text into the minimum, 1, and because
    // this is an edit, valueText gives it back, unlike the 1 shown after loading.
    showAndFocus(spin);
    typeInto(spin, "");
    QTest::keyClick(&spin, Qt::Key_Return);
    EXPECT_EQ(spin.valueText(), "1");
}

TEST_F(SpinEditTest, DecimalsAreTypedAndShownWithACommaWhateverTheLocale) {
    SpinEdit spin;
    spin.setDecimals(3);
    spin.setRange(0, 9999);
    showAndFocus(spin);

    struct Case {
        const char* typed;
        const char* shown;
        double value;
    };
    // Each key is judged on its own, and a refused key does not stop those after it: 0,1234 loses
    // its fourth place, 12a,5 only the letter. A typed point becomes a comma. Without Return
    // nothing is padded, so 1,5 stays 1,5.
    for (const Case& c : {Case{"1,5", "1,5", 1.5}, Case{"2.25", "2,25", 2.25}, Case{"0,1234", "0,123", 0.123},
                          Case{"12a,5", "12,5", 12.5}}) {
        typeInto(spin, QString::fromUtf8(c.typed));
        EXPECT_EQ(spin.valueText(), QString::fromUtf8(c.shown)) << c.typed;
        ASSERT_TRUE(spin.value().has_value()) << c.typed;
        EXPECT_DOUBLE_EQ(*spin.value(), c.value) << c.typed;
    }

    spin.setValueText("1.5");
    EXPECT_EQ(spin.text(), "1,500") << "text from code is shown with the field's decimals";
    EXPECT_EQ(spin.valueText(), "1,5");
}

TEST_F(SpinEditTest, AWholeNumberFieldRejectsDecimalsAndKeepsItsRange) {
    SpinEdit spin;
    spin.setRange(0, 999);
    showAndFocus(spin);

    // A new field has no decimals, so the comma is refused and the digits around it close up to
    // 125.
    typeInto(spin, "12,5");
    EXPECT_EQ(spin.valueText(), "125");
    typeInto(spin, "-4");
    EXPECT_EQ(spin.valueText(), "4") << "no sign below a minimum of 0";

    // While typing, 5000 may stand although it exceeds the maximum, since a number too large
    // counts as intermediate. Return is what brings it down to 999.
    typeInto(spin, "5000");
    QTest::keyClick(&spin, Qt::Key_Return);
    EXPECT_EQ(spin.valueText(), "999");
    spin.setValueText("-3");
    EXPECT_EQ(spin.text(), "0") << "shown within the range";
    EXPECT_EQ(spin.valueText(), "-3") << "a stored value is given back unchanged until the user edits";
    typeInto(spin, "7");
    EXPECT_EQ(spin.valueText(), "7");
}

// What typing may leave in a field: a number on its way is accepted or
// intermediate, any other shape invalid.
TEST_F(SpinEditTest, OnlyTheShapeOfANumberOnItsWayIsValid) {
    struct Case {
        double minimum;
        int decimals;
        const char* input;
        QValidator::State state;
    };
    using S = QValidator::State;
    const Case cases[] = {
        {0, 0, "", S::Acceptable},      {0, 0, "42", S::Acceptable},   {0, 0, "42,", S::Invalid},
        {0, 0, "-1", S::Invalid},       {0, 0, "4a", S::Invalid},      {0, 0, "\u0663", S::Invalid},
        {-10, 0, "-", S::Intermediate}, {-10, 0, "-7", S::Acceptable}, {-10, 0, "--7", S::Invalid},
        {-10, 0, "7-", S::Invalid},     {0, 2, "1,", S::Acceptable},   {0, 2, "1,25", S::Acceptable},
        {0, 2, "1.25", S::Acceptable},  {0, 2, "1,255", S::Invalid},   {0, 2, ",5", S::Acceptable},
        {0, 2, "1,2,3", S::Invalid},    {0, 2, "1,2a", S::Invalid},    {0, 2, "500", S::Intermediate},
    };
    for (const Case& tried : cases) {
        SpinEdit spin;
        spin.setRange(tried.minimum, 100);
        spin.setDecimals(tried.decimals);
        // validate takes the text and the cursor position by reference, so both have to be
        // variables.
        QString input = QString::fromUtf8(tried.input);
        int position = 0;
        EXPECT_EQ(spin.validate(input, position), tried.state)
            << tried.input << " with minimum " << tried.minimum << " and " << tried.decimals << " decimals";
    }
}

TEST_F(SpinEditTest, AStoredValueBeyondTheRangeOrPlacesSurvivesLoadingAndSaving) {
    SpinEdit spin;
    spin.setDecimals(1);
    spin.setRange(0, 99.9);
    // The shown text is fitted to one decimal and 0 to 99,9, while the stored number is kept
    // beside it: 150 shows 99,9 and comes back as 150. 12.3456 keeps its places but comes back
    // with a comma. A text that is no number, such as abc, counts as empty.
    const struct {
        const char* stored;
        const char* shown;
        const char* givenBack;
    } cases[] = {{"150", "99,9", "150"}, {"12.3456", "12,3", "12,3456"}, {"", "", ""}, {"abc", "", ""}};
    for (const auto& c : cases) {
        spin.setValueText(c.stored);
        EXPECT_EQ(spin.text(), c.shown) << c.stored;
        EXPECT_EQ(spin.valueText(), c.givenBack) << c.stored;
    }
    // The loop ended on abc and left the field empty, so 150 is loaded again. The step counts from
    // the shown 99,9, not from the 150 behind it, and from then on the stored value is gone.
    spin.setValueText("150");
    spin.stepBy(-1);
    EXPECT_EQ(spin.valueText(), "98,9") << "a step by the user starts from the shown value";
}

TEST_F(SpinEditTest, ArrowKeysStepTheValueAndStartAnEmptyFieldAtZero) {
    SpinEdit spin;
    spin.setRange(0, 10);
    showAndFocus(spin);
    typeInto(spin, "");
    // The first Up only fills in 0 instead of stepping to 1, so three Ups end at 2.
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.valueText(), "0");
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Up);
    EXPECT_EQ(spin.valueText(), "2");
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.valueText(), "1");
}

TEST_F(SpinEditTest, EveryChangeOfTheTextIsAnEventForUserAndCodeAlike) {
    SpinEdit spin;
    spin.setDecimals(1);
    spin.setRange(0, 100);
    // The spy is connected before the first change. Showing, focusing and the End key leave the
    // text alone and must add no signal, so the count goes from 1 to 2 with the Backspace alone.
    QSignalSpy changed(&spin, &SpinEdit::textChanged);
    spin.setValueText("1,5");
    EXPECT_EQ(changed.count(), 1);
    showAndFocus(spin);
    QTest::keyClick(&spin, Qt::Key_End);
    QTest::keyClick(&spin, Qt::Key_Backspace);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toString(), "1,");
}

namespace {

// The part of the mask after the last semicolon is the blank character. editText holds literals
// and blanks as well as typed characters. complete asks only for the required positions: an empty
// 9999999 is complete, while 00000 with three digits is not.
struct MaskCase {
    const char* mask;
    const char* typed;
    const char* editText;
    bool complete;
};

// Without this overload GoogleTest would print the parameter as raw bytes.
void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << "mask " << c.mask << " typed " << c.typed;
}

// Runs once for each MaskCase in the list below. Unlike SpinEditTest it sets no locale.
class MaskEditCases : public ::testing::TestWithParam<MaskCase> {};

} // namespace

TEST_P(MaskEditCases, TypingFillsThePositionsTheMaskAllows) {
    const MaskCase& c = GetParam();
    MaskEdit edit(QString::fromUtf8(c.mask));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    // Home puts the cursor at the first position, so the typed keys fill the mask from its start.
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit.editText(), QString::fromUtf8(c.editText));
    EXPECT_EQ(edit.isComplete(), c.complete);

    // A second control loads what the first gave back, which shows that literals and unfilled
    // blanks survive a round trip through setEditText.
    MaskEdit loaded(QString::fromUtf8(c.mask));
    loaded.setEditText(edit.editText());
    EXPECT_EQ(loaded.editText(), edit.editText()) << "the stored text loads back unchanged";
}

// A key that does not fit its position is dropped and takes no place: 35a12 gives 3512 and three
// blanks. Literals are skipped while typing, so ab123 becomes AB-123. In the last mask the escaped
// A is a literal, and 7 alone is complete because the 9 positions are optional.
INSTANTIATE_TEST_SUITE_P(
    Masks, MaskEditCases,
    ::testing::Values(
        // seven-digit grid coordinates; the blank character is 0
        MaskCase{"9999999;1;0", "3512345", "3512345", true},
        MaskCase{"9999999;1;0", "35a12", "3512000", true}, MaskCase{"9999999;1;0", "", "0000000", true},
        // degrees, minutes, seconds with literals between
        MaskCase{"99°  99´  99,9´´;1;0", "5212345", "52°  12´  34,5´´", true},
        MaskCase{"99°  99´  99,9´´;1;0", "5x2", "52°  00´  00,0´´", true},
        // dates: the date separator is the point
        MaskCase{"!99/99/0000;1;_", "24122010", "24.12.2010", true},
        MaskCase{"!99/99/0000;1;_", "2412", "24.12.____", false},
        MaskCase{"!99/99/0000;1;_", "ab", "__.__.____", false},
        // postcodes: five required digits
        MaskCase{"00000;1;_", "38100", "38100", true}, MaskCase{"00000;1;_", "381", "381__", false},
        MaskCase{"00000;1;_", "38A1", "381__", false},
        // letters, upper-case conversion, escaped mask characters as literals
        MaskCase{">LL-000;1;_", "ab123", "AB-123", true}, MaskCase{">LL-000;1;_", "1a", "A_-___", false},
        MaskCase{"\\A-99;1;_", "7", "A-7_", true}));

// blankText follows from the mask alone, so no window is needed. The leading ! adds no character
// to the text.
TEST(MaskEdit, TheBlankTextShowsLiteralsAndBlanks) {
    EXPECT_EQ(MaskEdit(QString::fromUtf8("99°  99´  99,9´´;1;0")).blankText(),
              QString::fromUtf8("00°  00´  00,0´´"));
    EXPECT_EQ(MaskEdit("!99/99/0000;1;_").blankText(), "__.__.____");
    EXPECT_EQ(MaskEdit("00000").blankText(), "_____") << "the blank character defaults to _";
}

TEST(MaskEdit, ALoadedTextTheMaskCannotShowIsGivenBackUntilTheTextChanges) {
    MaskEdit edit("9999999;1;0");
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setFocus();
    // The mask has seven positions for eleven digits: the first seven are shown, all eleven are
    // given back.
    edit.setEditText("35123456789");
    EXPECT_EQ(edit.displayText(), "3512345");
    EXPECT_EQ(edit.editText(), "35123456789");

    // The last digit is deleted and typed again, so the display ends as it began. Comparing texts
    // would not reveal this edit; the field has to notice the change itself.
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, "5");
    EXPECT_EQ(edit.editText(), "3512345") << "typed back to the same text: the user's text counts";

    // Here setText changes the text without going through setEditText, and the loaded 3.5 must not
    // come back.
    edit.setEditText("3.5");
    edit.setText("4200000");
    EXPECT_EQ(edit.editText(), "4200000") << "a text set by code replaces the loaded one";
}

namespace {

class NotesMemoTest : public ::testing::Test {
protected:
    // Each test gets its own fixture and so a new memo with nothing to undo. A failed ASSERT_TRUE
    // here makes GoogleTest skip the test body.
    void SetUp() override {
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        memo.setFocus();
    }
    NotesMemo memo;
};

} // namespace

TEST_F(NotesMemoTest, UndoRevertsTheLastEditStepAndASecondUndoRestoresIt) {
    memo.setText("Zulauf");
    EXPECT_FALSE(memo.canUndoLastChange()) << "text set by code leaves nothing to undo";
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClicks(&memo, " frei");
    // Without this cursor move the X would belong to the same step as the typed " frei", and one
    // undo would remove both.
    QTest::keyClick(&memo, Qt::Key_Left); // ends the step
    QTest::keyClicks(&memo, "X");
    EXPECT_EQ(memo.text(), "Zulauf freXi");

    // Undo swaps between the texts before and after the last step, so a third call removes the X
    // again and leaves " frei" in place.
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "Zulauf frei");
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "Zulauf freXi");
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "Zulauf frei") << "undo never goes back more than one step";
}

TEST_F(NotesMemoTest, DeletingIsAnEditStepAndLoadingClearsTheUndo) {
    memo.setText("Schlamm");
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    // Backspaces in a row form one step: a single undo brings back both letters.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.text(), "Schla");
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "Schlamm");

    // Loading has to drop the old step, or undo would put Schlamm into the newly loaded notes.
    memo.setText("neu geladen");
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "neu geladen");
}

// The editor knows LF only: a text set by code comes back exactly until the
// user changes it, and an edited text keeps the CR LF breaks it was given.
TEST_F(NotesMemoTest, LineBreaksComeBackAsTheyWereSet) {
    for (const char* given : {"eins\r\nzwei\r\n", "nur\rCR", "eins\nzwei", ""}) {
        memo.setText(QString::fromLatin1(given));
        EXPECT_EQ(memo.text(), QString::fromLatin1(given)) << given;
    }
    memo.setText("eins\r\nzwei");
    // Control is needed because End alone stops at the end of the current line, and the text has
    // two.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&memo, "!");
    EXPECT_EQ(memo.text(), "eins\r\nzwei!");
    memo.undoLastChange();
    EXPECT_EQ(memo.text(), "eins\r\nzwei");
}
