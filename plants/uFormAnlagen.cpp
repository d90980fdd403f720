#include "uFormAnlagen.h"

#include "ChamberSection.h"
#include "MaintenanceListSection.h"
#include "PlantPageRules.h"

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

// The window's core: creation, showing, the hand-over from the main window,
// closing and what the sections ask of it. The pages are built in
// PlantWindowPages.cpp, a plant is read and written in PlantWindowLoadSave.cpp,
// the plant commands (buttons, chooser, new and delete) are in
// PlantWindowCommands.cpp.

namespace k4::plants {

using core::ChildWindow;
using core::DebugSwitchOn;
using core::frmMain;
using core::TfrmMain;

namespace {

QPointer<TfrmAnlagen> g_window;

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
    options.fixedClientSize = QSize(821, 549);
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
    QApplication::processEvents();
    g_window = this;
    setAnlagenOpen(true);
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

bool TfrmAnlagen::FormCloseQuery() {
    if (AnlagenEmpty)
        return true;
    if (!saveShownPlant())
        return false;
    releaseLock();
    return true;
}

void TfrmAnlagen::FormClose() {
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
    main.RegisterChildWindow(ChildWindow::Anlagen,
                             [](TfrmMain& host) -> QWidget* { return new TfrmAnlagen(host); });
    main.RegisterCreatePlantRecord(&CreatePlantRecordTellingFailure);
}

// A read-only plant is neither checked nor written.
bool TfrmAnlagen::saveShownPlant() {
    return FormOkay() && SavePlant();
}

void TfrmAnlagen::reloadShownPlant() {
    setSelectedAnlId(QString::number(shownPlantId()));
    ReBuildForm();
    show();
    update();
}

} // namespace k4::plants
