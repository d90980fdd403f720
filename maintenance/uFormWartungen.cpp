/*
 * Builds the maintenance form as a child window, loads one maintenance into it, and takes it
 * through save and close. The constructor lays out header, pages and the first checklist grids,
 * wires the rules and then calls loadRequested, which looks up plant and customer, prepares the
 * form, fills the selector and fills the fields. Chamber tabs and the grids of the treatment and
 * other-checks pages are built when first shown. Until then their data is kept aside, and
 * m_formBuilt and m_formCleared record which steps they must repeat. m_grids is the shared list of
 * built grids and stays in catalogue order.
 */
#include "uFormWartungen.h"

#include "ChecklistOptionRules.h"
#include "MaintenancePageFields.h"
#include "PageSupport.h"

#include "core/RecordLocks.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/LookupStore.h"
#include "store/MaintenanceStore.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/Utf8.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace k4::maintenance {

using core::dbMain;
using core::kOkButton;
using core::ShowDialog;
using core::TfrmMain;
using text::s;

int ActivePageKind = 0;
int ActiveVKPageKind = 0;
// While true, FormCloseQuery lets the window close without running the gate or the save.
bool ReadOnlyMode = false;
// The constructor reads this once, after the rules are connected and before the load, so it has to
// be set before a window is created to have an effect.
bool TfrmWartungen::BuildEveryPageFirst = false;

namespace {

// Turns null by itself when the window is destroyed, so frmWartungen() does not return a dangling
// pointer.
QPointer<TfrmWartungen> g_window;
// A maintenance window is being constructed; its constructor lets events through.
bool g_building = false;

const QString kRemarksCaption = s(" sonstige Mängelbeschreibungen und evtl. behobene Mängel ");

// The nine main pages; the page kind is the index + 1.
struct MainPage {
    // Becomes the sheet's object name and its key in m_sheets; the constructor looks up "atsWB"
    // and "atsSonstiges" by these strings.
    const char* name;
    const char* caption;
};
// buildPages addresses the sheets by position, pages[0] to pages[8], so a row moved or inserted
// here needs the same change there.
const MainPage kMainPages[] = {
    {"atsVorklaerungen", " Vorklärungen "},
    {"atsBiologisch", " Biologische Reinigungen "},
    {"atsWB", " Weitergehende Behandlungen "},
    {"atsSonstiges", " Sonstiges "},
    {"atsProbennahme", " Probenahme "},
    {"atsBewertung", " Bewertung "},
    {"atsBetreiber", " Betreiber "},
    {"atsWartungsfirma", " Wartungsfirma "},
    {"atsInterneVermerke", " Interne Vermerke "},
};

// The kinds of further treatment, one tab each on a treatment's page control.
struct TreatmentKind {
    // Appended to the numbered sheet name: treatment 2 with "Filt" gives "atsWB2Filt", the name
    // that kGridSheets produces from "atsWB%1Filt" for grid number 2. Both tables have to agree.
    const char* family;
    const char* caption;
};
const TreatmentKind kTreatmentKinds[] = {
    {"Filt", " Filtration "},
    {"STeich", " Schönungsteich "},
    {"PEli", " P-Elimination "},
    {"Hyg", " Hygienisierung "},
};

// The tabs of the page " Sonstiges ", one per family.
const std::pair<const char*, const char*> kOtherChecksTabs[] = {
    {"PS", " Pumpenschächte "},
    {"PB", " Pufferbehälter"},
    {"SK", " Schlamm-Kompostier-System "},
    {"KE", " Kontrolle/Einleitung "},
};

// The sheet that holds a grid, by the grid's family ("%1": the grid's number).
const std::pair<ChecklistFamily, const char*> kGridSheets[] = {
    {ChecklistFamily::Bio, "atsBio%1"},         {ChecklistFamily::Filt, "atsWB%1Filt"},
    {ChecklistFamily::STeich, "atsWB%1STeich"}, {ChecklistFamily::PEli, "atsWB%1PEli"},
    {ChecklistFamily::Hyg, "atsWB%1Hyg"},       {ChecklistFamily::PS, "atsSonstPS"},
    {ChecklistFamily::PB, "atsSonstPB"},        {ChecklistFamily::SK, "atsSonstSK"},
    {ChecklistFamily::KE, "atsSonstKE"},        {ChecklistFamily::Proben, "atsProbennahmeSeite2"},
};

// Puts a number into a name or caption pattern: "atsBio%1" with 3 gives "atsBio3". placeGrid also
// passes patterns without "%1", such as "atsSonstPS", and relies on getting them back unchanged.
QString numbered(const char* pattern, int number) {
    return ui::numberedName(QString::fromLatin1(pattern), number);
}

QPushButton* button(const char* name, const QString& caption, const QString& hint, QWidget* parent) {
    return ui::namedButton(QString::fromLatin1(name), caption, hint, parent);
}

// The families whose grids come with the treatment and other-checks pages.
bool onTreatmentPages(ChecklistFamily family) {
    // The entries are pairs of a family and its number of grids; only the family matters here,
    // while buildTreatmentGrids also uses the count.
    const auto& families = treatmentPageFamilies();
    return std::any_of(families.begin(), families.end(),
                       [family](const auto& on) { return on.first == family; });
}

ui::MdiChildOptions windowOptions() {
    ui::MdiChildOptions options;
    options.caption = TfrmWartungen::kCaption;
    options.positionName = QStringLiteral("Wartungen");
    options.helpPage = QStringLiteral("wartungen.html");
    options.helpHint = QStringLiteral("Hilfe zu Wartungen");
    options.clientSize = QSize(729, 573);
    return options;
}

} // namespace

