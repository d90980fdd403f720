#pragma once

namespace k4::core {

// What the windows of later folders (the search, the maintenance window) need
// of an open plant window: changing it to another plant the way its own
// chooser does, and refreshing its list of maintenances after one was saved.
// The plant window implements this; the others find it through the main
// window (ChildWindow::Anlagen).
class IPlantWindow {
public:
    virtual ~IPlantWindow() = default;

    // Shows the plant whose AnlID the main window's SelectedAnlID holds: the
    // plant shown so far is checked and saved first and its lock released, as
    // a change in the window's chooser does. false when that check or save did
    // not pass: the plant shown stays with its edits (the user has been told
    // why). SelectedAnlID is empty afterwards in either case.
    virtual bool ChangeToSelectedPlant() = 0;
    // Fills the list of the maintenances of the plant shown again from the database.
    virtual void FillGrids() = 0;
};

} // namespace k4::core
