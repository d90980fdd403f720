#pragma once

namespace k4::core {

// What the plant window needs of the maintenance window, which lives in a
// later folder: the maintenance it shows, turning its pages to the first ones
// and its reload for the maintenance in the main window's SelectedWrtID. The
// maintenance window implements this; the plant window finds it through the
// main window (ChildWindow::Wartungen).

class IMaintenanceWindow {
public:
    virtual ~IMaintenanceWindow() = default;

    // The WrtID of the maintenance shown; 0 while none is shown.
    virtual int shownMaintenanceId() const = 0;
    // Turns every page control of the window to its first page. Each one passes
    // its second page first, so that every page has been shown once before a
    // rebuild fills them.
    virtual void showFirstPages() = 0;
    // Saves the maintenance shown, as closing the window does (the save gate,
    // then the save), and only then reloads the window for the maintenance in
    // SelectedWrtID; a refused gate or a failed save keeps the one shown.
    virtual void ReBuildForm() = 0;
};

} // namespace k4::core