const QString TfrmWartungen::kCaption = QStringLiteral("Klarion 4.0  |  Wartungen");

TfrmWartungen* frmWartungen() {
    return g_window.data();
}

QWidget* CreateMaintenanceWindow(TfrmMain& main) {
    // Asked again while the window is being built: that one comes to the front when ready.
    if (g_building)
        return nullptr;
    // The constructor sets g_window itself and also runs the load, so the caller receives a window
    // that is already filled, or one that has its own closing queued after an invalid hand-over.
    return new TfrmWartungen(main);
}

void RegisterMaintenanceWindows(TfrmMain& main) {
    main.RegisterChildWindow(core::ChildWindow::Wartungen, &CreateMaintenanceWindow);
}

// ---- FormCreate ---------------------------------------------------------------

TfrmWartungen::TfrmWartungen(TfrmMain& main)
    : ui::MdiChild(main, windowOptions())
    , m_main(main) {
    // The window counts as open before any event runs: a second request for
    // it meanwhile (a second click on "Öffnen") finds this one.
    const QScopedValueRollback building(g_building, true);
    // These two assignments have to come before processEvents, because a request handled there
    // already asks whether the window exists.
    g_window = this;
    m_main.WartungenOpen = true;
    // Pending events run here while the window has no controls yet. Code reached from them must
    // not use the fields or pages of this window.
    QApplication::processEvents();
    setObjectName(QStringLiteral("frmWartungen"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);
    body()->setAutoFillBackground(true);
    QPalette palette = body()->palette();
    palette.setColor(QPalette::Window, QColor(0xB4, 0xBB, 0xC5));
    body()->setPalette(palette);

    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    // The order of these steps matters: buildHeader creates the main page control, buildPages adds
    // the sheets to it and enters them in m_sheets, placeGrids looks its sheets up there, and the
    // page control structs are then collected from the finished widgets and m_grids.
    buildHeader(outer);
    buildPages();
    placeGrids();
    m_stagePage = StagePageControls::of(*body(), m_grids);
    m_treatmentPages = TreatmentPageControls::of(*body(), m_grids);
    // Whichever of the two pages is shown first builds the grids of both; the call from the other
    // page then returns at once.
    for (const char* page : {"atsWB", "atsSonstiges"})
        onFirstShow(*m_sheets.value(QString::fromLatin1(page))->parentWidget(),
                    [this] { buildTreatmentGrids(); });
    m_samplePages = SamplePageControls::of(*body(), m_grids);
    connectCertificateMarkers();
    // Covers the grids that exist at this point. Chamber and treatment grids connect their own
    // rules when they are built, so no grid is connected twice.
    connectChecklistOptionRules(m_grids, this);
    connectRemarksPages();
    connectCommands();

    showDebugControls(core::DebugSwitchOn());
    // Runs before BuildForm and the load, so the pages built here go through the ordinary steps
    // with the others and have no kept rows to catch up with.
    if (BuildEveryPageFirst)
        buildAllPages();

    // A single blank is the mark for no valid maintenance. The comparison is exact: an empty
    // string would pass and be looked up as number 0.
    if (m_main.SelectedWrtID == QLatin1String(" ")) {
        sys::MessageBoxRequest request;
        request.title = QStringLiteral("Klarion 4.0");
        request.text = s("Die übergebene Wartungsnummer ist ungültig!");
        request.icon = sys::MessageIcon::Warning;
        sys::services().messageBox(request);
        // Nothing is loaded, so there is nothing to save: the window closes
        // without the save gate.
        m_invalidHandOver = true;
        // Closing waits for the event loop because the constructor is still running. With this
        // window as the context object, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // loadRequested handles database errors of its first steps itself, but FillForm runs after its
    // try block, so an error from there arrives at this guard.
    db::guarded([this] { loadRequested(); });
}

// On an ordinary close FormClose has already released the lock, so releaseLock must cope with
// being called when nothing is held any more.
TfrmWartungen::~TfrmWartungen() {
    // A window destroyed without closing (the program ends, a save that failed)
    // still gives back its share of the customer lock.
    db::guarded([this] { releaseLock(); });
    m_main.WartungenOpen = false;
}

void TfrmWartungen::buildHeader(QVBoxLayout* outer) {
    QWidget* area = body();
    auto* top = new QHBoxLayout;
    apnHeadline = new QLabel(QStringLiteral("Wartungen"), area);
    apnHeadline->setObjectName(QStringLiteral("apnHeadline"));
    apnHeadline->setToolTip(QStringLiteral("Wartungen"));
    // The design colour blue, running into its shade darkened by 128.
    const QColor end = core::ShadeColor(QColor(Qt::blue), 2, 128);
    apnHeadline->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-weight: bold; padding: 4px; background: "
                       "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0000ff, stop:1 %1); }")
            .arg(end.name()));
    top->addWidget(apnHeadline, 1);
    top->addWidget(new QLabel(QStringLiteral("Auswahl"), area));
    cmbAuswahl = new ui::ColumnComboBox(area);
    cmbAuswahl->setObjectName(QStringLiteral("cmbAuswahl"));
    cmbAuswahl->setToolTip(s("Wartung auswählen"));
    cmbAuswahl->setMinimumWidth(100);
    top->addWidget(cmbAuswahl);
    agbFirstWartung = ui::stepButton(QStringLiteral("agbFirstWartung"), ui::Step::First,
                                     QStringLiteral("Erste Wartung"), area);
    agbPreviousWartung = ui::stepButton(QStringLiteral("agbPreviousWartung"), ui::Step::Previous,
                                        QStringLiteral("Vorherige Wartung"), area);
    agbNextWartung =
        ui::stepButton(QStringLiteral("agbNextWartung"), ui::Step::Next, s("Nächste Wartung"), area);
    agbLastWartung = ui::stepButton(QStringLiteral("agbLastWartung"), ui::Step::Last,
                                    QStringLiteral("Letzte Wartung"), area);
    for (QPushButton* navigation : {agbFirstWartung, agbPreviousWartung, agbNextWartung, agbLastWartung})
        top->addWidget(navigation);
    outer->addLayout(top);

    // The controls fetched below exist only after this call has built them from the field table.
    // The three ID fields hold their numbers as text, and shownPlantId and shownCustomerId read
    // them back from there.
    addFields(headerFields(), 1, {outer});
    dtpWartungstermin = control<ui::DateEdit>("dtpWartungstermin");
    acbBeauftragter = control<QComboBox>("acbBeauftragter");
    edtBetreiber = control<QLineEdit>("edtBetreiber");
    edtVerfahren = control<QLineEdit>("edtVerfahren");
    aedWartungenID = control<QLineEdit>("aedWartungenID");
    aedAnlagenID = control<QLineEdit>("aedAnlagenID");
    aedKundenID = control<QLineEdit>("aedKundenID");
    aedIPAdresse = control<QLineEdit>("aedIPAdresse");
    lblManuell = control<QLabel>("lblManuell");
    lblManuell->hide();

    apcWartungen = new ui::PageControl(area);
    apcWartungen->setObjectName(QStringLiteral("apcWartungen"));
    // Every page's tab in view: the window is as wide as its tab row.
    apcWartungen->tabBar()->setUsesScrollButtons(false);
    outer->addWidget(apcWartungen, 1);

    agbSpeichern =
        button("agbSpeichern", QStringLiteral("S&peichern"), QStringLiteral("Formulardaten speichern"), area);
    agbEinlesen =
        button("agbEinlesen", QStringLiteral("&Einlesen"),
               QStringLiteral("Diese Daten aus den gespeicherten Wartungsdaten neu einlesen"), area);
    agbBerichtWartung =
        button("agbBerichtWartung", QStringLiteral("&Bericht"), QStringLiteral("Bericht erstellen"), area);
    btnClear = button("btnClear", QStringLiteral("!! ClearForm !!"), {}, area);
    agbSchliessen = button("agbSchliessen", s("&Schließen"), s("Fenster schließen"), area);
    // Every button goes in at position 0 and pushes the earlier ones to the right, so the list
    // reads backwards: from the left the bar shows Schließen, Speichern, Einlesen, Bericht and
    // then ClearForm.
    for (QPushButton* command : {btnClear, agbBerichtWartung, agbEinlesen, agbSpeichern, agbSchliessen})
        buttonBar()->insertWidget(0, command);
    // Puts the button under showDebugControls, which shows or hides it with the debug switch.
    m_debugControls.push_back(btnClear);
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearForm(); });
    connect(agbSchliessen, &QPushButton::clicked, this, [this] { close(); });
}

