#pragma once

// The maintenance window: one maintenance record of one plant, with its
// checklist grids, the chamber tabs, the biological stages, the further
// treatments, the other checks, the sample, the rating, the operator and firm
// as recorded with the maintenance and the internal notes. It exists at most
// once (frmWartungen) and is opened by the plant window through the main
// window (ChildWindow::Wartungen, SelectedWrtID, WartungenOpen).
//
// The window builds the pages, runs the load and the save and holds the
// customer lock; each page is a unit that both loads and writes it (ChamberTab,
// StagePage, TreatmentPages, SamplePages, SharedRemarks) through one
// description of its controls, and sees the window only as a
// MaintenanceWindowContext.

#include "ChamberTab.h"
#include "ChecklistGrids.h"
#include "MaintenanceFields.h"
#include "MaintenanceWindowContext.h"
#include "SamplePages.h"
#include "SharedRemarks.h"
#include "StagePage.h"
#include "TaxNumberFields.h"
#include "TreatmentPages.h"

#include "core/ChildWindows.h"
#include "core/MaintenanceWindowInterface.h"
#include "platform/ui/MdiChild.h"
#include "store/MaintenanceLoadStore.h"
#include "store/MaintenanceWriteStore.h"
#include "store/RowValues.h"

#include <QHash>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace k4::core {
class TfrmMain;
class TReports;
} // namespace k4::core

namespace k4::ui {
class ColumnComboBox;
class DateEdit;
class NotesMemo;
class PageControl;
class StringGrid;
} // namespace k4::ui

