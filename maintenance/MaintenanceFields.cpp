#include "MaintenanceFields.h"

#include "ChecklistGrids.h"

#include "platform/ui/NotesMemo.h"
#include "platform/ui/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace k4::maintenance {

namespace {

using Kind = MaintenanceFieldKind;
using Reset = MaintenanceFieldReset;

bool hasOwnCaption(Kind kind) {
    return kind == Kind::Check || kind == Kind::Label || kind == Kind::Button || kind == Kind::Undo ||
           kind == Kind::Marker;
}

QWidget* createControl(const MaintenanceField& field, QWidget* parent) {
    switch (field.kind) {
    case Kind::Check:
        return new QCheckBox(field.caption, parent);
    case Kind::Spin: {
        auto* spin = new ui::SpinEdit(parent);
        spin->setDecimals(field.decimals);
        spin->setRange(field.minimum, field.maximum);
        // Only the grid construction lets a field stay empty.
        spin->setAllowEmpty(false);
        return spin;
    }
    case Kind::Edit:
        return new QLineEdit(parent);
    case Kind::ShareEdit: {
        auto* edit = new QLineEdit(QStringLiteral("0"), parent);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, checklistEntryColour());
        edit->setPalette(palette);
        return edit;
    }
    case Kind::Key: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        return edit;
    }
    case Kind::Memo:
        return new ui::NotesMemo(parent);
    case Kind::List:
    case Kind::EditableList: {
        auto* list = new QComboBox(parent);
        list->setEditable(field.kind == Kind::EditableList);
        list->addItems(field.entries);
        return list;
    }
    case Kind::Label:
        return new QLabel(field.caption, parent);
    case Kind::Button:
        return new QPushButton(field.caption, parent);
    case Kind::Undo: {
        auto* button = new QPushButton(QStringLiteral("U N D O"), parent);
        button->setToolTip(QString::fromUtf8("Letzte Änderung rückgängig machen"));
        return button;
    }
    case Kind::Marker: {
        auto* frame = new QFrame(parent);
        frame->setStyleSheet(
            QStringLiteral("QFrame { border: 3px solid rgb(255, 255, 0); border-radius: 4px; }"));
        frame->hide();
        return frame;
    }
    }
    return new QWidget(parent);
}

QString numbered(QString pattern, int number, int part) {
    pattern.replace(QLatin1String("{n}"), QString::number(number));
    pattern.replace(QLatin1String("{k}"), QString::number(part));
    return pattern;
}

} // namespace

QString maintenanceFieldName(const MaintenanceField& field, int number, int part) {
    return numbered(field.control, number, part);
}

std::vector<BoundMaintenanceField> buildMaintenanceFields(const std::vector<MaintenanceField>& fields,
                                                          int number,
                                                          const std::vector<QVBoxLayout*>& sheets) {
    std::vector<BoundMaintenanceField> bound;
    QHash<QString, QHBoxLayout*> lines;
    for (const MaintenanceField& field : fields) {
        QVBoxLayout* sheet = sheets.at(static_cast<std::size_t>(field.sheet));
        QWidget* parent = sheet->parentWidget();
        for (int part = 1; part <= field.parts; ++part) {
            QWidget* control = createControl(field, parent);
            control->setObjectName(maintenanceFieldName(field, number, part));
            const QString caption = numbered(field.caption, number, part);
            if (!field.hint.isEmpty())
                control->setToolTip(field.hint);
            if (field.kind == Kind::Check || field.kind == Kind::Label || field.kind == Kind::Button)
                control->setProperty("text", caption);
            if (field.width > 0)
                control->setFixedWidth(field.width);
            QLabel* label = nullptr;
            if (!hasOwnCaption(field.kind) && !caption.isEmpty()) {
                label = new QLabel(caption, parent);
                label->setObjectName(QStringLiteral("lbl") + control->objectName().mid(3));
            }

            const QString lineCaption = numbered(field.line, number, part);
            QHBoxLayout* row = nullptr;
            if (!lineCaption.isEmpty()) {
                row = lines.value(QString::number(field.sheet) + lineCaption);
                if (!row) {
                    row = new QHBoxLayout;
                    // A line whose key starts with "#" has no caption.
                    if (!lineCaption.startsWith(QLatin1Char('#'))) {
                        auto* title = new QLabel(lineCaption, parent);
                        title->setMinimumWidth(200);
                        row->addWidget(title);
                    }
                    sheet->addLayout(row);
                    lines.insert(QString::number(field.sheet) + lineCaption, row);
                }
            } else if (field.kind == Kind::Memo) {
                if (label)
                    sheet->addWidget(label);
                sheet->addWidget(control, 1);
            } else {
                row = new QHBoxLayout;
                sheet->addLayout(row);
            }
            if (row) {
                if (label)
                    row->addWidget(label);
                row->addWidget(control);
                if (lineCaption.isEmpty())
                    row->addStretch(1);
            }
            bound.push_back({&field, control, label});
        }
    }
    return bound;
}

void resetMaintenanceField(const BoundMaintenanceField& bound) {
    const Reset reset = bound.field->reset;
    if (reset == Reset::Keep)
        return;
    const QString text = reset == Reset::Zero ? QStringLiteral("0") : QString();
    if (auto* check = qobject_cast<QCheckBox*>(bound.control))
        check->setChecked(false);
    else if (auto* spin = qobject_cast<ui::SpinEdit*>(bound.control))
        spin->setValueText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(bound.control))
        edit->setText(text);
    else if (auto* memo = qobject_cast<ui::NotesMemo*>(bound.control))
        memo->setText(text);
    else if (auto* list = qobject_cast<QComboBox*>(bound.control)) {
        if (reset == Reset::SecondEntry)
            list->setCurrentIndex(1);
        else if (list->isEditable())
            list->setEditText(text);
        else
            list->setCurrentIndex(-1);
    }
}

void allowEmptyMaintenanceField(const BoundMaintenanceField& bound) {
    if (!bound.field->emptyAllowed)
        return;
    if (auto* spin = qobject_cast<ui::SpinEdit*>(bound.control))
        spin->setAllowEmpty(true);
}

void showDebugMaintenanceField(const BoundMaintenanceField& bound, int number, bool debug) {
    if (!bound.field->debug)
        return;
    const bool shown = debug && (!bound.field->firstNumberOnly || number == 1);
    bound.control->setVisible(shown);
    if (bound.label)
        bound.label->setVisible(shown);
}

void connectMaintenanceUndo(const BoundMaintenanceField& bound, QWidget* root, int number) {
    if (bound.field->kind != Kind::Undo)
        return;
    auto* button = qobject_cast<QPushButton*>(bound.control);
    auto* memo = root->findChild<ui::NotesMemo*>(numbered(bound.field->entries.value(0), number, 1));
    if (button && memo)
        QObject::connect(button, &QPushButton::clicked, memo, &ui::NotesMemo::undoLastChange);
}

} // namespace k4::maintenance
