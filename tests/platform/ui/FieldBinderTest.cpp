// The field binding: each kind of field shows a stored value and gives back
// what a save writes, and empties on clear.
#include "platform/ui/FieldBinder.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/SpinEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace k4::ui;

namespace {

const QString kNull = QStringLiteral("<NULL>");
const QString kNone = QStringLiteral("<none>"); // the field gives nothing; the stored value stays

QString describe(const std::optional<QVariant>& value) {
    if (!value)
        return kNone;
    return value->isNull() ? kNull : value->toString();
}

struct Case {
    Field field;
    QVariant stored;
    QString shown;     // the control's text after filling; empty: not checked
    QString givenBack; // what the control gives back untouched
};

Field number(int decimals, int writtenPlaces = -1) {
    return {.control = QStringLiteral("aseWert"),
            .kind = FieldKind::Number,
            .limit = 99.9,
            .decimals = decimals,
            .writtenPlaces = writtenPlaces};
}

Field list(FieldKind kind, int nullEntry = 0) {
    return {.control = QStringLiteral("cmbArt"),
            .kind = kind,
            .entries = {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei")},
            .nullEntry = nullEntry};
}

const Field kMask{.control = QStringLiteral("meeRechtswert"), .kind = FieldKind::Mask, .mask = "9999999;1;0"};

} // namespace

TEST(FieldBinder, EachKindGivesBackWhatItWasFilledWith) {
    const Case cases[] = {
        {{.control = "edtOrt", .kind = FieldKind::Text, .limit = 5}, "Teich", "Teich", "Teich"},
        {{.control = "memNotiz", .kind = FieldKind::Memo}, "a\nb", "", "a\nb"},
        {number(0), 40.0, "40", "40"},
        {number(0), QVariant(), "", kNull},
        // Decimals are doubles: shown with the field's places, more places kept, nothing rounded.
        {number(2), 12.5, "12,50", "12.5"},
        {number(1), 1.2345, "1,2", "1.2345"},
        {number(3, 4), 1.23456, "1,235", "1.2346"},
        // A number stored as text is shown the same way.
        {number(2), "12.5", "12,50", "12.5"},
        {{.control = "edtSumme", .kind = FieldKind::Computed, .decimals = 3, .writtenPlaces = 4},
         3.75,
         "3,750",
         "3.75"},
        {{.control = "edtSumme", .kind = FieldKind::Computed, .decimals = 3, .writtenPlaces = 4},
         QVariant(),
         "",
         "0"},
        {{.control = "chkDa", .kind = FieldKind::Flag}, qint64(1), "", "1"},
        // NULL stays NULL while the control still shows what the NULL showed.
        {{.control = "chkDa", .kind = FieldKind::Flag}, QVariant(), "", kNull},
        {{.control = "edtOrt", .kind = FieldKind::Text, .limit = 5}, QVariant(), "", kNull},
        {{.control = "memNotiz", .kind = FieldKind::Memo}, QVariant(), "", kNull},
        {list(FieldKind::EditableList), QVariant(), "", kNull},
        {{.control = "memNotiz", .kind = FieldKind::Memo}, "a\r\nb\rc", "", "a\r\nb\rc"},
        {list(FieldKind::List), qint64(2), "", "2"},
        {list(FieldKind::List), QVariant(), "", kNull},
        {list(FieldKind::List, -1), QVariant(), "", kNull},
        {list(FieldKind::ListPlusOne), QVariant(), "", kNull},
        {list(FieldKind::ListPlusOne), qint64(3), "", "3"},
        {list(FieldKind::ListPlusOne), qint64(7), "", kNone},
        {list(FieldKind::EditableList), "frei", "", "frei"},
        {list(FieldKind::Radio), qint64(1), "", "1"},
        {{.control = "dtpDatum", .kind = FieldKind::Date}, "24.12.2010", "", "24.12.2010"},
        {kMask, "3512345", "3512345", "3512345"},
        {kMask, "35123456789", "3512345", "35123456789"},
        {kMask, QVariant(), "0000000", "0000000"},
        {{.control = "aedID", .kind = FieldKind::Key}, qint64(17), "17", kNone},
        {{.control = "chkIdentisch", .kind = FieldKind::LoadedFlag}, qint64(1), "", kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.control.toStdString() + " " + c.stored.toString().toStdString());
        FieldBinder binder;
        std::unique_ptr<QWidget> control(binder.bind(c.field));
        const BoundField& bound = binder.fields().front();
        ASSERT_TRUE(FieldBinder::fill(bound, c.stored));
        if (!c.shown.isEmpty()) {
            auto* edit = qobject_cast<QLineEdit*>(control.get());
            const QString shown = edit ? edit->displayText() : static_cast<SpinEdit*>(control.get())->text();
            EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        }
        EXPECT_EQ(describe(FieldBinder::value(bound)).toStdString(), c.givenBack.toStdString());
    }
}

TEST(FieldBinder, NamesControlsByRowAndClearsThem) {
    const Field shafts{.control = "asePS%1Schacht", .kind = FieldKind::Number, .hint = "Nennweite"};
    const Field date{.control = "dtpDatum", .kind = FieldKind::Date};
    FieldBinder binder;
    std::unique_ptr<QWidget> second(binder.bind(shafts, 2));
    std::unique_ptr<QWidget> third(binder.bind(shafts, 3));
    std::unique_ptr<QWidget> dateControl(binder.bind(date));
    EXPECT_EQ(binder.control("asePS3Schacht"), third.get());
    EXPECT_EQ(second->toolTip(), "Nennweite");
    EXPECT_EQ(binder.control("asePS%1Schacht"), nullptr);

    const BoundField& bound = binder.fields().front();
    ASSERT_TRUE(FieldBinder::fill(bound, "800"));
    FieldBinder::clear(bound);
    EXPECT_TRUE(FieldBinder::value(bound)->isNull());

    // A date field says when a value is no date, and a clear shows its "no date".
    const BoundField& dateBound = binder.fields().back();
    EXPECT_FALSE(FieldBinder::fill(dateBound, "31.02.2003"));
    ASSERT_TRUE(FieldBinder::fill(dateBound, "01.02.2003"));
    FieldBinder::clear(dateBound);
    EXPECT_EQ(FieldBinder::value(dateBound)->toString(), DateEdit::noDateText);
}

TEST(FieldBinder, ANullListShowsItsFirstEntryAndStaysNullUntilAnotherValueIsChosen) {
    for (const FieldKind kind : {FieldKind::List, FieldKind::ListPlusOne}) {
        const Field field = list(kind);
        const qint64 offset = kind == FieldKind::ListPlusOne ? 1 : 0;
        FieldBinder binder;
        std::unique_ptr<QWidget> control(binder.bind(field));
        auto* box = static_cast<QComboBox*>(control.get());
        const BoundField& bound = binder.fields().front();

        ASSERT_TRUE(FieldBinder::fill(bound, QVariant()));
        EXPECT_EQ(box->currentIndex(), 0);
        // Set by code, another entry is written.
        box->setCurrentIndex(2);
        EXPECT_EQ(FieldBinder::value(bound), QVariant(2 + offset));
        box->setCurrentIndex(0);
        EXPECT_TRUE(FieldBinder::value(bound)->isNull());
        // The user's choice of the shown entry is written as a value.
        Q_EMIT box->activated(0);
        EXPECT_EQ(FieldBinder::value(bound), QVariant(0 + offset));
        // A stored value fills as before, and the next plant's NULL is NULL again.
        ASSERT_TRUE(FieldBinder::fill(bound, qint64(1 + offset)));
        EXPECT_EQ(FieldBinder::value(bound), QVariant(1 + offset));
        ASSERT_TRUE(FieldBinder::fill(bound, QVariant()));
        EXPECT_TRUE(FieldBinder::value(bound)->isNull());
    }
}
