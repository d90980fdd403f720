#pragma once

// The maintenance window's fields as data: which control, its kind, caption,
// hint, range, the line it stands on and what the form reset puts into it.
// The chamber tabs, the stage tabs of the sample page and the window's other
// pages build their controls from these tables and reset them through them.

#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QWidget;
class QVBoxLayout;

namespace k4::maintenance {

enum class MaintenanceFieldKind {
    Check,        // check box
    Spin,         // spin field (whole or decimal numbers)
    Edit,         // one-line text
    ShareEdit,    // read-only computed share, sky blue, no tab stop, "0" at first
    Key,          // hidden read-only text (ids, chamber volumes)
    Memo,         // remarks
    List,         // fixed drop-down list
    EditableList, // drop-down list that also takes typed text
    Label,        // a caption of its own ("/" between two fields)
    Button,       // command button
    Undo,         // "U N D O": undoes the last edit of the memo named in `entries`
    Marker,       // yellow frame around a group of controls, hidden at first
};

// What the form reset does with a field.
enum class MaintenanceFieldReset { Keep, Empty, Zero, SecondEntry, Untick };

struct MaintenanceField {
    // Object name; "{n}" stands for the chamber or stage number, "{k}" for the
    // part 1 to `parts`.
    QString control;
    QString caption;
    MaintenanceFieldKind kind;
    int sheet = 0;     // sheet of the tab the field stands on
    QString line = {}; // fields with the same line stand side by side, captioned by the line
                       // (a line starting with "#" has no caption)
    int parts = 1;     // the field repeats for k = 1 to parts
    MaintenanceFieldReset reset = MaintenanceFieldReset::Keep;
    QString hint = {};
    double minimum = 0;
    double maximum = 0;           // spin fields
    int decimals = 0;             // spin fields
    bool emptyAllowed = false;    // spin fields the grid construction lets stay empty
    QStringList entries = {};     // lists; Undo: the memo's object name
    bool debug = false;           // a hidden field the debug switch shows
    bool firstNumberOnly = false; // debug: shown for number 1 only, hidden for the others
    int width = 0;                // fixed width in pixels (markers), 0: the layout's
};

// A field as built: the control, its caption label (none for check boxes,
// buttons and captions of their own) and its row.
struct BoundMaintenanceField {
    const MaintenanceField* field = nullptr;
    QWidget* control = nullptr;
    QLabel* label = nullptr;
};

// The object name of a field for number n and part k.
QString maintenanceFieldName(const MaintenanceField& field, int number, int part);

// Builds the fields of a table for one number into the sheets' layouts (one
// layout per sheet index), in table order, parts expanded.
std::vector<BoundMaintenanceField> buildMaintenanceFields(const std::vector<MaintenanceField>& fields,
                                                          int number,
                                                          const std::vector<QVBoxLayout*>& sheets);

// Puts the field into the state the form reset gives it.
void resetMaintenanceField(const BoundMaintenanceField& bound);
// Lets a spin field marked emptyAllowed stay empty (the grid construction does this).
void allowEmptyMaintenanceField(const BoundMaintenanceField& bound);
// Shows or hides a debug field with its label.
void showDebugMaintenanceField(const BoundMaintenanceField& bound, int number, bool debug);
// Connects an undo button to its memo; the memo is looked up below `root`.
void connectMaintenanceUndo(const BoundMaintenanceField& bound, QWidget* root, int number);

} // namespace k4::maintenance
