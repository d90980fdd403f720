#pragma once

// The child windows of the main window as the main window knows them: by kind,
// through a factory that their folder registers at start-up, and, for the
// windows whose data the main window's save command writes, through
// ISaveableChild. The main window never includes a child window's header.

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace k4::core {

class TfrmMain;

enum class ChildWindow {
    Anlagen,
    Wartungen,
    Einstellungen,
    Suche,
    Import,
    Datensperrung,
    Auswertung,
    About,
};

// Creates the window of its kind. An MDI child (k4::ui::MdiChild) is added to
// the main window's client area and shown; a dialog is shown modally. The
// window sets its flag in the main window itself, reads the hand-over fields,
// and clears the flag when it closes.
using ChildWindowFactory = std::function<QWidget*(TfrmMain&)>;

// Creates a plant with all its default rows and returns its AnlID.
using PlantRecordCreator = std::function<int()>;

// The plants to export, in order: each entry the plant's AnlID, then its
// KundenID when the caller knows it.
using PlantExportIds = std::vector<std::vector<int>>;
// The plant export of the data exchange; it asks for the file and reports on its own.
using PlantExportFunction = std::function<void(const PlantExportIds&)>;

// What writing a child window's data came to.
struct SaveResult {
    enum class Outcome {
        Written,
        ReadOnly, // the window only shows data: nothing was written
        Failed,   // the write did not go through; reason says why
    };
    Outcome outcome = Outcome::Written;
    QString reason;

    static SaveResult written() { return {}; }
    static SaveResult readOnly() { return {Outcome::ReadOnly, {}}; }
    static SaveResult failed(const QString& why) { return {Outcome::Failed, why}; }
};

// A child window whose data the main window's command "Formulardaten
// speichern" writes: the plant, maintenance and settings windows.
class ISaveableChild {
public:
    virtual ~ISaveableChild() = default;

    // "Anlagendaten", "Wartungsdaten", "Einstellungen": the name of what is
    // saved, in the save command's messages.
    virtual QString SavedDataName() const = 0;
    // The save gate: false keeps everything as it is; the window has shown its
    // own message.
    virtual bool FormOkay() = 0;
    // Writes everything the save command saves (the plant window: the plant,
    // its chambers and the refreshed chooser; the maintenance window: the
    // chambers, then the maintenance).
    virtual SaveResult WriteForm() = 0;
};

} // namespace k4::core