namespace k4::maintenance {

// The window's unit variables: the kind of the main page shown (page index of
// apcWartungen + 1), the chamber tab shown (tab index of apcVKs + 1), and
// whether another workstation holds the customer, so that nothing is written.
extern int ActivePageKind;
extern int ActiveVKPageKind;
extern bool ReadOnlyMode;

// Thrown by a step of FillForm when the record cannot be shown (a row is
// missing, a stored value cannot be read): the load stops, the window stays
// read-only and shows the German text of what().
class MaintenanceLoadStop : public std::runtime_error {
public:
    explicit MaintenanceLoadStop(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class TfrmWartungen : public k4::ui::MdiChild,
                      public k4::core::IMaintenanceWindow,
                      public k4::core::ISaveableChild,
                      public MaintenanceWindowContext {
public:
    static const QString kCaption; // "Klarion 4.0  |  Wartungen"

    // FormCreate: builds the window and loads the maintenance in SelectedWrtID.
    explicit TfrmWartungen(k4::core::TfrmMain& main);
    ~TfrmWartungen() override;

    // IMaintenanceWindow, MaintenanceWindowContext
    int shownMaintenanceId() const override;
    // MaintenanceWindowContext
    int shownPlantId() const override;
    int shownCustomerId() const override;
    bool isReadOnly() const override { return ReadOnlyMode; }
    bool isLoading() const override { return m_loading; }
    void setLoading(bool loading) override { m_loading = loading; }
    bool saveShown() override { return SaveShown(); }
    bool holdsCustomerLock() const override { return m_lock.has_value(); }
    void showFirstPages() override;
    void ReBuildForm() override;

    // Prepares the controls before a record is loaded: layout, empty-capable
    // spin fields, the 33 grids, the federal states, the selector's columns.
    void BuildForm();
    // Column widths of all grids and the number format of every entry cell.
    void DBuildGrids();
    // Empties the window before another record is loaded into it.
    void ClearForm();
    // The save gate: true when a rating is chosen, else its message and false.
    bool FormOkay() override;

    // Saving (the main window's save command, closing, another maintenance).
    QString SavedDataName() const override { return QStringLiteral("Wartungsdaten"); }
    // The whole save: the sludge shares recomputed, then in one transaction
    // the customer lock confirmed, the maintenance and its twelve chambers
    // written, all or nothing; then the plant window's list of maintenances
    // refreshed. A read-only window writes nothing. On a failure the window
    // keeps its edits and its lock.
    k4::core::SaveResult WriteForm() override;
    // The gate and the save for the window's own commands; a failure is told
    // to the user. false: nothing was saved, the edits stay.
    bool SaveShown();
    // The writers, with the writer of the save's transaction: the maintenance
    // row and the pages besides the chambers, each page writing itself; and
    // the twelve chamber tabs. The save sends what they queued in one go.
    void writeMaintenance(k4::store::MaintenanceWriteStore& writer);
    void WriteVKs(k4::store::MaintenanceWriteStore& writer);

    // Loads the maintenance in aedWartungenID with its plant in aedAnlagenID:
    // every hidden id and field is emptied first, then the record is read in
    // one read-only transaction and shown step by step. A load that cannot
    // finish leaves the window read-only with a message and writes nothing.
    void FillForm();
    // "... nicht geladen": the reason, then that the window is read-only.
    static QString notLoadedMessage(const QString& reason);
    // The twelve chamber tabs from the record (each tab loads itself), then
    // the sludge shares, the markers and the customer lock.
    void FillVKs(const k4::store::MaintenanceLoadRecord& record);
    // Recomputes the sludge shares of all twelve chambers from their fields.
    void CalcSchlammWasser();
    // Shows the yellow markers of every chamber that asks for a removal
    // without naming a chamber part.
    void SetYellowShapes();
    // The chamber tabs, chamber 1 first; a tab builds its controls when first
    // shown (ChamberTab::isBuilt).
    ChamberTab& chamber(int number) const { return *m_chambers.at(static_cast<std::size_t>(number - 1)); }

    // Builds every page that has not been shown yet, as showing it would: for
    // code and tests that reach the controls of every page.
    void buildAllPages();
    // Set, a window builds every page before its first load, as if no page
    // waited for its first show: the pages as they were before they waited,
    // for tests that compare with them.
    static bool BuildEveryPageFirst;

    // The checklist grids built so far in catalogue order (all 33 once every
    // page is built).
    const std::vector<ChecklistGrid>& checklistGrids() const { return m_grids; }
    k4::ui::StringGrid* checklistGrid(const QString& name) const;
    // The rating of rgrSonstigesMaengel: 0 to 2, -1 for none.
    int ratingIndex() const;
    void setRatingIndex(int index);

    // ---- Selector and commands (MaintenanceNavigation.cpp) ----
    // Lists the maintenances of the plant of the maintenance shown, newest
    // first, selects the one shown and sets the navigation buttons.
    void FillCombo();
    // Switches to the maintenance chosen in the selector: the gate and the
    // save of the one shown first; a refused gate or a failed save keeps it.
    void cmbAuswahlChange();
    void agbFirstWartungClick();
    void agbPreviousWartungClick();
    void agbNextWartungClick();
    void agbLastWartungClick();
    void agbSpeichernClick();
    void agbEinlesenClick();
    void agbBerichtWartungClick();
    // The maintenance protocol of the maintenance shown, prepared; none when
    // the logo file cannot be read or the report cannot be prepared.
    std::unique_ptr<k4::core::TReports> prepareProtocol() const;
    void agbMailClick();
    void agbHomepageClick();
    void agbSetBewertungClick();
    void SetBewertung();

    // ---- The shared remarks ----
    // The user changed the main page or the chamber tab: the remarks of the
    // page or tab left go into the other memos of the group (changes made by
    // code do the same through the remarks' owner).
    void apcWartungenChange();
    void apcVKsChange();
    // The sixteen remarks memos, the twelve chambers' first.
    std::vector<k4::ui::NotesMemo*> remarksMemos() const { return m_remarks->memos(); }

    // Header.
    QLabel* apnHeadline = nullptr;
    k4::ui::ColumnComboBox* cmbAuswahl = nullptr;
    QPushButton* agbFirstWartung = nullptr;
    QPushButton* agbPreviousWartung = nullptr;
    QPushButton* agbNextWartung = nullptr;
    QPushButton* agbLastWartung = nullptr;
    QLabel* lblManuell = nullptr;
    k4::ui::DateEdit* dtpWartungstermin = nullptr;
    QComboBox* acbBeauftragter = nullptr;
    QLineEdit* edtBetreiber = nullptr;
    QLineEdit* edtVerfahren = nullptr;
    QLineEdit* aedWartungenID = nullptr;
    QLineEdit* aedAnlagenID = nullptr;
    QLineEdit* aedKundenID = nullptr;
    QLineEdit* aedIPAdresse = nullptr;
    // Buttons.
    QPushButton* agbSpeichern = nullptr;
    QPushButton* agbEinlesen = nullptr;
    QPushButton* agbSchliessen = nullptr;
    QPushButton* agbBerichtWartung = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* agbSetBewertung = nullptr;
    // Pages.
    k4::ui::PageControl* apcWartungen = nullptr;
    k4::ui::PageControl* apcVKs = nullptr;
    k4::ui::PageControl* apcBiologisch = nullptr;
    k4::ui::PageControl* apcWeitgb = nullptr;
    k4::ui::PageControl* apcSonstiges = nullptr;
    k4::ui::PageControl* apcProbennahme = nullptr;
    k4::ui::PageControl* apcProbeBio = nullptr;
    k4::ui::ColumnComboBox* ccbWFBundesland = nullptr;
    QGroupBox* rgrSonstigesMaengel = nullptr;

protected:
    bool FormCloseQuery() override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    // ---- Selector and commands (MaintenanceNavigation.cpp) ----
    void connectCommands();
    void setNavigationButtons();
    // Moves the selection to `position` and switches to that maintenance.
    void moveSelection(int position);
    // Selects the entry of the maintenance shown, or the first entry.
    void selectShownEntry();
    void connectRemarksPages();

    // ---- Loading (MaintenanceWindowLoad.cpp) ----
    // Loads the maintenance in the main window's SelectedWrtID: its plant and
    // customer, the grids and lists rebuilt, the selector, then FillForm. A
    // database error on the way stops the load as FillForm's own stops do.
    void loadRequested();
    // Empties the window and every hidden id except the record's own two.
    void resetBeforeLoad();
    // Steps 2 to 7: identity, operator, first process type, date, technicians.
    void fillHeader(const k4::store::MaintenanceLoadRecord& record);
    // Step 9: the remarks into the chamber memos and the other-checks memo.
    void fillRemarks(const k4::store::MaintenanceLoadRecord& record);
    // Fills every field of the tables besides the chamber tabs that shows a
    // column of `table` for part `number`, in table order; columns the row does
    // not hold are left as they are, and an empty row (the table has none)
    // reads as NULL everywhere. Stored decimals show with a decimal comma.
    // false when a date field was given text that is no date (it shows "no
    // date" then).
    bool fillBoundFields(const QString& table, int number, const k4::store::RowValues& row);
    // "Neue Abfuhr" of a chamber: files a faecal-sludge removal for the plant's chamber.
    void agbVK1FKSNeuClick(const ChamberTab& chamber);
    // The rules and share handlers of a chamber tab.
    void connectChamberRules(ChamberTab& tab);
    // The markers of the firm's certificate boxes.
    void connectCertificateMarkers();
    // Builds a chamber tab's controls and brings them into the window's state.
    void buildChamber(ChamberTab& tab);
    // The grid of a chamber built now, in its place among the grids, with its handlers.
    void addChamberGrid(const ChamberTab& tab);
    void catchUpChamber(ChamberTab& tab);
    // Takes the customer lock, or makes the window read-only with its message.
    void lockStep();
    void releaseLock();
    // Ends a load that cannot finish: read-only, the lock given back, the message.
    void stopLoad(const QString& message);
    // The window's look and save button for editable or read-only.
    void showReadOnly(bool readOnly);

    // ---- The pages after the chambers ----
    // Step 10: the biological stages.
    void loadStages(const k4::store::MaintenanceLoadRecord& record);
    // Step 11: the further treatments, then the other checks and the discharge,
    // then the sample, the rating, the operator and firm as recorded and the
    // internal notes.
    void loadLaterPages(const k4::store::MaintenanceLoadRecord& record);

    void buildHeader(QVBoxLayout* outer);
    void buildPages();
    void buildChamberPage(QVBoxLayout* page);
    void buildStagePage(QVBoxLayout* page);
    void buildTreatmentPage(QVBoxLayout* page);
    void buildOtherChecksPage(QVBoxLayout* page);
    void buildSamplePage(QVBoxLayout* page);
    void buildRatingPage(QVBoxLayout* page);
    void placeGrids();
    ChecklistGrid placeGrid(const ChecklistFamilyRecord& family, int number);
    // The grids of the treatment and other-checks pages, built on first show.
    enum class GridStep { Normalise, Build };
    void buildTreatmentGrids();
    void keepTreatmentGridLoad(TreatmentGridLoad load);
    void keepTreatmentGridStep(GridStep step);
    // A tab with a vertical layout, kept by its object name.
    QVBoxLayout* addSheet(k4::ui::PageControl* pages, const QString& name, const QString& caption);
    k4::ui::PageControl* addPageControl(QVBoxLayout* layout, const QString& name);
    void addFields(const std::vector<MaintenanceField>& table, int number,
                   const std::vector<QVBoxLayout*>& sheets);
    // Every built field row, the chamber tabs' first.
    template <typename Visit> void forEachField(Visit visit) const {
        for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
            for (const BoundMaintenanceField& bound : chamber->fields())
                visit(bound);
        for (const BoundMaintenanceField& bound : m_fields)
            visit(bound);
    }
    // A control of the field tables by name; a missing one is a fault of the tables.
    template <typename Control> Control* control(const char* name) const {
        return control<Control>(QString::fromLatin1(name));
    }
    template <typename Control> Control* control(const QString& name) const {
        auto* found = qobject_cast<Control*>(namedControl(name));
        if (!found)
            throw std::logic_error("maintenance window without the control " + name.toStdString());
        return found;
    }
    QWidget* namedControl(const QString& name) const;
    void showDebugControls(bool debug);
    void fillFederalStates();
    void layOutSelector();
    // The plant and customer of the requested maintenance.
    void lookUpOwner();
    // Saving: the save with its outcome, and the message of a failed one.
    k4::core::SaveResult writeAll();
    k4::core::SaveResult saveFailed(const QString& title, const QString& reason, const QString& shown = {});
    k4::core::SaveResult lockLost();
    // After a failed save: "Ohne Speichern schließen?"; true when the user agrees.
    bool closeWithoutSaving();
    // The remarks text a save writes: the memo of the page shown.
    QString remarksText() const { return m_remarks->text(); }
    // The message for the first text a save would write that the database's
    // character set cannot hold, naming its field; empty when there is none.
    QString unstorableTextMessage() const;
    void refreshPlantWindow();

    k4::core::TfrmMain& m_main;
    bool m_invalidHandOver = false;
    // The WrtID of the maintenance shown, set when its load has finished; 0
    // while none is (a load that stopped shows none and saves nothing).
    int m_shownWrtId = 0;
    std::vector<std::unique_ptr<ChamberTab>> m_chambers;
    k4::ui::FieldBinder m_binder;
    // The fields besides the chamber tabs', in table order.
    std::vector<BoundMaintenanceField> m_fields;
    std::vector<ChecklistGrid> m_grids;
    // The pages' controls, as their loads and writes use them.
    StagePageControls m_stagePage;
    TreatmentPageControls m_treatmentPages;
    SamplePageControls m_samplePages;
    bool m_loading = false;
    // FillVKs is filling the chamber tabs: the shares and markers of all
    // chambers are computed once after the last chamber, not on every box.
    bool m_fillingChambers = false;
    // What the window did to every page so far, which a page built later
    // catches up on: the debug switch, BuildForm, ClearForm.
    bool m_debugShown = false;
    bool m_formBuilt = false;
    bool m_formCleared = false;
    // The grids of " Weitergehende Behandlungen " and " Sonstiges ": built
    // when either page is first shown; until then what they would show is
    // kept: the last load since the form was emptied, every row shown or
    // hidden so far, and the number passes and grid constructions after that load.
    bool m_treatmentGridsBuilt = false;
    struct KeptTreatmentGrids {
        std::optional<TreatmentGridLoad> load;
        std::vector<ChecklistRowShown> rows;
        std::vector<GridStep> stepsAfterLoad;
    };
    KeptTreatmentGrids m_keptTreatmentGrids;
    std::unique_ptr<SharedRemarks> m_remarks;
    std::unique_ptr<TaxNumberFields> m_taxNumber;
    // How this window's saves send their updates.
    k4::store::MaintenanceWritePlans m_writePlans;
    QHash<QString, QVBoxLayout*> m_sheets;
    std::vector<QWidget*> m_debugControls;
    QButtonGroup* m_rating = nullptr;
    // What the window's message says about the last failed save: title and text.
    std::pair<QString, QString> m_saveFailure;
    // The customer lock this window holds, with the holder text it took it as.
    struct HeldLock {
        int kundenId;
        QString holder;
    };
    std::optional<HeldLock> m_lock;
};

// The window while it exists.
TfrmWartungen* frmWartungen();

// Creates the maintenance window for the main window's factory of ChildWindow::Wartungen.
QWidget* CreateMaintenanceWindow(k4::core::TfrmMain& main);
// Hands the maintenance window to the main window (ChildWindow::Wartungen), which
// enables the plant window's commands that open it.
void RegisterMaintenanceWindows(k4::core::TfrmMain& main);
} // namespace k4::maintenance
