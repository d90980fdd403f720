#pragma once

// The maintenance window's fields as data: the bound field (column, control,
// kind, caption, hint, range) and what the window adds to it: the sheet and
// line it stands on, what the form reset puts into it, whether the grid
// construction lets it stay empty and whether only the debug switch shows it.
// Captions, buttons and markers that show no column stand in the same tables.
// The chamber tabs and the other pages build their controls from these tables
// through the field binder and reset them through them.

#include "platform/ui/FieldBinder.h"

#include <QString>
#include <QVariant>

#include <vector>

class QLabel;
class QWidget;
class QVBoxLayout;

namespace k4::maintenance {

// What a table row creates besides a bound field.
enum class MaintenanceControl {
    Bound,  // a control of the field binder
    Label,  // a caption of its own ("/" between two fields)
    Button, // command button
    Undo,   // "U N D O": undoes the last edit of the memo named in `memo`
    Marker, // yellow frame around a group of controls, hidden at first
};

// What the form reset does with a field.
enum class MaintenanceReset {
    Keep,  // left as it is
    Clear, // no text, no choice, unticked
    Fill,  // shows `resetValue`
};

struct MaintenanceField {
    // The field; its control name, caption and hint also name the other controls.
    // "%1" in the control name stands for the chamber, stage or treatment number.
    k4::ui::Field data;
    // data.page is the sheet of the tab the field stands on, by its index
    // (sheetKey; empty: the first).
    MaintenanceControl control = MaintenanceControl::Bound;
    QString line = {}; // fields with the same line stand side by side, captioned by the line
                       // (a line starting with "#" has no caption)
    MaintenanceReset reset = MaintenanceReset::Keep;
    QVariant resetValue = {};
    bool emptyAllowed = false;    // a spin field the grid construction lets stay empty
    QString memo = {};            // Undo: the memo's control name
    bool debug = false;           // a hidden field the debug switch shows
    bool firstNumberOnly = false; // debug: shown for number 1 only, hidden for the others
    int width = 0;                // fixed width in pixels (markers), 0: the layout's
    int column = 0;               // > 0: the field's column in the sheet's table of lines, whose column 0
                                  // holds the line's caption; the column's heading names the field
};

// The key of a tab's sheet in a field table (data.page), and the sheet a row stands on.
QString sheetKey(int index);
inline const QString kFirstSheet = sheetKey(0);
inline const QString kSecondSheet = sheetKey(1);
int sheetOf(const MaintenanceField& field);

// A row as built: the control, its caption label (none for controls that show
// their own caption) and the number it was built for.
struct BoundMaintenanceField {
    const MaintenanceField* field = nullptr;
    int number = 1;
    QWidget* control = nullptr;
    QLabel* label = nullptr;

    bool isBound() const { return field->control == MaintenanceControl::Bound; }
    k4::ui::BoundField binding() const { return {&field->data, number, control}; }
};

// Builds the rows of a table for one number into the sheets' layouts (one
// layout per sheet index), in table order; bound fields through the binder.
std::vector<BoundMaintenanceField> buildMaintenanceFields(k4::ui::FieldBinder& binder,
                                                          const std::vector<MaintenanceField>& fields,
                                                          int number,
                                                          const std::vector<QVBoxLayout*>& sheets);

// Puts the field into the state the form reset gives it.
void resetMaintenanceField(const BoundMaintenanceField& bound);
// Lets a spin field marked emptyAllowed stay empty (the grid construction does this).
void allowEmptyMaintenanceField(const BoundMaintenanceField& bound);
// Shows or hides a debug field with its label.
void showDebugMaintenanceField(const BoundMaintenanceField& bound, bool debug);
// Connects an undo button to its memo; the memo is looked up below `root`.
void connectMaintenanceUndo(const BoundMaintenanceField& bound, QWidget* root);

} // namespace k4::maintenance
