/*
 * Creates the control for a described field and moves values between it and QVariants. bind makes
 * the control and keeps it with its field; fill, value and clear then go by the field's kind and
 * cast the control to the class createControl chose for that kind, so these switches must stay in
 * step. Text boxes, check boxes and lists have no look of their own for NULL, so fill marks them
 * with dynamic properties and value gives NULL back while the mark still holds. An empty optional
 * from value means nothing to write, which differs from a NULL variant.
 */
#include "FieldBinder.h"

#include "platform/text/NumberText.h"

#include "ColumnComboBox.h"
#include "DateEdit.h"
#include "MaskEdit.h"
#include "NotesMemo.h"
#include "SpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace k4::ui {

namespace {

// Upper bound of a number field whose limit is not above 0.
constexpr double kDefaultMaximum = 99999999;

// Only floating-point variants count; an integer or a stored text goes through its text form
// instead.
bool isNumber(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A number as a spin field is given it: a decimal with at least the field's
// places, so nothing is rounded; a stored text as it is.
QString spinText(const QVariant& value, int decimals) {
    if (isNumber(value))
        return k4::text::formatWithPlaces(value.toDouble(), decimals);
    const QString text = value.isNull() ? QString() : value.toString();
    const auto number = k4::text::parseDecimalComma(text);
    return number ? k4::text::formatWithPlaces(*number, decimals) : text;
}

// A number the control gives back, rounded to `places` when that is >= 0 and
// then the double nearest to its decimal text (1.2346, not one unit beside it).
QVariant writtenNumber(double value, int places) {
    // With 4 places 1.23456 becomes the text "1.2346" and then the double of that text; negative
    // places pass the value on unrounded.
    if (places < 0)
        return value;
    return QString::number(k4::text::roundToDecimals(value, places), 'f', places).toDouble();
}

// An index outside the list selects nothing instead of leaving the former entry chosen.
void selectEntry(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// A list filled with NULL remembers the entry it shows for it: while that entry
// stays chosen and the user has not chosen, the list gives back NULL.
const char* const kStoredNullEntry = "k4StoredNullEntry";

void selectStoredNull(QComboBox* list, int index) {
    selectEntry(list, index);
    // Stores the index the list really took, not the one asked for: an entry out of range is
    // remembered as -1 and still matches later.
    list->setProperty(kStoredNullEntry, list->currentIndex());
}

void forgetStoredNull(QComboBox* list) {
    // Setting an invalid QVariant removes a dynamic property.
    list->setProperty(kStoredNullEntry, QVariant());
}

bool showsStoredNull(const QComboBox* list) {
    const QVariant entry = list->property(kStoredNullEntry);
    // The validity test is needed because a missing property would read as 0 and match the first
    // entry.
    return entry.isValid() && entry.toInt() == list->currentIndex();
}

// A text, memo or check box filled with NULL gives back NULL while it still
// shows what the NULL showed (no text, unticked).
const char* const kFilledWithNull = "k4FilledWithNull";

// The kinds marked by kFilledWithNull. List and ListPlusOne use kStoredNullEntry instead, since
// for them NULL may show as an ordinary entry.
bool remembersNull(FieldKind kind) {
    return kind == FieldKind::Text || kind == FieldKind::Memo || kind == FieldKind::EditableList ||
           kind == FieldKind::Mask || kind == FieldKind::Flag;
}

QString shownText(const BoundField& bound) {
    switch (bound.field->kind) {
    case FieldKind::Text:
        return static_cast<QLineEdit*>(bound.control)->text();
    case FieldKind::Memo:
        return static_cast<NotesMemo*>(bound.control)->text();
    case FieldKind::EditableList:
        return static_cast<QComboBox*>(bound.control)->currentText();
    case FieldKind::Mask:
        return static_cast<MaskEdit*>(bound.control)->editText();
    case FieldKind::Flag:
        // A ticked box gives a non-empty text and an unticked one an empty text, so a single
        // isEmpty test serves all these kinds.
        return static_cast<QCheckBox*>(bound.control)->isChecked() ? QStringLiteral("1") : QString();
    default:
        return {};
    }
}

// The NULL filled in, while the control still shows it as filled.
bool showsFilledNull(const BoundField& bound) {
    // Only the present content counts: text typed and deleted again gives NULL once more. A
    // control filled with an empty text that was not NULL has the mark false and gives back the
    // empty text.
    return bound.control->property(kFilledWithNull).toBool() && shownText(bound).isEmpty();
}

// The control is made without a parent. The field's limit is a maximum length for text kinds and
// the largest value for a number.
QWidget* createControl(const Field& field) {
    switch (field.kind) {
    case FieldKind::Key:
    case FieldKind::Computed: {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        return edit;
    }
    case FieldKind::Text: {
        auto* edit = new QLineEdit;
        if (field.limit > 0)
            edit->setMaxLength(static_cast<int>(field.limit));
        return edit;
    }
    case FieldKind::Memo:
        return new NotesMemo;
    case FieldKind::Number: {
        auto* spin = new SpinEdit;
        spin->setDecimals(field.decimals);
        spin->setRange(field.minimum, field.limit > 0 ? field.limit : kDefaultMaximum);
        spin->setIncrement(field.increment);
        spin->setAllowEmpty(field.allowEmpty);
        return spin;
    }
    case FieldKind::Flag:
        return new QCheckBox(field.caption);
    case FieldKind::LoadedFlag: {
        auto* box = new QCheckBox(field.caption);
        box->setEnabled(false);
        return box;
    }
    case FieldKind::List:
    case FieldKind::ListPlusOne:
    case FieldKind::EditableList: {
        auto* list = new QComboBox;
        list->addItems(field.entries);
        // The user's choice, even of the entry a NULL showed, is a value to write.
        if (field.kind != FieldKind::EditableList)
            QObject::connect(list, &QComboBox::activated, list, [list] { forgetStoredNull(list); });
        if (field.kind == FieldKind::EditableList) {
            // lineEdit() is null until the list is editable, so this comes before the length
            // limit.
            list->setEditable(true);
            if (field.limit > 0)
                list->lineEdit()->setMaxLength(static_cast<int>(field.limit));
        }
        return list;
    }
    case FieldKind::Date:
        return new DateEdit;
    case FieldKind::Mask:
        return new MaskEdit(field.mask);
    case FieldKind::Radio: {
        auto* box = new QGroupBox(field.caption);
        auto* layout = new QVBoxLayout(box);
        // The group is a child of the box, which is how radioGroup finds it again. Button ids are
        // the entry positions from 0 and serve as the stored values.
        auto* group = new QButtonGroup(box);
        for (int item = 0; item < field.entries.size(); ++item) {
            auto* button = new QRadioButton(field.entries[item], box);
            layout->addWidget(button);
            group->addButton(button, item);
        }
        return box;
    }
    case FieldKind::IdList: {
        auto* list = new ColumnComboBox;
        list->setColumns(field.listColumns);
        list->setIdColumn(field.idColumn);
        list->setEditColumn(0);
        return list;
    }
    }
    return nullptr;
}

QButtonGroup* radioGroup(const BoundField& bound) {
    return bound.control->findChild<QButtonGroup*>();
}

void selectRadio(QButtonGroup* group, int id) {
    // An id without a button, such as the -1 used for NULL, leads to the branch that clears the
    // choice.
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else if (group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // for this one step.
        group->setExclusive(false);
        group->checkedButton()->setChecked(false);
        group->setExclusive(true);
    }
}

} // namespace

// "Edit%1" with 3 gives "Edit3"; a pattern without the placeholder gives the same name for every
// number.
QString numberedName(const QString& pattern, int number) {
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(number) : pattern;
}

QWidget* FieldBinder::bind(const Field& field, int number) {
    QWidget* control = createControl(field);
    control->setObjectName(numberedName(field.control, number));
    if (!field.hint.isEmpty())
        control->setToolTip(field.hint);
    // Only the field's address is kept, so the Field must outlive the binder's use of it; a
    // temporary must not be passed to bind.
    m_bound.push_back({&field, number, control});
    m_byName.insert(control->objectName(), control);
    return control;
}

QWidget* FieldBinder::control(const QString& name) const {
    return m_byName.value(name);
}

// The kinds whose caption createControl puts into the control itself; both places must agree.
bool FieldBinder::showsOwnCaption(FieldKind kind) {
    return kind == FieldKind::Flag || kind == FieldKind::LoadedFlag || kind == FieldKind::Radio;
}

// Gives false only when a date field's text cannot be read as a date.
bool FieldBinder::fill(const BoundField& bound, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    const Field& field = *bound.field;
    if (remembersNull(field.kind))
        bound.control->setProperty(kFilledWithNull, value.isNull());
    switch (field.kind) {
    case FieldKind::Key:
        // Ids show as they are; a decimal (a chamber part's volume) with its comma.
        static_cast<QLineEdit*>(bound.control)
            ->setText(isNumber(value) ? k4::text::formatDecimalComma(value.toDouble()) : text);
        break;
    case FieldKind::Text:
        static_cast<QLineEdit*>(bound.control)->setText(text);
        break;
    case FieldKind::Computed: {
        const auto number =
            isNumber(value) ? std::optional<double>(value.toDouble()) : k4::text::parseDecimalComma(text);
        static_cast<QLineEdit*>(bound.control)
            ->setText(number ? k4::text::formatFixedComma(*number, field.decimals) : QString());
        break;
    }
    case FieldKind::Memo:
        static_cast<NotesMemo*>(bound.control)->setText(text);
        break;
    case FieldKind::Number:
        static_cast<SpinEdit*>(bound.control)->setValueText(spinText(value, field.decimals));
        break;
    case FieldKind::Flag:
    case FieldKind::LoadedFlag:
        // Only 1 ticks the box; NULL, 0 and a number such as 2 leave it unticked.
        static_cast<QCheckBox*>(bound.control)->setChecked(!value.isNull() && value.toLongLong() == 1);
        break;
    case FieldKind::List:
    case FieldKind::ListPlusOne: {
        auto* list = static_cast<QComboBox*>(bound.control);
        // Drops the mark of an earlier fill first, or a real value landing on the same entry would
        // come back as NULL.
        forgetStoredNull(list);
        // NULL shows the field's nullEntry in a List and the first entry in a ListPlusOne.
        // Otherwise a ListPlusOne counts from 1: a stored 3 selects index 2, and value turns index
        // 2 into 3 again.
        if (value.isNull())
            selectStoredNull(list, field.kind == FieldKind::List ? field.nullEntry : 0);
        else
            selectEntry(list, value.toInt() - (field.kind == FieldKind::ListPlusOne ? 1 : 0));
        break;
    }
    case FieldKind::EditableList: {
        auto* list = static_cast<QComboBox*>(bound.control);
        // Choosing an entry changes the edit text, so the text is set afterwards; this also shows
        // a text that no entry has.
        list->setCurrentIndex(list->findText(text));
        list->setEditText(text);
        break;
    }
    case FieldKind::Date:
        return static_cast<DateEdit*>(bound.control)->setDateText(text);
    case FieldKind::Mask:
        static_cast<MaskEdit*>(bound.control)->setEditText(text);
        break;
    case FieldKind::Radio:
        selectRadio(radioGroup(bound), value.isNull() ? -1 : value.toInt());
        break;
    case FieldKind::IdList:
        // An id that no entry has leaves the list without a choice.
        static_cast<ColumnComboBox*>(bound.control)->selectId(text);
        break;
    }
    return true;
}

// The NULL test comes before the switch, because the branches below would return an empty text or
// 0 for a control that still shows its NULL.
std::optional<QVariant> FieldBinder::value(const BoundField& bound) {
    const Field& field = *bound.field;
    if (remembersNull(field.kind) && showsFilledNull(bound))
        return QVariant();
    switch (field.kind) {
    case FieldKind::Key:
    case FieldKind::LoadedFlag:
        return std::nullopt;
    case FieldKind::Text:
        return static_cast<QLineEdit*>(bound.control)->text();
    case FieldKind::Computed: {
        // Taken from the text on display, not from the value that filled the field. An empty or
        // unreadable text counts as 0.
        const auto number = k4::text::parseDecimalComma(static_cast<QLineEdit*>(bound.control)->text());
        return writtenNumber(number.value_or(0), field.writtenPlaces);
    }
    case FieldKind::Memo:
        return static_cast<NotesMemo*>(bound.control)->text();
    case FieldKind::Number: {
        const QString text = static_cast<SpinEdit*>(bound.control)->valueText();
        // An emptied number field means NULL, while a text that is no number is written as 0.
        if (text.isEmpty())
            return QVariant();
        return writtenNumber(k4::text::parseDecimalComma(text).value_or(0), field.writtenPlaces);
    }
    case FieldKind::Flag:
        return qint64(static_cast<QCheckBox*>(bound.control)->isChecked() ? 1 : 0);
    case FieldKind::List:
    case FieldKind::ListPlusOne: {
        const auto* list = static_cast<QComboBox*>(bound.control);
        if (showsStoredNull(list))
            return QVariant();
        const int index = list->currentIndex();
        // No choice is the value -1 in a List, but nothing to write in a ListPlusOne, where index
        // + 1 would give 0.
        if (field.kind == FieldKind::List)
            return qint64(index);
        return index < 0 ? std::nullopt : std::optional<QVariant>(qint64(index + 1));
    }
    case FieldKind::EditableList:
        return static_cast<QComboBox*>(bound.control)->currentText();
    case FieldKind::Date:
        return static_cast<DateEdit*>(bound.control)->dateText();
    case FieldKind::Mask:
        return static_cast<MaskEdit*>(bound.control)->editText();
    case FieldKind::Radio:
        // checkedId is -1 when no button is checked, and that is the value given.
        return qint64(radioGroup(bound)->checkedId());
    case FieldKind::IdList: {
        const QString id = static_cast<ColumnComboBox*>(bound.control)->currentId();
        // Without a chosen id there is nothing to write; an id that is not an integer becomes 0.
        return id.isEmpty() ? std::nullopt : std::optional<QVariant>(qint64(id.toInt()));
    }
    }
    return std::nullopt;
}

void FieldBinder::clear(const BoundField& bound) {
    switch (bound.field->kind) {
    case FieldKind::Date:
        static_cast<DateEdit*>(bound.control)->setDateText(DateEdit::noDateText);
        break;
    case FieldKind::List:
    case FieldKind::ListPlusOne:
        // Without this, a mark remembered for index -1 would match the cleared list and value
        // would report NULL.
        forgetStoredNull(static_cast<QComboBox*>(bound.control));
        static_cast<QComboBox*>(bound.control)->setCurrentIndex(-1);
        break;
    case FieldKind::IdList:
        static_cast<QComboBox*>(bound.control)->setCurrentIndex(-1);
        break;
    // These need a real NULL: an empty text converts to 0 and would check the first radio button.
    // For the editable list it also means that value gives NULL after clearing.
    case FieldKind::Radio:
    case FieldKind::EditableList:
        (void)fill(bound, QVariant());
        break;
    // In Qt 6 a QVariant holding a null QString is not null itself, so a cleared text gives back
    // an empty text and a cleared check box 0, not NULL.
    default:
        (void)fill(bound, QString());
    }
}

} // namespace k4::ui
