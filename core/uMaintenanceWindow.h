#pragma once

// What the plant window needs of the maintenance window, which lives in a
// later folder: the id of the maintenance it shows, its page controls and its
// reload for the maintenance in the main window's SelectedWrtID. The
// maintenance window implements this; the plant window finds it through the
// main window (ChildWindow::Wartungen).

#include <QString>

#include <array>

namespace k4::ui {
class PageControl;
}

class IMaintenanceWindow {
public:
    virtual ~IMaintenanceWindow() = default;

    // The text of aedWartungenID: the WrtID of the maintenance shown.
    virtual QString aedWartungenID() const = 0;
    // A page control by its name (one of kMaintenancePageControls), or nothing.
    virtual k4::ui::PageControl* pageControl(const QString& name) const = 0;
    // Reloads the window for the maintenance in SelectedWrtID without saving the
    // one shown before.
    virtual void ReBuildForm() = 0;
};

// The page controls that the plant window switches to their second page and
// back before it has the maintenance window rebuilt.
inline const std::array<const char*, 18> kMaintenancePageControls = {
    "apcWartungen", "apcVK1",        "apcVK2",    "apcVK3",       "apcVK4",         "apcVK5",
    "apcVK6",       "apcVK7",        "apcVK8",    "apcVK9",       "apcVK10",        "apcVK11",
    "apcVK12",      "apcBiologisch", "apcWeitgb", "apcSonstiges", "apcProbennahme", "apcProbeBio"};
inline const char* const kMaintenanceChamberTabs = "apcVKs";
