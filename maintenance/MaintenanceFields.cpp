/*
 * Turns a table of MaintenanceField records into widgets on the sheets, and later resets, shows or
 * connects them through the list of bound fields that the build returns. buildMaintenanceFields
 * creates the controls in table order and puts each into a table cell, a shared line or a row of
 * its own. The returned entries point into the field table, so that table must outlive them and
 * must not be resized. Undo buttons are connected in a separate step, because they look up their
 * memo by name and it has to exist by then.
 */
#include "MaintenanceFields.h"

#include "ChecklistGrids.h"

#include "platform/ui/NotesMemo.h"
#include "platform/ui/SpinEdit.h"

#include <algorithm>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace k4::maintenance {

namespace {

using Control = MaintenanceControl;

// At least the designed width, wider where the control's text needs it.
void setWidthAtLeast(QWidget* control, int width) {
    // The size hint is read once, so the text must be set before this call; a longer text set
    // later does not widen the control.
    control->setMinimumWidth(std::max(width, control->sizeHint().width()));
}

QWidget* createControl(ui::FieldBinder& binder, const MaintenanceField& field, int number) {
    const QString caption = field.data.caption;
    QWidget* control = nullptr;
    switch (field.control) {
    case Control::Bound:
        // The casts below rely on the binder giving a SpinEdit for Number and a QLineEdit for
        // Computed. Bound controls return from this case, so the name and hint set at the end of
        // the function reach only the other kinds.
        control = binder.bind(field.data, number);
        if (field.data.kind == ui::FieldKind::Number) {
            // Only the grid construction lets a field stay empty.
            static_cast<ui::SpinEdit*>(control)->setAllowEmpty(false);
            setWidthAtLeast(control, 70);
        }
        if (field.data.kind == ui::FieldKind::Memo)
            control->setMinimumHeight(60);
        if (field.data.kind == ui::FieldKind::Computed) {
            auto* edit = static_cast<QLineEdit*>(control);
            edit->setText(QStringLiteral("0"));
            // Keeps the keyboard focus away from a field whose value is calculated, not typed.
            edit->setFocusPolicy(Qt::NoFocus);
            edit->setMaximumWidth(80);
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, checklistEntryColour());
            edit->setPalette(palette);
        }
        return control;
    case Control::Label:
        control = new QLabel(caption);
        break;
    case Control::Button:
        control = new QPushButton(caption);
        break;
    case Control::Undo:
        control = new QPushButton(QStringLiteral("U N D O"));
        control->setToolTip(QString::fromUtf8("Letzte Änderung rückgängig machen"));
        break;
    case Control::Marker: {
        auto* frame = new QFrame;
        frame->setStyleSheet(
            QStringLiteral("QFrame { border: 3px solid rgb(255, 255, 0); border-radius: 4px; }"));
        // Hidden explicitly, so it stays out of sight when its sheet is shown, until code shows
        // it.
        frame->hide();
        control = frame;
        break;
    }
    }
    control->setObjectName(ui::numberedName(field.data.control, number));
    if (!field.data.hint.isEmpty())
        control->setToolTip(field.data.hint);
    return control;
}

// The tables of lines of the sheets being built: a sheet's table comes where
// its first field is built, a line's row with its caption where the line's
// first field is.
class LineTables {
public:
    // Fields with the same sheet and line share one row of the grid. Control columns start at 1,
    // because column 0 holds the line's caption.
    void place(QVBoxLayout& sheet, int sheetIndex, const QString& line, QWidget& control, int column) {
        Table& table = m_tables[sheetIndex];
        if (!table.grid) {
            table.grid = new QGridLayout;
            sheet.addLayout(table.grid);
        }
        if (!table.rows.contains(line)) {
            // Taken before the insert, so the first line gets row 0 and the next one row 1.
            const int row = static_cast<int>(table.rows.size());
            table.rows.insert(line, row);
            if (!line.startsWith(QLatin1Char('#')))
                table.grid->addWidget(new QLabel(line, sheet.parentWidget()), row, 0);
        }
        table.grid->addWidget(&control, table.rows.value(line), column);
    }

private:
    struct Table {
        // Owned by the sheet's layout once added to it; the pointer here only finds it again.
        QGridLayout* grid = nullptr;
        QHash<QString, int> rows;
    };
    QHash<int, Table> m_tables;
};

// When true, the build makes no separate label for the field.
bool hasOwnCaption(const MaintenanceField& field) {
    return field.control != Control::Bound || ui::FieldBinder::showsOwnCaption(field.data.kind);
}

} // namespace

QString sheetKey(int index) {
    return QString::number(index);
}

// A field without a page belongs to sheet 0; text that is no number gives 0 as well.
int sheetOf(const MaintenanceField& field) {
    return field.data.page.isEmpty() ? 0 : field.data.page.toInt();
}

