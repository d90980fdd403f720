#pragma once

// One chamber tab of the maintenance window (atsVK1 to atsVK12 on apcVKs):
// the sheet " Seite 1 " with the chamber's checklist grid and its hidden keys,
// the sheet " Seite 2 " with the sludge-level measurement, the faecal-sludge
// removal request, the last removal and the remarks. Built twelve times from
// one field table, which also says what the tab loads and writes; the
// controls of chamber n carry the names of chamber 1 with n after "VK"
// (chkVK7Kammer3).
//
// The tab's controls are built when the window asks for them (the tab shown
// for the first time): until then a load only sets the tab's caption and
// visibility and keeps its rows for the build, and a save writes nothing of
// it, so the chamber's stored rows stay as they are.

#include "ChecklistGrids.h"
#include "MaintenanceFields.h"

#include "store/RowValues.h"

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QWidget;

namespace k4::ui {
class NotesMemo;
class PageControl;
class StringGrid;
} // namespace k4::ui

namespace k4::store {
class MaintenanceWriteStore;
}

namespace k4::maintenance {

// What the rules of a chamber need of the window.
struct ChamberHandlers {
    std::function<void()> setMarkers;  // the markers of all chambers
    std::function<void()> recalculate; // the sludge shares of all chambers
    std::function<void()> newRemoval;  // "Neue Abfuhr" of this chamber
};

class ChamberTab {
public:
    // Adds the empty tab of chamber `number` to the chamber page control.
    ChamberTab(int number, k4::ui::PageControl& chambers);

    // Builds the tab's sheets, grid and fields in their design state (once).
    void build(k4::ui::FieldBinder& binder);
    bool isBuilt() const { return m_sheets != nullptr; }

    int number() const { return m_number; }
    QWidget* tab() const { return m_tab; }
    k4::ui::PageControl* sheets() const { return m_sheets; }
    ChecklistGrid grid() const { return m_grid; }
    k4::ui::NotesMemo* remarks() const { return m_remarks; }
    const std::vector<BoundMaintenanceField>& fields() const { return m_fields; }

    // The chamber's field table; "%1" in a name stands for the chamber number.
    static const std::vector<MaintenanceField>& fieldTable();

    // A control of this chamber by its name pattern ("aseVK%1Wassertiefe2");
    // a missing one is a fault of the table.
    QWidget* control(const QString& pattern) const;
    template <typename Control> Control* control(const QString& pattern) const {
        return static_cast<Control*>(control(pattern));
    }
    template <typename Control> Control* control(const char* pattern) const {
        return control<Control>(QString::fromLatin1(pattern));
    }
    // The bound field that shows `column` of `table`; nullptr when none does.
    const BoundMaintenanceField* fieldOf(const QString& table, const QString& column) const;

    // Loads the chamber from its maintenance row ("tblwrt_vk") and its plant
    // chamber row ("tblanl_vk"): keys, tab caption and visibility, the
    // checklist, the separator row, then the second page in its stored order
    // so that the rules of its boxes run as they would for a user's clicks.
    // An unbuilt tab keeps the rows for loadKept.
    void load(const store::RowValues& row, const store::RowValues& plantChamber);
    // Loads the rows kept while the tab was not built, in the order they came.
    void loadKept();
    // Forgets the rows kept for an unbuilt tab: the window is emptied.
    void forgetKept() { m_kept.clear(); }
    // Two statements, the checklist and the measurement and removal fields;
    // none for a chamber without its key, none for an unbuilt tab.
    void write(store::MaintenanceWriteStore& writer) const;

    // Connects the chamber's controls to their rules. A check box runs its
    // rule whenever its state changes, by the user or by code; a measurement
    // field recomputes the shares when it is left.
    void connectRules(ChamberHandlers handlers);
    // Shows the markers of a requested removal ("sofort" or "Termin") that
    // names no chamber part; hides them otherwise. Nothing for an unbuilt tab.
    void setMarkers();

    // Recomputes the sludge shares of the four chamber parts and of the whole
    // chamber from the measurements and the part volumes, then empties the
    // parts whose measurement is not required. Nothing for an unbuilt tab.
    void computeSludgeShares();

private:
    void sofortRule(bool ticked);
    void terminRule(bool ticked);
    void notRequiredRule(bool ticked);
    void partRule(bool ticked);
    void lastRemovalRule();
    // Quarter, year and the "/" between them: enabled in the window colour,
    // or emptied, disabled and grey.
    void setTargetDateEnabled(bool enabled);
    void fillControls(const store::RowValues& row, const store::RowValues& plantChamber);
    QCheckBox* box(const char* pattern) const;

    int m_number;
    k4::ui::PageControl& m_chambers;
    ChamberHandlers m_handlers;
    QWidget* m_tab = nullptr;
    k4::ui::PageControl* m_sheets = nullptr;
    ChecklistGrid m_grid;
    k4::ui::NotesMemo* m_remarks = nullptr;
    std::vector<BoundMaintenanceField> m_fields;
    // The rows loaded while the tab was not built: the chamber's, the plant chamber's.
    std::vector<std::pair<store::RowValues, store::RowValues>> m_kept;
};

} // namespace k4::maintenance
