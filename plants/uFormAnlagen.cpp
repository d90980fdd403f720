#include "uFormAnlagen.h"

#include "ChamberSection.h"
#include "MaintenanceListSection.h"
#include "PlantPageRules.h"

#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/db/EventGuard.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

// The window's core: creation, showing, the hand-over from the main window,
// closing and what the sections ask of it. The pages are built in
// PlantWindowPages.cpp, a plant is read and written in PlantWindowLoadSave.cpp,
// the plant commands (buttons, chooser, new and delete) are in
// PlantWindowCommands.cpp.

namespace k4::plants {

using core::ChildWindow;
using core::DebugSwitchOn;
using core::frmMain;
using core::ShowDialog;
using core::TfrmMain;

namespace {

QPointer<TfrmAnlagen> g_window;
// A plant window is being constructed; its constructor lets events through.
bool g_building = false;

const QString kNoPlant = QStringLiteral(" ");

void setAnlagenOpen(bool open) {
    if (frmMain())
        frmMain()->AnlagenOpen = open;
}

ui::MdiChildOptions windowOptions() {
    ui::MdiChildOptions options;
    options.caption = TfrmAnlagen::kCaption;
    options.positionName = QStringLiteral("Anlagen");
    options.helpPage = QStringLiteral("anlagen.html");
    options.helpHint = QStringLiteral("Hilfe zu Anlagen");
    options.clientSize = QSize(821, 549);
    return options;
}

} // namespace

const QString TfrmAnlagen::kCaption = QStringLiteral("Klarion 4.0  |  Anlagen");

TfrmAnlagen* frmAnlagen() {
    return g_window.data();
}

// The main window's hand-over fields; a window created without a main window
// (tests, tools) has none and shows the first plant.
QString TfrmAnlagen::selectedAnlId() {
    return frmMain() ? frmMain()->SelectedAnlID : kNoPlant;
}

void TfrmAnlagen::setSelectedAnlId(const QString& id) {
    if (frmMain())
        frmMain()->SelectedAnlID = id;
}

TfrmAnlagen::TfrmAnlagen(ui::MdiChildHost& host)
    : ui::MdiChild(host, windowOptions()) {
    // The window counts as open before any event runs: a second request for
    // it meanwhile finds this one.
    const QScopedValueRollback building(g_building, true);
    g_window = this;
    setAnlagenOpen(true);
    QApplication::processEvents();
    AnlagenLoading = false;
    AnlagenEmpty = false;
    setObjectName(QStringLiteral("frmAnlagen"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    buildWindow();
    m_maintenances = std::make_unique<MaintenanceListSection>(
        *this, MaintenanceListWidgets{.window = this,
                                      .page = page(QStringLiteral("Gesamt1")),
                                      .frequency = cmbWartungshaeufigkeit,
                                      .states = ccbBundesland});
    showReadOnly(false);

    const bool debug = DebugSwitchOn();
    for (QLineEdit* key : m_hiddenKeys)
        key->setVisible(debug);
}

TfrmAnlagen::~TfrmAnlagen() {
    // A window destroyed without closing (the program ends) still frees its lock.
    releaseLock();
    setAnlagenOpen(false);
}

void TfrmAnlagen::showEvent(QShowEvent* event) {
    ui::MdiChild::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    db::guarded([this] { FormShow(); });
}

void TfrmAnlagen::FormShow() {
    agbSchliessen->setFocus();
    LastBundeslandID = kNoState;
    BuildForm();
    FillCombo();
    if (selectedAnlId() != kNoPlant)
        ReBuildForm();
    else
        showSelectedPlant();
}

void TfrmAnlagen::ReBuildForm() {
    const QString requested = selectedAnlId();
    FillCombo();
    if (requested != kNoPlant) {
        if (!cmbAuswahl->selectId(requested.trimmed()))
            cmbAuswahl->setCurrentIndex(0);
        setSelectedAnlId(kNoPlant);
    }
    showSelectedPlant();
}

void TfrmAnlagen::showSelectedPlant() {
    FillFields();
    FillVerbaende();
    fillPlantParts();
}

void TfrmAnlagen::loadAll() {
    FillFields();
    fillPlantParts();
}

// The chambers, their removals and the maintenance list of the plant just loaded.
void TfrmAnlagen::fillPlantParts() {
    FillVKFields();
    FillVKFGrids();
    FillGrids();
    CalcWartungstermin();
}

void TfrmAnlagen::FillGrids() {
    m_maintenances->FillGrids();
}

void TfrmAnlagen::CalcWartungstermin() {
    m_maintenances->CalcWartungstermin();
}

void TfrmAnlagen::ShowFirstPage() {
    apcAnlagen->setCurrentIndex(0);
}

// The lock stays until the window really closes: the main window may still
// be kept open by another window after this one agreed.
bool TfrmAnlagen::FormCloseQuery() {
    if (AnlagenEmpty)
        return true;
    if (saveShownPlant())
        return true;
    return m_unsaved != Unsaved::No && closeWithoutSaving();
}

bool TfrmAnlagen::closeWithoutSaving() {
    const QString why = m_unsaved == Unsaved::PlantGone
                            ? QStringLiteral("Die Anlage wurde an einem anderen Arbeitsplatz gelöscht; die "
                                             "Anlagendaten können nicht gespeichert werden.")
                            : QStringLiteral("Die Datenbank ist nicht erreichbar; die Anlagendaten konnten "
                                             "nicht gespeichert werden.");
    return ShowDialog(QStringLiteral("Ohne Speichern schließen?"),
                      why + QStringLiteral(" Möchten Sie das Fenster trotzdem schließen? Ihre Änderungen an "
                                           "dieser Anlage gehen dabei verloren."),
                      {true, QStringLiteral("&Ja"), QStringLiteral("Ohne Speichern schließen")},
                      {true, QStringLiteral("&Nein"), QStringLiteral("Fenster geöffnet lassen")}) ==
           sys::kDialogFirst;
}

void TfrmAnlagen::FormClose() {
    releaseLock();
    setAnlagenOpen(false);
}

void TfrmAnlagen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        agbSchliessen->click();
        return;
    }
    ui::MdiChild::keyPressEvent(event);
}

void RegisterPlantWindows(TfrmMain& main) {
    main.RegisterChildWindow(ChildWindow::Anlagen, [](TfrmMain& host) -> QWidget* {
        // Asked again while the window is being built: that one comes to the front when ready.
        if (g_building)
            return nullptr;
        return new TfrmAnlagen(host);
    });
    main.RegisterCreatePlantRecord(&CreatePlantRecordTellingFailure);
}

// A read-only plant is neither checked nor written.
bool TfrmAnlagen::saveShownPlant() {
    m_unsaved = Unsaved::No;
    return FormOkay() && SavePlant();
}

void TfrmAnlagen::reloadShownPlant() {
    setSelectedAnlId(QString::number(shownPlantId()));
    ReBuildForm();
    show();
    update();
}

} // namespace k4::plants
