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
    // rebuild fills them. The remarks the user typed move along with the page.
    virtual void showFirstPages() = 0;
    // Shows the maintenance in SelectedWrtID. Another maintenance than the one
    // shown is loaded only after the shown one is saved as closing the window
    // saves it (the save gate, then the save); a refused gate or a failed save
    // keeps the one shown. The maintenance shown, asked for again, stays as it
    // is with the user's edits. It may show dialogs, and the window may close
    // meanwhile: callers hold it by a guarded pointer.
    virtual void ReBuildForm() = 0;
};

} // namespace k4::core
