#pragma once

// The plant window: one plant at a time on tabbed pages, a chooser and step
// buttons to move between plants, reading, checking and saving the plant under
// the record lock of its customer row.

#include "PlantFields.h"
#include "PlantWindowContext.h"

#include "store/PlantStore.h"

#include "core/ChildWindows.h"
#include "core/PlantWindowInterface.h"
#include "platform/ui/MdiChild.h"

#include <QHash>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace k4::db {
class DbError;
class Transaction;
} // namespace k4::db
namespace k4::ui {
class ColumnComboBox;
class PageControl;
} // namespace k4::ui

namespace k4::plants {

class ChamberSection;
class MaintenanceListSection;
class PlantPageRules;

class TfrmAnlagen : public ui::MdiChild,
                    public core::ISaveableChild,
                    public core::IPlantWindow,
                    public PlantWindowContext {
public:
    static const QString kCaption;         // "Klarion 4.0  |  Anlagen"
    static constexpr int kNoState = 99999; // LastBundeslandID before the first fill

    explicit TfrmAnlagen(ui::MdiChildHost& host);
    ~TfrmAnlagen() override;

    // The main window's save command.
    QString SavedDataName() const override { return QStringLiteral("Anlagendaten"); }
    // The save gate: the permit number must be given and not belong to another
    // plant, and every text must be one the database can hold. false: the user
    // has been told why; the edits stay.
    bool FormOkay() override;
    // Writes the plant and its chambers in one transaction and refreshes the chooser.
    core::SaveResult WriteForm() override;
    void ShowFirstPage() override;

    // Shows the plant whose AnlID the main window's SelectedAnlID holds (or the
    // first plant), without saving or releasing the plant shown before.
    void ReBuildForm();
    // Another window's change of plant: saves the plant shown first, as the chooser does.
    bool ChangeToSelectedPlant() override;
    // Sets up the controls and the lists that do not depend on the plant.
    void BuildForm();
    // Empties every field, hidden key and list selection of the plant pages.
    void ClearForm();
    // Refills the chooser and selects its first entry.
    void FillCombo();
    // Takes the lock of the plant selected in the chooser and loads the plant
    // into the general pages.
    void FillFields();
    void FillUWBsGemeinden();
    void FillVerbaende();
    // Writes the general pages (and, through WriteVKForm, the chambers) in one
    // transaction. false: nothing was saved; the user has been told why.
    bool SavePlant();
    // The save button's work, also used by the main window's save command.
    void agbSpeichernClick();
    // "Neu" and "Löschen" of the plant.
    void agbAnlageNeuClick();
    void agbAnlageLoeschenClick();

    // The plant's list of maintenances (also refreshed by the maintenance
    // window after it saved) and the computed month of the next maintenance.
    void FillGrids() override;
    void CalcWartungstermin();
    MaintenanceListSection& maintenances() { return *m_maintenances; }

    // What the sections ask of the window.
    int shownPlantId() const override { return m_shownPlantId; }
    int shownCustomerId() const override { return m_record.kundenId; }
    bool isReadOnly() const override { return AnlagenReadOnly; }
    bool isLoading() const override { return AnlagenLoading; }
    void setLoading(bool loading) override { AnlagenLoading = loading; }
    bool saveShownPlant() override;
    void reloadShownPlant() override;

    // Window state.
    bool AnlagenReadOnly = false;
    bool AnlagenLoading = false;
    bool AnlagenEmpty = false;
    int LastBundeslandID = kNoState;

    // The record as last loaded or saved.
    const store::PlantRecord& record() const { return m_record; }
    // A control of the plant pages by its name ("edtStrasse", "aseBio2K7Tiefe").
    QWidget* control(const QString& name) const { return m_binder.control(name); }
    // A leaf page by its key ("Gesamt1", "Bio2.5", "VK3.1"), for the pages built elsewhere.
    QWidget* page(const QString& key) const { return m_pages.value(key); }

    ui::ColumnComboBox* cmbAuswahl;
    ui::ColumnComboBox* ccbBundesland;
    ui::ColumnComboBox* ccbUWB;
    QComboBox* cmbWartungshaeufigkeit;
    std::array<ui::ColumnComboBox*, 4> ccbBioVerfahren{};
    QCheckBox* chkBio1ASG;
    ui::PageControl* apcAnlagen;
    QLineEdit* aedAnlagenID;
    QLineEdit* aedKundenID;
    QLineEdit* aedIPAdresse;
    QPushButton* agbReportAnlagen;
    QPushButton* agbExportAnlagen;
    QPushButton* agbFirstAnlage;
    QPushButton* agbPreviousAnlage;
    QPushButton* agbNextAnlage;
    QPushButton* agbLastAnlage;
    QPushButton* agbAnlageNeu;
    QPushButton* agbAnlageLoeschen;
    QPushButton* agbSpeichern;
    QPushButton* agbEinlesen;
    QPushButton* agbSchliessen;

protected:
    void showEvent(QShowEvent* event) override; // FormShow, the first time
    bool FormCloseQuery() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override; // Enter closes, as the default button

    // Extension points of the chamber pages, the removal grids and the
    // maintenance list; they run where a load or a save of the whole plant runs.
    void FillVKFields();
    void WriteVKForm(db::Transaction& transaction);
    void FillVKFGrids();

private:
    // The main window's hand-over field SelectedAnlID; " " asks for no plant.
    static QString selectedAnlId();
    static void setSelectedAnlId(const QString& id);

    void FormShow();
    void buildWindow();
    void buildPages();
    QWidget* addLeafPage(ui::PageControl* parent, const QString& key, const QString& caption);
    ui::PageControl* addPageControl(QWidget* page, const QString& name);
    void buildFields();
    QLineEdit* addHiddenKey(const QString& name, const QString& pageKey);
    void buildButtons();

    // Loading.
    void loadAll();
    void showSelectedPlant();
    void fillPlantParts();
    void loadPlant(int anlId);
    void FillForm(const store::PlantRecord& record); // false dates throw PlantLoadError
    void fillPermitLists(const store::PlantRecord& record);
    void fillStageKinds(const store::PlantRecord& record);
    void fillOperator(const store::PlantRecord& record);
    void showKindPages();
    void applyFrequencyRule();
    void enableStateDates();
    // The plant's record lock, taken as this session's holder text; false: held elsewhere.
    bool takeLock(int kundenId);
    void showReadOnly(bool readOnly);
    // A load that stopped: the window turns read-only and says why.
    void showLoadStopped(const QString& failure);
    void setStepButtons();
    void refillStateLists();

    // Saving.
    core::SaveResult writeAll();
    void writePlant(db::Transaction& transaction);
    store::PlantRecord recordFromControls() const;
    // Frees the lock this window took, as the holder it took it as.
    void releaseLock();
    // A save whose lock was taken away: nothing was written, the window turns read-only.
    core::SaveResult lockLost();
    core::SaveResult saveFailed(const QString& title, const QString& reason, const QString& shown = {});
    // The failure of the last check or save of a plant.
    void noteFailure(const db::DbError& error);
    // Closing after a save that cannot succeed now: the user decides.
    bool closeWithoutSaving();
    // The first text of the plant's fields that the database cannot hold is
    // named to the user and shown; false when there is one.
    bool textsStorable();

    // Events.
    void cmbAuswahlChange();
    void stepTo(int index);
    void agbEinlesenClick();
    void agbReportAnlagenClick();
    void agbExportAnlagenClick();
    void ccbBundeslandChange();
    void selectShownPlant();

    store::PlantRecord m_record;
    bool m_recordLoaded = false; // false also after a load that stopped part-way
    // The lock this window holds: the customer row and the holder text it was taken as.
    struct HeldLock {
        int kundenId;
        QString holder;
    };
    std::optional<HeldLock> m_lock;
    // Why the last check or save failed where closing may drop the edits: the
    // database could not be reached, or the plant was deleted elsewhere.
    enum class Unsaved { No, ConnectionLost, PlantGone };
    Unsaved m_unsaved = Unsaved::No;
    std::pair<QString, QString> m_failure; // title and text of the last failed save
    bool m_shown = false;
    QHash<QString, QWidget*> m_pages;
    QHash<QString, ui::PageControl*> m_pageControls;
    QHash<QString, QFormLayout*> m_forms;
    ui::FieldBinder m_binder;                // the fields of plantFields()
    QHash<QString, QLineEdit*> m_hiddenKeys; // aedAnlagenPS1ID ...
    std::vector<QLineEdit*> m_operatorFields;
    int m_shownPlantId = 0;
    std::unique_ptr<MaintenanceListSection> m_maintenances;
    ChamberSection* m_chambers = nullptr;  // the chamber pages and removal grids
    PlantPageRules* m_pageRules = nullptr; // the rules of the general pages
};

// The single plant window while it exists.
TfrmAnlagen* frmAnlagen();

// CreatePlantRecord on the shared connection; a failure is shown to the user
// (nothing was inserted) and the DbError goes on to end the operation.
int CreatePlantRecordTellingFailure();

// Hands the plant window (command "&Anlagen", Ctrl+A) and the creation of a
// first plant to the main window.
void RegisterPlantWindows(core::TfrmMain& main);

} // namespace k4::plants