// Asks the binder first and then searches the widget tree by object name. The result is null for a
// name unknown to both, which includes controls of a chamber tab that has not been built yet.
QWidget* TfrmWartungen::namedControl(const QString& name) const {
    if (QWidget* bound = m_binder.control(name))
        return bound;
    return body()->findChild<QWidget*>(name);
}

QVBoxLayout* TfrmWartungen::addSheet(ui::PageControl* pages, const QString& name, const QString& caption) {
    // A sheet taller than the window scrolls, so the window fits into the main window.
    auto* scroll = new QScrollArea(pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* sheet = new QWidget(scroll);
    // The name belongs to the inner widget, not to the scroll area that forms the tab. Grids and
    // fields become children of this inner widget.
    sheet->setObjectName(name);
    scroll->setWidget(sheet);
    pages->addTab(scroll, caption);
    auto* layout = new QVBoxLayout(sheet);
    // placeGrid and the constructor find the layout again by this name, so sheet names have to be
    // unique across all page controls; a second insert would replace the first layout.
    m_sheets.insert(name, layout);
    return layout;
}

ui::PageControl* TfrmWartungen::addPageControl(QVBoxLayout* layout, const QString& name) {
    auto* pages = new ui::PageControl(layout->parentWidget());
    pages->setObjectName(name);
    layout->addWidget(pages, 1);
    return pages;
}

// Builds the fields of a table for one number, connects their undo and records them in m_fields.
// Fields of chamber tabs do not pass through here: a ChamberTab builds them with the same binder
// and keeps its own list, which catchUpChamber goes through.
void TfrmWartungen::addFields(const std::vector<MaintenanceField>& table, int number,
                              const std::vector<QVBoxLayout*>& sheets) {
    for (const BoundMaintenanceField& bound : buildMaintenanceFields(m_binder, table, number, sheets)) {
        connectMaintenanceUndo(bound, body());
        m_fields.push_back(bound);
    }
}

void TfrmWartungen::buildPages() {
    std::vector<QVBoxLayout*> pages;
    // All nine sheets are added before any is filled, so the tab order follows the table and not
    // the order of the build calls below.
    for (const MainPage& page : kMainPages)
        pages.push_back(addSheet(apcWartungen, QString::fromLatin1(page.name), s(page.caption)));
    buildChamberPage(pages[0]);
    buildStagePage(pages[1]);
    buildTreatmentPage(pages[2]);
    buildOtherChecksPage(pages[3]);
    buildSamplePage(pages[4]);
    buildRatingPage(pages[5]);
    addFields(operatorFields(), 1, {pages[6]});
    addFields(firmFields(), 1, {pages[7]});
    pages[7]->addStretch(1);
    ccbWFBundesland = control<ui::ColumnComboBox>("ccbWFBundesland");
    // Part numbers in the control names run from 1 and array positions from 0: "aseWFSteuernr1"
    // goes to position 0 and "aseWFSteuernr3" to position 2.
    std::array<ui::SpinEdit*, 3> taxNumberParts{};
    for (int part = 1; part <= 3; ++part)
        taxNumberParts[static_cast<std::size_t>(part - 1)] =
            control<ui::SpinEdit>(QStringLiteral("aseWFSteuernr%1").arg(part));
    m_taxNumber = std::make_unique<TaxNumberFields>(taxNumberParts);
    addFields(internalNotesFields(), 1, {pages[8]});
}

void TfrmWartungen::buildChamberPage(QVBoxLayout* page) {
    apcVKs = addPageControl(page, QStringLiteral("apcVKs"));
    for (int number = 1; number <= 12; ++number) {
        // The lambda below keeps a reference to the tab. That stays valid while m_chambers grows,
        // because the vector moves the unique_ptr and not the ChamberTab it points to.
        ChamberTab& tab = *m_chambers.emplace_back(std::make_unique<ChamberTab>(number, *apcVKs));
        onFirstShow(*tab.tab(), [this, &tab] { buildChamber(tab); });
    }
}

// Builds the contents of a chamber tab once, whether the first show or buildAllPages asks for it.
// The grid has to be in m_grids and the rules connected before catchUpChamber brings the tab to
// the window's present state.
void TfrmWartungen::buildChamber(ChamberTab& tab) {
    if (tab.isBuilt())
        return;
    tab.build(m_binder);
    addChamberGrid(tab);
    connectChamberRules(tab);
    catchUpChamber(tab);
}

void TfrmWartungen::addChamberGrid(const ChamberTab& tab) {
    const ChecklistGrid grid = tab.grid();
    // Counts the built chambers with a lower number, which is the insert position, since chamber
    // grids stand at the front of m_grids. With chambers 1 and 5 built, chamber 3 counts one and
    // goes in at index 1, between them.
    const auto builtBefore = std::count_if(m_chambers.begin(), m_chambers.end(), [&tab](const auto& other) {
        return other->isBuilt() && other->number() < tab.number();
    });
    m_grids.insert(m_grids.begin() + builtBefore, grid);
    // An edit in one grid runs the width and number pass over all built grids, and also records
    // the step for treatment grids still waiting to be built.
    connect(grid.grid, &ui::StringGrid::editingDone, this, [this] { DBuildGrids(); });
    connectChecklistOptionRules({grid}, this);
}

// A chamber tab built late ends in the state the window's steps so far gave
// the tabs built at once: the debug switch, the grid construction and the
// form reset as far as they ran, the shared remarks, then the rows loaded
// meanwhile with the shares and markers computed after them.
void TfrmWartungen::catchUpChamber(ChamberTab& tab) {
    const ChecklistGrid grid = tab.grid();
    for (const BoundMaintenanceField& bound : tab.fields())
        showDebugMaintenanceField(bound, m_debugShown);
    // Repeats what BuildForm did to the tabs that existed then, in the same order: widths, entry
    // cells, empty fields allowed, grid construction.
    if (m_formBuilt) {
        applyChecklistColumnWidths(grid);
        normaliseEntryCells(grid);
        for (const BoundMaintenanceField& bound : tab.fields())
            allowEmptyMaintenanceField(bound);
        buildChecklistGrid(grid);
    }
    // Comes after the construction and before the kept rows are loaded; clearing later would wipe
    // the loaded values.
    if (m_formCleared) {
        clearChecklistGrid(grid);
        for (const BoundMaintenanceField& bound : tab.fields()) {
            resetMaintenanceField(bound);
            // Key fields are emptied in addition to the reset, so they stay blank unless loadKept
            // fills them. isBound() is tested first because the rest of the condition reads the
            // field record.
            if (bound.isBound() && bound.field->data.kind == ui::FieldKind::Key)
                ui::FieldBinder::clear(bound.binding());
        }
    }
    // Fills the null entry that connectRemarksPages left for this chamber, so m_remarks must exist
    // before any chamber tab is built.
    m_remarks->attachChamberMemo(tab.number(), tab.remarks());
    {
        // Both flags are raised just for loadKept and return to their former values at the end of
        // the block, so the shares and markers below are computed with the flags as they were.
        const QScopedValueRollback loading(m_loading, true);
        const QScopedValueRollback filling(m_fillingChambers, true);
        tab.loadKept();
    }
    tab.computeSludgeShares();
    tab.setMarkers();
}

// Builds what is still outstanding; both calls skip parts that are already built, so it does no
// harm after some pages have been shown.
void TfrmWartungen::buildAllPages() {
    for (const std::unique_ptr<ChamberTab>& tab : m_chambers)
        buildChamber(*tab);
    buildTreatmentGrids();
}

void TfrmWartungen::buildStagePage(QVBoxLayout* page) {
    apcBiologisch = addPageControl(page, QStringLiteral("apcBiologisch"));
    for (int number = 1; number <= 4; ++number) {
        QVBoxLayout* stage =
            addSheet(apcBiologisch, numbered("atsBio%1", number), numbered(" Biol. Reinigung %1 ", number));
        // The key fields get a layout of their own inside the sheet's layout. placeGrid later
        // inserts the grid at position 0, which puts it above them.
        auto* keys = new QVBoxLayout;
        stage->addLayout(keys);
        addFields(stageKeyFields(), number, {keys});
    }
    addFields(stageRemarksFields(), 1,
              {addSheet(apcBiologisch, QStringLiteral("atsBiologischSeite2"), kRemarksCaption)});
}

void TfrmWartungen::buildTreatmentPage(QVBoxLayout* page) {
    apcWeitgb = addPageControl(page, QStringLiteral("apcWeitgb"));
    for (int number = 1; number <= 3; ++number) {
        QVBoxLayout* stage =
            addSheet(apcWeitgb, numbered("atsWeitgb%1", number), numbered(" Weiterg. Beh. %1 ", number));
        // Page controls are nested here: each of the three treatments has its own control with
        // four kinds, which makes twelve sheets from "atsWB1Filt" to "atsWB3Hyg". They stay empty
        // until buildTreatmentGrids places the grids.
        ui::PageControl* kinds = addPageControl(stage, numbered("apcWB%1", number));
        for (const TreatmentKind& kind : kTreatmentKinds)
            addSheet(kinds, numbered("atsWB%1", number) + QString::fromLatin1(kind.family), s(kind.caption));
        // Added to the treatment's sheet below the nested page control, so the key fields stay in
        // view whichever kind is selected.
        auto* keys = new QVBoxLayout;
        stage->addLayout(keys);
        addFields(treatmentKeyFields(), number, {keys});
    }
    addFields(treatmentRemarksFields(), 1,
              {addSheet(apcWeitgb, QStringLiteral("atsWeitgbSonstige"), kRemarksCaption)});
}

void TfrmWartungen::buildOtherChecksPage(QVBoxLayout* page) {
    apcSonstiges = addPageControl(page, QStringLiteral("apcSonstiges"));
    // The family code completes the sheet name, "PS" giving "atsSonstPS", and must match the entry
    // for that family in kGridSheets.
    for (const auto& [family, caption] : kOtherChecksTabs)
        addSheet(apcSonstiges, QStringLiteral("atsSonst") + QString::fromLatin1(family), s(caption));
    addFields(otherChecksRemarksFields(), 1,
              {addSheet(apcSonstiges, QStringLiteral("atsSonstigesSeite2"), kRemarksCaption)});
}

void TfrmWartungen::buildSamplePage(QVBoxLayout* page) {
    apcProbennahme = addPageControl(page, QStringLiteral("apcProbennahme"));
    QVBoxLayout* first =
        addSheet(apcProbennahme, QStringLiteral("atsProbennahmeSeite1"), QStringLiteral(" Seite 1 "));
    QVBoxLayout* second =
        addSheet(apcProbennahme, QStringLiteral("atsProbennahmeSeite2"), QStringLiteral(" Seite 2 "));
    auto* columns = new QHBoxLayout;
    first->addLayout(columns);
    auto* values = new QVBoxLayout;
    columns->addLayout(values, 1);
    // The sample fields are spread over the left column of page 1 and the whole of page 2.
    // placeGrids later puts the sample grid at the top of that second sheet.
    addFields(sampleFields(), 1, {values, second});
    auto* stages = new QVBoxLayout;
    columns->addLayout(stages, 1);
    // Created directly because addPageControl would give it a stretch of 1. Here the stretch below
    // takes the spare height and the control keeps to the top of the column.
    apcProbeBio = new ui::PageControl(page->parentWidget());
    apcProbeBio->setObjectName(QStringLiteral("apcProbeBio"));
    stages->addWidget(apcProbeBio);
    stages->addStretch(1);
    std::vector<QVBoxLayout*> stageSheets;
    for (int number = 1; number <= 4; ++number)
        stageSheets.push_back(
            addSheet(apcProbeBio, numbered("atsProbeBio%1", number), numbered("BR %1 ", number)));
    // One call receives all four stage sheets with number 1, unlike the stage keys, which are
    // built by a separate call for each stage number.
    addFields(sampleStageFields(), 1, stageSheets);
}

void TfrmWartungen::buildRatingPage(QVBoxLayout* page) {
    addFields(ratingFields(), 1, {page});
    page->addStretch(1);
    rgrSonstigesMaengel = control<QGroupBox>("rgrSonstigesMaengel");
    // The button group is a child of the group box made from the field table, so it can be fetched
    // only after addFields. ratingIndex reads the choice from it.
    m_rating = rgrSonstigesMaengel->findChild<QButtonGroup*>();
    agbSetBewertung = control<QPushButton>("agbSetBewertung");
    agbSetBewertung->hide();
}

// The grids in catalogue order, each in its sheet; the chamber tabs and the
// treatment and other-checks pages add theirs when built.
void TfrmWartungen::placeGrids() {
    for (const ChecklistFamilyRecord& family : ChecklistCatalogue::families()) {
        if (family.Family == ChecklistFamily::VK || onTreatmentPages(family.Family))
            continue;
        // Grid numbers start at 1 and run to the number of grid names, so a family without names
        // adds no grid.
        for (int number = 1; number <= family.GridNames.size(); ++number)
            m_grids.push_back(placeGrid(family, number));
    }
}

// Creates a grid on the sheet named by kGridSheets and returns it without adding it to m_grids;
// the caller does that. The family needs an entry in that table and its sheet must already be in
// m_sheets, as neither lookup is checked.
ChecklistGrid TfrmWartungen::placeGrid(const ChecklistFamilyRecord& family, int number) {
    const char* sheet = nullptr;
    for (const auto& [gridFamily, pattern] : kGridSheets)
        if (gridFamily == family.Family)
            sheet = pattern;
    // For family Filt and number 2 the pattern "atsWB%1Filt" becomes "atsWB2Filt", the sheet that
    // buildTreatmentPage made for the second treatment.
    QVBoxLayout* layout = m_sheets.value(numbered(sheet, number));
    ui::StringGrid* grid = createChecklistGrid(family, number, layout->parentWidget());
    layout->insertWidget(0, grid, 1);
    connect(grid, &ui::StringGrid::editingDone, this, [this] { DBuildGrids(); });
    return {&family, number, grid};
}

// The grids of " Weitergehende Behandlungen " and " Sonstiges ", when either
// page is first shown, caught up with what the window did to the grids so
// far: the grid construction and the form reset, then the rows kept from the
// last load with the rows shown or hidden by every load, then what came after.
void TfrmWartungen::buildTreatmentGrids() {
    if (m_treatmentGridsBuilt)
        return;
    // Set before the work starts, so a repeated call returns at once and keepTreatmentGridStep
    // stops recording steps from here on.
    m_treatmentGridsBuilt = true;
    std::vector<ChecklistGrid> built;
    for (const auto& [familyKind, count] : treatmentPageFamilies())
        for (int number = 1; number <= count; ++number)
            built.push_back(placeGrid(ChecklistCatalogue::family(familyKind), number));
    m_grids.insert(m_grids.end(), built.begin(), built.end());
    const auto catalogueOrder = [](const ChecklistGrid& grid) {
        // The distance from the start of the catalogue gives the family's rank, so the family
        // pointer of every grid must point into that same array. Equal families are then ordered
        // by number.
        return std::pair(grid.family - ChecklistCatalogue::families().data(), grid.number);
    };
    // The new grids were appended at the end. Sorting restores the order that addChamberGrid
    // depends on when it computes an insert position for a chamber built later.
    std::stable_sort(m_grids.begin(), m_grids.end(),
                     [&](const ChecklistGrid& left, const ChecklistGrid& right) {
                         return catalogueOrder(left) < catalogueOrder(right);
                     });
    connectChecklistOptionRules(built, this);
    // The set collected in the constructor was made before these grids existed, so it is collected
    // again before the kept load uses it.
    m_treatmentPages = TreatmentPageControls::of(*body(), m_grids);

    for (const ChecklistGrid& grid : built) {
        if (m_formBuilt) {
            applyChecklistColumnWidths(grid);
            buildChecklistGrid(grid);
        }
        if (m_formCleared)
            clearChecklistGrid(grid);
    }
    // Takes the kept data out and leaves the member empty, so nothing can be replayed a second
    // time.
    KeptTreatmentGrids kept = std::exchange(m_keptTreatmentGrids, {});
    // Without a kept load, either because none ran or because ClearForm dropped it, the grids stay
    // as constructed and cleared above. Kept row visibility is still applied.
    if (kept.load)
        loadTreatmentGrids(m_treatmentPages, *kept.load);
    for (const ChecklistRowShown& row : kept.rows)
        showChecklistRow(row.family == ChecklistFamily::PS ? m_treatmentPages.pumpShafts
                                                           : m_treatmentPages.discharge,
                         row.row, row.shown);
    // Each step runs over all new grids before the next step starts, in the order in which the
    // window ran them after the load.
    for (const GridStep step : kept.stepsAfterLoad)
        for (const ChecklistGrid& grid : built)
            step == GridStep::Normalise ? normaliseEntryCells(grid) : buildChecklistGrid(grid);
}

// While the grids are not built: the load they would show, the rows shown or
// hidden (the last word on each row counts), and nothing of an earlier load.
void TfrmWartungen::keepTreatmentGridLoad(TreatmentGridLoad load) {
    for (const ChecklistRowShown& row : load.rows) {
        // Removes an older entry for the same row before adding the new one. If one load hid a row
        // and the next shows it, only the second entry remains; rows that the new load does not
        // mention keep their earlier state.
        std::erase_if(m_keptTreatmentGrids.rows, [&row](const ChecklistRowShown& kept) {
            return kept.family == row.family && kept.row == row.row;
        });
        m_keptTreatmentGrids.rows.push_back(row);
    }
    // The rows now live in the separate list, where they outlast this load; leaving them in the
    // load as well would keep them twice.
    load.rows.clear();
    m_keptTreatmentGrids.load = std::move(load);
    // The recorded steps belonged to the previous load, whose contents have just been replaced.
    m_keptTreatmentGrids.stepsAfterLoad.clear();
}

// What the grid construction and the width and number pass do to loaded grids not built yet.
void TfrmWartungen::keepTreatmentGridStep(GridStep step) {
    // With no kept load there is nothing to record: buildTreatmentGrids constructs the grids from
    // m_formBuilt in that case.
    if (m_treatmentGridsBuilt || !m_keptTreatmentGrids.load)
        return;
    std::vector<GridStep>& steps = m_keptTreatmentGrids.stepsAfterLoad;
    // A step repeated directly after itself is stored once, so many edits in a row do not lengthen
    // the list. Normalise, Normalise, Build, Normalise is kept as Normalise, Build, Normalise.
    if (steps.empty() || steps.back() != step)
        steps.push_back(step);
}

void TfrmWartungen::showDebugControls(bool debug) {
    // Remembered for chamber tabs built later, which catchUpChamber brings to the same setting.
    m_debugShown = debug;
    for (QWidget* control : m_debugControls)
        control->setVisible(debug);
    forEachField([debug](const BoundMaintenanceField& bound) { showDebugMaintenanceField(bound, debug); });
}

// Searches the grids built so far. A chamber or treatment grid whose page has not been shown yet
// gives null, so callers have to test the result.
ui::StringGrid* TfrmWartungen::checklistGrid(const QString& name) const {
    for (const ChecklistGrid& grid : m_grids)
        if (grid.grid->objectName() == name)
            return grid.grid;
    return nullptr;
}

// Returns -1 when no rating is chosen, which is also the value that setRatingIndex accepts for
// clearing the choice.
int TfrmWartungen::ratingIndex() const {
    return m_rating->checkedId();
}

void TfrmWartungen::setRatingIndex(int index) {
    // Goes through the field binder like any other field, with a null value standing for no
    // choice. The rating group has to remain the first entry of ratingFields() for this to address
    // the right field.
    const ui::BoundField rating{&ratingFields().front().data, 1, rgrSonstigesMaengel};
    (void)ui::FieldBinder::fill(rating, index < 0 ? QVariant() : QVariant(index));
}

// ---- Hand-over ------------------------------------------------------------------

int TfrmWartungen::shownMaintenanceId() const {
    return m_shownWrtId;
}

int TfrmWartungen::shownPlantId() const {
    // The single blank written by lookUpOwner trims to an empty text and converts to 0, so 0 means
    // that no plant is known.
    return aedAnlagenID->text().trimmed().toInt();
}

int TfrmWartungen::shownCustomerId() const {
    return aedKundenID->text().trimmed().toInt();
}

void TfrmWartungen::showFirstPages() {
    const QList<ui::PageControl*> controls = body()->findChildren<ui::PageControl*>();
    // Passing through page 1 makes a control that already stands on page 0 change pages too; the
    // second round then leaves them all on the first page.
    for (int page : {1, 0})
        for (ui::PageControl* control : controls)
            control->setCurrentIndex(page);
}

void TfrmWartungen::ReBuildForm() {
    // The maintenance shown, asked for again, comes forward as it is, with the
    // user's edits. Another one first goes as on closing: a refused gate or a
    // failed save keeps the one shown.
    const int shown = shownMaintenanceId();
    // Only a maintenance that really loaded counts as shown. After a failed load the number is 0,
    // so asking for the same one again loads it afresh.
    if (shown != 0 && m_main.SelectedWrtID.trimmed().toInt() == shown)
        return;
    if (shown != 0 && !SaveShown())
        return;
    apcWartungen->setCurrentIndex(1);
    apcVKs->setCurrentIndex(1);
    loadRequested();
}

void TfrmWartungen::loadRequested() {
    // Reset before anything can fail. If the load breaks off, ReBuildForm neither takes the
    // maintenance for already shown nor saves a half-filled form.
    m_shownWrtId = 0;
    aedWartungenID->setText(m_main.SelectedWrtID);
    try {
        // The order counts: lookUpOwner reads the ID field set above, and BuildForm empties the
        // selector, so FillCombo has to follow it.
        lookUpOwner();
        BuildForm();
        FillCombo();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        // Ends the load without calling FillForm, so no fields are filled after a database error
        // in the steps above.
        stopLoad(notLoadedMessage(
            s("Die Wartung konnte wegen eines Datenbankfehlers nicht vollständig geladen werden.")));
        return;
    }
    FillForm();
}

// Until the selector and the load establish them, the plant and the customer
// come straight from the maintenance row; a maintenance that does not exist
// gives the single blank, as an empty look-up does.
void TfrmWartungen::lookUpOwner() {
    const int wrtId = aedWartungenID->text().trimmed().toInt();
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    const std::optional<store::MaintenanceOwner> owner = store::MaintenanceStore::owner(transaction, wrtId);
    transaction.commit();
    aedAnlagenID->setText(owner ? QString::number(owner->anlId) : QStringLiteral(" "));
    // The customer can be absent even when the maintenance exists; then the plant number is shown
    // and the customer field alone gets the blank.
    aedKundenID->setText(owner && owner->kundenId ? QString::number(*owner->kundenId) : QStringLiteral(" "));
}

// ---- The shared remarks ----------------------------------------------------------

void TfrmWartungen::connectRemarksPages() {
    // The chamber memos come with their tabs.
    std::vector<ui::NotesMemo*> chamberMemos(m_chambers.size(), nullptr);
    std::vector<ui::NotesMemo*> pageMemos;
    for (const char* name :
         {"memBiologischSonstige", "memWBSonstige", "memSonstigesBemerkungen", "memProbeBemerkungen"})
        pageMemos.push_back(control<ui::NotesMemo>(name));
    connect(apcWartungen, &ui::PageControl::pageChangedByUser, this, [this] { apcWartungenChange(); });
    connect(apcVKs, &ui::PageControl::pageChangedByUser, this, [this] { apcVKsChange(); });
    // The list of chamber memos has one null entry per chamber, so the chambers must have been
    // created first. catchUpChamber supplies each memo when its tab is built.
    m_remarks = std::make_unique<SharedRemarks>(*apcWartungen, *apcVKs, std::move(chamberMemos),
                                                std::move(pageMemos));
}

void TfrmWartungen::apcWartungenChange() {
    m_remarks->followMainPage();
}

void TfrmWartungen::apcVKsChange() {
    m_remarks->followChamberTab();
    CalcSchlammWasser();
}

// ---- BuildForm ------------------------------------------------------------------

void TfrmWartungen::BuildForm() {
    // From here on, pages built late repeat the construction for themselves; this call reaches
    // only the grids and fields that exist now.
    m_formBuilt = true;
    DBuildGrids();
    forEachField([](const BoundMaintenanceField& bound) { allowEmptyMaintenanceField(bound); });
    for (const ChecklistGrid& grid : m_grids)
        buildChecklistGrid(grid);
    // DBuildGrids has already recorded its Normalise step, so a kept load replays the two in the
    // order used here.
    keepTreatmentGridStep(GridStep::Build);
    fillFederalStates();
    layOutSelector();
}

void TfrmWartungen::DBuildGrids() {
    for (const ChecklistGrid& grid : m_grids)
        applyChecklistColumnWidths(grid);
    for (const ChecklistGrid& grid : m_grids)
        normaliseEntryCells(grid);
    keepTreatmentGridStep(GridStep::Normalise);
}

void TfrmWartungen::fillFederalStates() {
    // The three columns are the name, the abbreviation in brackets and the id. The id column has
    // width 0 and serves as the key, while the edit line shows the name. Bayern with the
    // abbreviation BY gives "Bayern" and "[BY]".
    ccbWFBundesland->setColumns({150, 50, 0});
    ccbWFBundesland->setIdColumn(2);
    ccbWFBundesland->setEditColumn(0);
    ccbWFBundesland->clearEntries();
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    // The rows are collected first, so the transaction is finished before the combo box is
    // touched.
    std::vector<QStringList> rows;
    for (const store::State& state : store::LookupStore::states(transaction))
        rows.push_back({state.name, QLatin1Char('[') + state.abbreviation + QLatin1Char(']'),
                        QString::number(state.id)});
    transaction.commit();
    ccbWFBundesland->fillEntries(rows, ui::ColumnComboBox::WhenEmpty::NoEntry);
}

// Sets up the columns and colours of the selector and empties it; the entries come from FillCombo
// afterwards.
void TfrmWartungen::layOutSelector() {
    cmbAuswahl->setColumns({1, 1, 80});
    cmbAuswahl->setColumnBold(0, true);
    cmbAuswahl->setColumnBold(2, true);
    cmbAuswahl->setEditColumn(2);
    cmbAuswahl->clearEntries();
    QPalette palette = cmbAuswahl->palette();
    palette.setColor(QPalette::Base, checklistEntryColour());
    palette.setColor(QPalette::Button, checklistEntryColour());
    cmbAuswahl->setPalette(palette);
}

// ---- ClearForm ------------------------------------------------------------------

void TfrmWartungen::ClearForm() {
    // Makes chamber and treatment grids built after this point clear themselves as well.
    m_formCleared = true;
    // Chambers that are not built yet may hold loaded rows. Without dropping them, opening such a
    // tab after the reset would bring the old data back.
    for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
        chamber->forgetKept();
    // Drops the load and its later steps but leaves the kept rows, so a row hidden or shown by an
    // earlier load is still so when the grids are built.
    m_keptTreatmentGrids.load.reset();
    m_keptTreatmentGrids.stepsAfterLoad.clear();
    for (const ChecklistGrid& grid : m_grids)
        clearChecklistGrid(grid);
    forEachField([](const BoundMaintenanceField& bound) { resetMaintenanceField(bound); });
}

// ---- Closing --------------------------------------------------------------------

// The close check: the gate and the save. A refused gate keeps the window open
// with its edits and its lock; after a failed save the user may close without
// saving, so a save that keeps failing traps neither the window nor the program.
bool TfrmWartungen::FormCloseQuery() {
    // Both cases skip the gate and the save: after an invalid hand-over nothing was loaded, and in
    // read-only mode nothing is to be written.
    if (m_invalidHandOver || ReadOnlyMode)
        return true;
    if (!FormOkay())
        return false;
    // Only the outcome Failed holds the window back; any other outcome of the save lets it close.
    if (writeAll().outcome != core::SaveResult::Outcome::Failed)
        return true;
    return closeWithoutSaving();
}

// Puts the message of the failed save in front of the question and returns true only for the first
// button, "Ja". It relies on m_saveFailure having been set by the save just tried.
bool TfrmWartungen::closeWithoutSaving() {
    return ShowDialog(QStringLiteral("Ohne Speichern schließen?"),
                      m_saveFailure.second +
                          QStringLiteral("\r\rMöchten Sie das Fenster trotzdem schließen? Ihre Änderungen an "
                                         "dieser Wartung gehen dabei verloren."),
                      {true, QStringLiteral("&Ja"), QStringLiteral("Ohne Speichern schließen")},
                      {true, QStringLiteral("&Nein"), QStringLiteral("Fenster geöffnet lassen")}) ==
           sys::kDialogFirst;
}

void TfrmWartungen::FormClose() {
    // The window's share of the customer lock goes once it really closes; only
    // the lock this window took, as the holder it took it as.
    db::guarded([this] { releaseLock(); });
    m_main.WartungenOpen = false;
}

void TfrmWartungen::showEvent(QShowEvent* event) {
    ui::MdiChild::showEvent(event);
    // Follows the base class handling and runs at every show, so the keyboard starts on the close
    // button and not in a data field.
    agbSchliessen->setFocus();
}

} // namespace k4::maintenance