std::vector<BoundMaintenanceField> buildMaintenanceFields(ui::FieldBinder& binder,
                                                          const std::vector<MaintenanceField>& fields,
                                                          int number,
                                                          const std::vector<QVBoxLayout*>& sheets) {
    std::vector<BoundMaintenanceField> bound;
    QHash<QString, QHBoxLayout*> lines;
    LineTables tables;
    for (const MaintenanceField& field : fields) {
        const int sheetIndex = sheetOf(field);
        // Throws for a sheet index that has no layout. The layout must already be set on a widget,
        // which becomes the parent of the controls.
        QVBoxLayout* sheet = sheets.at(static_cast<std::size_t>(sheetIndex));
        QWidget* parent = sheet->parentWidget();
        QWidget* control = createControl(binder, field, number);
        control->setParent(parent);
        if (field.width > 0) {
            setWidthAtLeast(control, field.width);
            // Fixes the width at the minimum just found: a designed width of 60 with a size hint
            // of 85 gives exactly 85.
            control->setMaximumWidth(control->minimumWidth());
        }
        if (field.column > 0) {
            tables.place(*sheet, sheetIndex, ui::numberedName(field.line, number), *control, field.column);
            bound.push_back({&field, number, control, nullptr});
            continue;
        }
        QLabel* label = nullptr;
        if (!hasOwnCaption(field) && !field.data.caption.isEmpty()) {
            label = new QLabel(ui::numberedName(field.data.caption, number), parent);
            // Swaps the three-letter prefix of the control's name: "chkVK7Kammer3" gives
            // "lblVK7Kammer3".
            label->setObjectName(QStringLiteral("lbl") + control->objectName().mid(3));
        }

        const QString line = ui::numberedName(field.line, number);
        QHBoxLayout* row = nullptr;
        if (!line.isEmpty()) {
            // The sheet index is part of the key, so lines of the same name on two sheets stay
            // separate rows.
            const QString key = QString::number(sheetIndex) + line;
            row = lines.value(key);
            if (!row) {
                row = new QHBoxLayout;
                // A line starting with "#" only groups its controls and shows no title.
                if (!line.startsWith(QLatin1Char('#'))) {
                    auto* title = new QLabel(line, parent);
                    setWidthAtLeast(title, 180);
                    row->addWidget(title);
                }
                row->addStretch(1);
                sheet->addLayout(row);
                lines.insert(key, row);
            }
        } else if (field.data.kind == ui::FieldKind::Memo && field.control == Control::Bound) {
            if (label)
                sheet->addWidget(label);
            // The stretch factor lets the memo take the spare height of the sheet. No row is made
            // in this branch, so the placement below is skipped.
            sheet->addWidget(control, 1);
        } else {
            row = new QHBoxLayout;
            sheet->addLayout(row);
            if (label)
                setWidthAtLeast(label, 140);
        }
        if (row) {
            // Side by side from the left; the stretch stays last.
            const int end = line.isEmpty() ? row->count() : row->count() - 1;
            if (label)
                row->insertWidget(end, label);
            row->insertWidget(end + (label ? 1 : 0), control);
            if (line.isEmpty())
                row->addStretch(1);
        }
        bound.push_back({&field, number, control, label});
    }
    return bound;
}

void resetMaintenanceField(const BoundMaintenanceField& bound) {
    if (!bound.isBound())
        return;
    switch (bound.field->reset) {
    case MaintenanceReset::Keep:
        break;
    case MaintenanceReset::Clear:
        ui::FieldBinder::clear(bound.binding());
        break;
    case MaintenanceReset::Fill:
        (void)ui::FieldBinder::fill(bound.binding(), bound.field->resetValue);
        break;
    }
}

// Lifts the ban on empty values that createControl puts on each number field, so it has to run
// after the build.
void allowEmptyMaintenanceField(const BoundMaintenanceField& bound) {
    if (bound.field->emptyAllowed && bound.isBound() && bound.field->data.kind == ui::FieldKind::Number)
        static_cast<ui::SpinEdit*>(bound.control)->setAllowEmpty(true);
}

void showDebugMaintenanceField(const BoundMaintenanceField& bound, bool debug) {
    if (!bound.field->debug)
        return;
    // With firstNumberOnly, the field of number 7 stays hidden even in debug mode. Fields not
    // marked as debug have returned above and keep their visibility.
    const bool shown = debug && (!bound.field->firstNumberOnly || bound.number == 1);
    bound.control->setVisible(shown);
    if (bound.label)
        bound.label->setVisible(shown);
}

void connectMaintenanceUndo(const BoundMaintenanceField& bound, QWidget* root) {
    if (bound.field->control != Control::Undo)
        return;
    auto* button = qobject_cast<QPushButton*>(bound.control);
    // Searches below `root` by the numbered name; if no such memo is found, the button stays
    // unconnected and no error is raised.
    auto* memo = root->findChild<ui::NotesMemo*>(ui::numberedName(bound.field->memo, bound.number));
    if (button && memo)
        QObject::connect(button, &QPushButton::clicked, memo, &ui::NotesMemo::undoLastChange);
}

} // namespace k4::maintenance
