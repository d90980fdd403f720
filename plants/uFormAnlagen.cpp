#include "uFormAnlagen.h"

#include "ChamberPages.h"
#include "MaintenanceList.h"
#include "PageReactions.h"

#include "core/uConfig.h"
#include "core/uLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "store/LookupStore.h"
#include "store/MaintenanceSchedule.h"
#include "store/MaintenanceStore.h"
#include "store/PlantCreation.h"

#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace k4::core;

using namespace k4;
using k4::store::CreatePlantRecord;
using k4::store::DeletePlantRecord;
using k4::store::LookupStore;
using k4::store::MaintenanceFrequencyCodes;
using k4::store::MaintenanceStore;
using k4::store::PlantChoice;
using k4::store::PlantLoadError;
using k4::store::PlantPart;
using k4::store::PlantRecord;
using k4::store::PlantStore;
using k4::store::plantTable;
using k4::store::ProcessType;
using k4::store::State;
using k4::store::WaterAuthority;

namespace {

QPointer<TfrmAnlagen> g_window;

const QColor kEditableColour(180, 187, 197); // $C5BBB4
const QString kNoPlant = QStringLiteral(" ");
const QString kNoMaintenance = QStringLiteral("- keine Wartung vorhanden -");
const QString kTwoYearly = QStringLiteral("0,5 (alle 24 Monate)");

// Maintenances per year for the entries of the frequency list, in order.
const QList<int>& kFrequencyCodes = MaintenanceFrequencyCodes();

const sys::DialogButton kOk{true, QStringLiteral("&Ok"), QStringLiteral("Okay")};

// The main window's hand-over fields; a window created without a main window
// (tests, tools) has none and shows the first plant.
QString selectedAnlId() {
    return frmMain() ? frmMain()->SelectedAnlID : kNoPlant;
}

void setSelectedAnlId(const QString& id) {
    if (frmMain())
        frmMain()->SelectedAnlID = id;
}

void setAnlagenOpen(bool open) {
    if (frmMain())
        frmMain()->AnlagenOpen = open;
}

bool debugSwitchOn() {
    return qEnvironmentVariable("KLARION4_DEBUG") == QLatin1String("1");
}

db::TransactionOptions readOptions() {
    db::TransactionOptions options;
    options.readOnly = true;
    return options;
}

// Sets a flag for the lifetime of the object, whatever way the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag)
        : m_flag(flag) {
        m_flag = true;
    }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// The operator fields of the sub-page " Betreiber " and the columns they show.
const std::pair<const char*, const char*> kOperatorFields[] = {
    {"edtBetrFirma", "Firma"},      {"edtBetrNachname", "Nachname"},
    {"edtBetrVorname", "Vorname"},  {"edtBetrTitel", "Titel"},
    {"edtBetrAnrede", "Anrede"},    {"edtBetrStrasse", "Strasse"},
    {"edtBetrHausNr", "HausNr"},    {"edtBetrLaenderkennung", "Laenderkennung"},
    {"edtBetrPLZ", "PLZ"},          {"edtBetrOrt", "Ort"},
    {"edtBetrOrtsteil", "Ortsteil"}};

} // namespace

const QString TfrmAnlagen::kCaption = QStringLiteral("Klarion 4.0  |  Anlagen");

TfrmAnlagen* frmAnlagen() {
    return g_window.data();
}

// ---- FormCreate -------------------------------------------------------------

namespace {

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
    m_maintenances = std::make_unique<TMaintenanceList>(*this);
    showReadOnly(false);

    const bool debug = debugSwitchOn();
    for (QLineEdit* key : m_hiddenKeys)
        key->setVisible(debug);
}

TfrmAnlagen::~TfrmAnlagen() {
    setAnlagenOpen(false);
}

void TfrmAnlagen::buildWindow() {
    QWidget* area = body();
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    auto* headline = new QLabel(QStringLiteral("Anlagen"), area);
    headline->setObjectName(QStringLiteral("apnHeadline"));
    top->addWidget(headline);
    top->addWidget(new QLabel(QStringLiteral("Auswahl"), area));
    cmbAuswahl = new ui::ColumnComboBox(area);
    cmbAuswahl->setObjectName(QStringLiteral("cmbAuswahl"));
    cmbAuswahl->setToolTip(QStringLiteral("Anlage auswählen"));
    cmbAuswahl->setMinimumWidth(250);
    top->addWidget(cmbAuswahl, 1);
    top->addWidget(
        new QLabel(QStringLiteral("Erlaubnis-Nr., Kenn-Nr. Gemeinde, Ort, Straße, Hausnr."), area));
    outer->addLayout(top);

    auto* keys = new QHBoxLayout;
    for (const char* name : {"aedAnlagenID", "aedKundenID", "aedIPAdresse"}) {
        auto* key = new QLineEdit(area);
        key->setObjectName(QString::fromLatin1(name));
        key->setReadOnly(true);
        keys->addWidget(key);
        m_hiddenKeys.insert(key->objectName(), key);
    }
    aedAnlagenID = m_hiddenKeys.value(QStringLiteral("aedAnlagenID"));
    aedKundenID = m_hiddenKeys.value(QStringLiteral("aedKundenID"));
    aedIPAdresse = m_hiddenKeys.value(QStringLiteral("aedIPAdresse"));
    outer->addLayout(keys);

    apcAnlagen = new ui::PageControl(area);
    apcAnlagen->setObjectName(QStringLiteral("apcAnlagen"));
    outer->addWidget(apcAnlagen, 1);
    buildPages();
    buildFields();
    buildButtons();
    m_chambers = new ChamberPages(*this);
    m_reactions = new PageReactions(*this);

    connect(cmbAuswahl, &QComboBox::activated, this, db::silently([this](int) { cmbAuswahlChange(); }));
    connect(ccbBundesland, &QComboBox::activated, this, db::silently([this](int) { ccbBundeslandChange(); }));
}

// ---- Pages ------------------------------------------------------------------

ui::PageControl* TfrmAnlagen::addPageControl(QWidget* page, const QString& name) {
    auto* control = new ui::PageControl(page);
    control->setObjectName(name);
    if (auto* box = qobject_cast<QVBoxLayout*>(page->layout()))
        box->addWidget(control, 1);
    else
        (new QVBoxLayout(page))->addWidget(control);
    m_pageControls.insert(name, control);
    return control;
}

QWidget* TfrmAnlagen::addLeafPage(ui::PageControl* parent, const QString& key, const QString& caption) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    auto* form = new QFormLayout;
    box->addLayout(form);
    scroll->setWidget(content);
    parent->addTab(scroll, caption);
    m_pages.insert(key, content);
    m_forms.insert(key, form);
    return content;
}

void TfrmAnlagen::buildPages() {
    auto tab = [this](const QString& name, const QString& caption) {
        auto* page = new QWidget;
        page->setObjectName(name);
        new QVBoxLayout(page);
        apcAnlagen->addTab(page, caption);
        return page;
    };

    ui::PageControl* gesamt =
        addPageControl(tab(QStringLiteral("atsGesamtanlage"), QStringLiteral(" Daten der Gesamtanlage ")),
                       QStringLiteral("apcGesamt"));
    addLeafPage(gesamt, QStringLiteral("Gesamt1"),
                QStringLiteral(" Seite 1   [Allgemeine Daten, Wartungen] "));
    addLeafPage(gesamt, QStringLiteral("Gesamt2"),
                QStringLiteral(" Seite 2   [Standortdaten und Anmerkungen] "));

    ui::PageControl* permit = addPageControl(
        tab(QStringLiteral("atsErlaubnis"), QStringLiteral(" Erlaubnis ")), QStringLiteral("apcErlaubnis"));
    addLeafPage(permit, QStringLiteral("Erl1"), QStringLiteral(" Seite 1 "));
    addLeafPage(permit, QStringLiteral("Erl2"), QStringLiteral(" Seite 2 "));
    addLeafPage(permit, QStringLiteral("Erl3"), QStringLiteral(" Seite 3 [Überwachungswerte] "));

    // The chamber pages: twelve pages with three sub-pages each; their fields
    // and grids are built by the chamber part of the window.
    ui::PageControl* chambers = addPageControl(
        tab(QStringLiteral("atsVKs"), QStringLiteral(" Vorklärungen ")), QStringLiteral("apcVKs"));
    for (int n = 1; n <= 12; ++n) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        chambers->addTab(page, QStringLiteral(" %1. VK ").arg(n));
        ui::PageControl* sub =
            addPageControl(page, QStringLiteral("apcVK%1").arg(n, 2, 10, QLatin1Char('0')));
        const QStringList captions = {QStringLiteral(" Allgemeine Daten "), QStringLiteral(" Standortdaten "),
                                      QStringLiteral(" Fäkalschlammabfuhr ")};
        for (int s = 0; s < captions.size(); ++s)
            addLeafPage(sub, QStringLiteral("VK%1.%2").arg(n).arg(s), captions[s]);
    }

    ui::PageControl* shafts =
        addPageControl(tab(QStringLiteral("atsPumpenschaechte"), QStringLiteral(" Pumpenschächte ")),
                       QStringLiteral("apcPumpenschaechte"));
    for (int n = 1; n <= 3; ++n)
        addLeafPage(shafts, QStringLiteral("PS%1").arg(n), QStringLiteral(" %1. Pumpenschacht ").arg(n));

    auto* bufferTab = tab(QStringLiteral("atsPufferbehaelter"), QStringLiteral(" Pufferbehälter "));
    ui::PageControl* bufferHolder = addPageControl(bufferTab, QStringLiteral("apnPufferbehaelter"));
    bufferHolder->tabBar()->hide();
    addLeafPage(bufferHolder, QStringLiteral("PB"), QString());

    ui::PageControl* stages =
        addPageControl(tab(QStringLiteral("atsBiologisch"), QStringLiteral(" Biologische Verfahren ")),
                       QStringLiteral("apcBiologisch"));
    for (int n = 1; n <= 4; ++n) {
        auto* page = new QWidget;
        new QVBoxLayout(page);
        stages->addTab(page, QStringLiteral(" %1. Biologisches Verfahren ").arg(n));
        ui::PageControl* sub = addPageControl(page, QStringLiteral("apcBio%1").arg(n));
        QWidget* general = addLeafPage(sub, QStringLiteral("Bio%1.S1").arg(n),
                                       QStringLiteral(" Seite 1   [Allgemeine Daten] "));
        addLeafPage(sub, QStringLiteral("Bio%1.S2").arg(n), QStringLiteral(" Seite 2   [Weitere Daten] "));
        ui::PageControl* kinds = addPageControl(general, QStringLiteral("apcBio%1Kenndaten").arg(n));
        for (int k = 0; k < stageKindPages().size(); ++k)
            addLeafPage(kinds, QStringLiteral("Bio%1.%2").arg(n).arg(k), stageKindPages()[k]);
    }

    ui::PageControl* treatments =
        addPageControl(tab(QStringLiteral("atsWeitgB"), QStringLiteral(" Weitergehende Behandlung ")),
                       QStringLiteral("apcWeitgB"));
    for (int n = 1; n <= 3; ++n) {
        QWidget* page =
            addLeafPage(treatments, QStringLiteral("WB%1").arg(n), QStringLiteral(" %1. Behandlung ").arg(n));
        ui::PageControl* kinds = addPageControl(page, QStringLiteral("apcWB%1Kenndaten").arg(n));
        for (int k = 0; k < treatmentKindPages().size(); ++k)
            addLeafPage(kinds, QStringLiteral("WB%1.%2").arg(n).arg(k), treatmentKindPages()[k]);
    }

    auto single = [&](const QString& name, const QString& caption, const QString& key) {
        ui::PageControl* holder = addPageControl(tab(name, caption), QStringLiteral("apn") + name.mid(3));
        holder->tabBar()->hide();
        return addLeafPage(holder, key, QString());
    };
    single(QStringLiteral("atsProbenahmeschacht"), QStringLiteral(" Probenahmeschacht "),
           QStringLiteral("Probe"));
    QWidget* discharge =
        single(QStringLiteral("atsEinleitung"), QStringLiteral(" Einleitung "), QStringLiteral("Einl"));
    ui::PageControl* destinations = addPageControl(discharge, QStringLiteral("apcEinleitung"));
    for (int k = 0; k < dischargeKindPages().size(); ++k)
        addLeafPage(destinations, QStringLiteral("Einl.%1").arg(k), dischargeKindPages()[k]);
    QWidget* intern = single(QStringLiteral("atsIntern"), QStringLiteral(" Interne Anmerkungen "),
                             QStringLiteral("Intern"));
    intern->layout()->addWidget(
        new QLabel(QStringLiteral("Die Daten auf dieser Seite werden nicht exportiert.")));

    ui::PageControl* operators = addPageControl(
        tab(QStringLiteral("atsBetreiber"), QStringLiteral(" Betreiber ")), QStringLiteral("apcBetreiber"));
    addLeafPage(operators, QStringLiteral("Betreiber"), QStringLiteral(" Betreiber "));
    addLeafPage(operators, QStringLiteral("Eigentuemer"), QStringLiteral(" Eigentümer "));
}

// ---- Fields -----------------------------------------------------------------

QLineEdit* TfrmAnlagen::addHiddenKey(const QString& name, const QString& pageKey) {
    auto* key = new QLineEdit;
    key->setObjectName(name);
    key->setReadOnly(true);
    m_forms.value(pageKey)->addRow(key);
    m_hiddenKeys.insert(name, key);
    return key;
}

void TfrmAnlagen::buildFields() {
    // The lists filled from lookup tables.
    ccbBundesland = new ui::ColumnComboBox;
    ccbBundesland->setObjectName(QStringLiteral("ccbBundesland"));
    ccbBundesland->setToolTip(QStringLiteral("Bundesland der Anlage auswählen"));
    m_forms.value(QStringLiteral("Erl1"))->addRow(QStringLiteral("Bundesland"), ccbBundesland);
    ccbUWB = new ui::ColumnComboBox;
    ccbUWB->setObjectName(QStringLiteral("ccbUWB"));
    ccbUWB->setToolTip(QStringLiteral("Untere Wasserbehörde der Anlage wählen"));
    m_forms.value(QStringLiteral("Erl1"))->addRow(QStringLiteral("UWB"), ccbUWB);
    cmbWartungshaeufigkeit = new QComboBox;
    cmbWartungshaeufigkeit->setObjectName(QStringLiteral("cmbWartungshaeufigkeit"));
    m_forms.value(QStringLiteral("Erl2"))
        ->addRow(QStringLiteral("Wartungshäufigkeit pro Jahr"), cmbWartungshaeufigkeit);
    for (int n = 1; n <= 4; ++n) {
        const QString pageKey = QStringLiteral("Bio%1.S1").arg(n);
        auto* types = new ui::ColumnComboBox;
        types->setObjectName(QStringLiteral("ccbBio%1Verfahren").arg(n));
        ccbBioVerfahren[static_cast<std::size_t>(n - 1)] = types;
        m_forms.value(pageKey)->addRow(QStringLiteral("Reinigungsverfahren"), types);
        addHiddenKey(QStringLiteral("aedAnlBioID%1").arg(n), pageKey);
        connect(types, &QComboBox::activated, this, db::silently([this](int) { showKindPages(); }));
    }
    chkBio1ASG = new QCheckBox(QStringLiteral("Abflusslose Sammelgrube"));
    chkBio1ASG->setObjectName(QStringLiteral("chkBio1ASG"));
    m_forms.value(QStringLiteral("Bio1.S1"))->addRow(chkBio1ASG);
    for (int n = 1; n <= 3; ++n) {
        addHiddenKey(QStringLiteral("aedAnlagenPS%1ID").arg(n), QStringLiteral("PS%1").arg(n));
        addHiddenKey(QStringLiteral("aedAnlWeitgb%1ID").arg(n), QStringLiteral("WB%1").arg(n));
    }
    for (const auto& [name, column] : kOperatorFields) {
        Q_UNUSED(column);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        m_forms.value(QStringLiteral("Betreiber"))->addRow(QString::fromLatin1(column), edit);
        m_operatorFields.push_back(edit);
    }

    for (const ui::Field& field : plantFields()) {
        const store::PlantTable& table = plantTableOf(field);
        const int rows = table.number.isEmpty() ? 1 : table.rows;
        for (int number = 1; number <= rows; ++number) {
            QWidget* control = m_binder.bind(field, number);
            QFormLayout* form = m_forms.value(ui::numberedName(field.page, number));
            if (ui::FieldBinder::showsOwnCaption(field.kind))
                form->addRow(control);
            else
                form->addRow(field.caption, control);
        }
    }
    // The kind selectors switch their kind pages.
    for (const QString& selector : {QStringLiteral("cmbWB1Verfahren"), QStringLiteral("cmbWB2Verfahren"),
                                    QStringLiteral("cmbWB3Verfahren"), QStringLiteral("cmbAbleitungIn")})
        connect(qobject_cast<QComboBox*>(control(selector)), &QComboBox::activated, this,
                db::silently([this](int) { showKindPages(); }));
}

// The window's buttons stand left of the frame's help and print buttons.
void TfrmAnlagen::buildButtons() {
    QHBoxLayout* row = buttonBar();
    int position = 0;
    auto button = [&](QPushButton*& target, const char* name, const QString& caption, const QString& hint) {
        target = new QPushButton(caption);
        target->setObjectName(QString::fromLatin1(name));
        target->setToolTip(hint);
        target->setMaximumWidth(caption.size() <= 2 ? 32 : 68);
        row->insertWidget(position++, target);
    };
    button(agbReportAnlagen, "agbReportAnlagen", QStringLiteral("&Bericht"),
           QStringLiteral("Diese Anlage als Bericht anzeigen"));
    button(agbExportAnlagen, "agbExportAnlagen", QStringLiteral("E&xport"),
           QStringLiteral("Diese Anlage exportieren"));
    button(agbFirstAnlage, "agbFirstAnlage", QStringLiteral("|<"), QStringLiteral("Erste Anlage"));
    button(agbPreviousAnlage, "agbPreviousAnlage", QStringLiteral("<"), QStringLiteral("Vorherige Anlage"));
    button(agbNextAnlage, "agbNextAnlage", QStringLiteral(">"), QStringLiteral("Nächste Anlage"));
    button(agbLastAnlage, "agbLastAnlage", QStringLiteral(">|"), QStringLiteral("Letzte Anlage"));
    button(agbAnlageNeu, "agbAnlageNeu", QStringLiteral("Neu"), QStringLiteral("Neue Anlage erstellen"));
    button(agbAnlageLoeschen, "agbAnlageLoeschen", QStringLiteral("Löschen"),
           QStringLiteral("Ausgewählte Anlage löschen"));
    button(agbSpeichern, "agbSpeichern", QStringLiteral("S&peichern"),
           QStringLiteral("Formulardaten speichern"));
    button(agbEinlesen, "agbEinlesen", QStringLiteral("&Einlesen"),
           QStringLiteral("Diese Daten aus den gespeicherten Anlagendaten neu einlesen"));
    button(agbSchliessen, "agbSchliessen", QStringLiteral("&Schließen"), QStringLiteral("Fenster schließen"));

    agbExportAnlagen->hide();
    agbFirstAnlage->setEnabled(false);
    agbPreviousAnlage->setEnabled(false);

    connect(agbFirstAnlage, &QPushButton::clicked, this, db::silently([this](bool) { stepTo(0); }));
    connect(agbPreviousAnlage, &QPushButton::clicked, this,
            db::silently([this](bool) { stepTo(std::max(cmbAuswahl->currentIndex() - 1, 0)); }));
    connect(agbNextAnlage, &QPushButton::clicked, this, db::silently([this](bool) {
                stepTo(std::min(cmbAuswahl->currentIndex() + 1, cmbAuswahl->count() - 1));
            }));
    connect(agbLastAnlage, &QPushButton::clicked, this,
            db::silently([this](bool) { stepTo(cmbAuswahl->count() - 1); }));
    connect(agbReportAnlagen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbReportAnlagenClick(); }));
    connect(agbAnlageNeu, &QPushButton::clicked, this, db::silently([this](bool) { agbAnlageNeuClick(); }));
    connect(agbAnlageLoeschen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbAnlageLoeschenClick(); }));
    connect(agbSpeichern, &QPushButton::clicked, this, db::silently([this](bool) { agbSpeichernClick(); }));
    connect(agbEinlesen, &QPushButton::clicked, this, db::silently([this](bool) { agbEinlesenClick(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, [this] { close(); });
}

// ---- Values between controls and the record -----------------------------------

// ---- FormShow, ReBuildForm --------------------------------------------------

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

// ---- BuildForm, FillCombo, the lookup lists ------------------------------------

void TfrmAnlagen::BuildForm() {
    cmbAuswahl->setColumns({150, 150, 150, 150, 150, 0});
    cmbAuswahl->setIdColumn(5);
    cmbAuswahl->setEditColumn(0);
    cmbAuswahl->setColumnBold(0, true);
    for (ui::PageControl* control : std::as_const(m_pageControls))
        control->setCurrentIndex(0);

    db::Transaction transaction(dbMain(), readOptions());
    ccbBundesland->setColumns({150, 50, 0});
    ccbBundesland->setIdColumn(2);
    ccbBundesland->setEditColumn(ui::ColumnComboBox::AllColumns);
    const std::vector<State> states = LookupStore::states(transaction);
    for (const State& state : states)
        ccbBundesland->addEntry({state.name, QLatin1Char('[') + state.abbreviation + QLatin1Char(']'),
                                 QString::number(state.id)});
    if (states.empty())
        ccbBundesland->addEntry({});
    ccbBundesland->setCurrentIndex(0);

    ccbUWB->setColumns({170, 100, 0});
    ccbUWB->setIdColumn(2);
    ccbUWB->setEditColumn(ui::ColumnComboBox::AllColumns);

    const std::vector<ProcessType> types = LookupStore::processTypes(transaction);
    for (ui::ColumnComboBox* list : ccbBioVerfahren) {
        list->setColumns({0, 60});
        list->setIdColumn(0);
        list->setEditColumn(ui::ColumnComboBox::AllColumns);
        for (const ProcessType& type : types)
            list->addEntry({QString::number(type.id), type.name});
        if (types.empty())
            list->addEntry({});
        list->setCurrentIndex(0);
    }
    transaction.commit();

    m_chambers->BuildForm();

    cmbWartungshaeufigkeit->clear();
    cmbWartungshaeufigkeit->addItems(
        {QStringLiteral("1 (alle 12  Monate)"), QStringLiteral("2 (alle 6 Monate)"),
         QStringLiteral("3 (alle 4 Monate)"), QStringLiteral("4 (alle 3 Monate)"),
         QStringLiteral("6 (alle 2 Monate)")});
}

void TfrmAnlagen::FillCombo() {
    db::Transaction transaction(dbMain(), readOptions());
    const std::vector<PlantChoice> plants = LookupStore::plantChoices(transaction);
    transaction.commit();
    cmbAuswahl->clearEntries();
    for (const PlantChoice& plant : plants)
        cmbAuswahl->addEntry({plant.permitNumber, plant.municipalityNumber, plant.town, plant.street,
                              plant.houseNumber, QString::number(plant.anlId)});
    if (plants.empty())
        cmbAuswahl->addEntry({});
    cmbAuswahl->setCurrentIndex(0);
}

void TfrmAnlagen::FillUWBsGemeinden() {
    const QString state = ccbBundesland->currentId();
    db::Transaction transaction(dbMain(), readOptions());
    const std::vector<WaterAuthority> authorities = LookupStore::waterAuthorities(
        transaction, state.isEmpty() ? std::nullopt : std::optional<int>(state.toInt()));
    transaction.commit();
    ccbUWB->clearEntries();
    for (const WaterAuthority& authority : authorities)
        ccbUWB->addEntry({authority.name, QLatin1Char('[') + authority.type + QLatin1Char(']'),
                          QString::number(authority.id)});
    ccbUWB->setCurrentIndex(ccbUWB->count() > 0 ? 0 : -1);
    m_chambers->fillMunicipalities(state);
    enableStateDates();
}

void TfrmAnlagen::enableStateDates() {
    const bool stateTen = ccbBundesland->currentId() == QLatin1String("10");
    for (const QString& name :
         {QStringLiteral("dtpErlDatumGenehmigung"), QStringLiteral("dtpErlBefristungGenehmigung")}) {
        QWidget* date = control(name);
        date->setEnabled(stateTen);
        if (QWidget* label = m_forms.value(QStringLiteral("Erl2"))->labelForField(date))
            label->setEnabled(stateTen);
    }
}

void TfrmAnlagen::FillVerbaende() {
    m_chambers->fillAssociations(ccbBundesland->currentId());
    applyFrequencyRule();
}

void TfrmAnlagen::applyFrequencyRule() {
    if (ccbBundesland->currentId() == QLatin1String("13")) {
        if (cmbWartungshaeufigkeit->count() == 5)
            cmbWartungshaeufigkeit->addItem(kTwoYearly);
    } else if (cmbWartungshaeufigkeit->count() == 6) {
        if (cmbWartungshaeufigkeit->currentIndex() == 5)
            cmbWartungshaeufigkeit->setCurrentIndex(0);
        cmbWartungshaeufigkeit->removeItem(5);
    }
}

void TfrmAnlagen::refillStateLists() {
    FillUWBsGemeinden();
    FillVerbaende();
    LastBundeslandID = ccbBundesland->currentId().isEmpty() ? kNoState : ccbBundesland->currentId().toInt();
}

void TfrmAnlagen::ccbBundeslandChange() {
    if (ccbBundesland->isDroppedDown())
        return;
    refillStateLists();
}

// ---- Loading ------------------------------------------------------------------

void TfrmAnlagen::ClearForm() {
    for (const ui::BoundField& bound : m_binder.fields())
        ui::FieldBinder::clear(bound);
    for (QLineEdit* key : std::as_const(m_hiddenKeys))
        key->clear();
    for (QLineEdit* field : m_operatorFields)
        field->clear();
    ccbBundesland->setCurrentIndex(-1);
    ccbUWB->setCurrentIndex(-1);
    cmbWartungshaeufigkeit->setCurrentIndex(-1);
    for (ui::ColumnComboBox* list : ccbBioVerfahren)
        list->setCurrentIndex(-1);
    chkBio1ASG->setChecked(false);
    m_chambers->clear();
    m_record = PlantRecord{};
    m_recordLoaded = false;
}

void TfrmAnlagen::FillFields() {
    loadPlant(cmbAuswahl->currentId().toInt());
}

void TfrmAnlagen::loadPlant(int anlId) {
    ClearForm();
    m_lockHeld = false;
    const FlagScope loading(AnlagenLoading);
    aedAnlagenID->setText(QString::number(anlId));
    QString failure;
    try {
        PlantRecord record;
        {
            db::Transaction transaction(dbMain(), readOptions());
            record = PlantStore::load(transaction, anlId);
            transaction.commit();
        }
        m_record = record;
        FillForm(record);
        m_recordLoaded = true;
    } catch (const PlantLoadError& error) {
        failure = error.message();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        failure = error.message();
    }
    setStepButtons();
    if (!failure.isEmpty()) {
        showLoadStopped(failure);
        return;
    }
    takeLock();
}

void TfrmAnlagen::showLoadStopped(const QString& failure) {
    // Nothing of a partly loaded plant may be written, neither over this
    // plant nor over the one shown before.
    m_recordLoaded = false;
    showReadOnly(true);
    ShowDialog(QStringLiteral("Anlage nicht vollständig geladen"),
               QStringLiteral("Die Anlage konnte nicht vollständig geladen werden und wird daher "
                              "schreibgeschützt angezeigt.\r\r") +
                   failure,
               kOk);
}

void TfrmAnlagen::FillVKFields() {
    if (!m_recordLoaded)
        return;
    try {
        m_chambers->FillVKFields(m_record.anlId,
                                 m_record.value(PlantPart::Plant, QStringLiteral("GesamtgroesseVK")));
        m_reactions->ChangeEinleitungGrundwasser();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        showLoadStopped(error.message());
    }
}

void TfrmAnlagen::FillVKFGrids() {
    if (!m_recordLoaded)
        return;
    try {
        m_chambers->FillVKFGrids();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        showLoadStopped(error.message());
    }
}

void TfrmAnlagen::FillForm(const PlantRecord& record) {
    aedAnlagenID->setText(QString::number(record.anlId));
    aedKundenID->setText(QString::number(record.kundenId));
    aedIPAdresse->setText(record.lockHolder);
    fillPermitLists(record);
    for (const ui::BoundField& bound : m_binder.fields()) {
        const QVariant value =
            record.value(plantTableOf(*bound.field).part, bound.field->column, bound.number);
        if (!ui::FieldBinder::fill(bound, value))
            throw PlantLoadError(QStringLiteral("Der Wert \"%1\" der Spalte \"%2\" ist kein Datum.")
                                     .arg(value.toString(), bound.field->column));
    }
    for (int n = 1; n <= 3; ++n) {
        m_hiddenKeys.value(QStringLiteral("aedAnlagenPS%1ID").arg(n))
            ->setText(record.value(PlantPart::Shafts, QStringLiteral("AnlPSID"), n).toString());
        m_hiddenKeys.value(QStringLiteral("aedAnlWeitgb%1ID").arg(n))
            ->setText(record.value(PlantPart::Treatments, QStringLiteral("AnlWeitgbID"), n).toString());
    }
    fillStageKinds(record);
    fillOperator(record);
}

void TfrmAnlagen::fillPermitLists(const PlantRecord& record) {
    const QVariant state = record.value(PlantPart::Permit, QStringLiteral("DefBundeslaenderID"));
    // A stored id without an entry leaves the list without selection; the id itself stays stored.
    ccbBundesland->selectId(state.toString());
    applyFrequencyRule();
    const int stateId = state.isNull() ? kNoState : state.toInt();
    if (stateId != LastBundeslandID) {
        FillUWBsGemeinden();
        FillVerbaende();
    } else {
        enableStateDates();
    }
    LastBundeslandID = stateId;
    if (ccbUWB->count() > 0)
        ccbUWB->selectId(record.value(PlantPart::Permit, QStringLiteral("DefUWBID")).toString());
    const int code = record.value(PlantPart::Permit, QStringLiteral("Wartungshaeufigkeit")).toInt();
    const int entry = static_cast<int>(kFrequencyCodes.indexOf(code));
    cmbWartungshaeufigkeit->setCurrentIndex(entry < cmbWartungshaeufigkeit->count() ? entry : -1);
}

void TfrmAnlagen::fillStageKinds(const PlantRecord& record) {
    for (int n = 1; n <= 4; ++n) {
        ui::ColumnComboBox* types = ccbBioVerfahren[static_cast<std::size_t>(n - 1)];
        if (types->count() > 0)
            types->selectId(record.value(PlantPart::Stages, QStringLiteral("DefAnlTypenID"), n).toString());
        m_hiddenKeys.value(QStringLiteral("aedAnlBioID%1").arg(n))
            ->setText(record.value(PlantPart::Stages, QStringLiteral("AnlBioID"), n).toString());
    }
    showKindPages();
}

void TfrmAnlagen::showKindPages() {
    for (int n = 1; n <= 4; ++n)
        m_pageControls.value(QStringLiteral("apcBio%1Kenndaten").arg(n))
            ->setCurrentIndex(std::max(ccbBioVerfahren[static_cast<std::size_t>(n - 1)]->currentIndex(), 0));
    chkBio1ASG->setVisible(ccbBioVerfahren[0]->currentIndex() == 0);
    for (int n = 1; n <= 3; ++n)
        m_pageControls.value(QStringLiteral("apcWB%1Kenndaten").arg(n))
            ->setCurrentIndex(std::max(
                qobject_cast<QComboBox*>(control(QStringLiteral("cmbWB%1Verfahren").arg(n)))->currentIndex(),
                0));
    m_pageControls.value(QStringLiteral("apcEinleitung"))
        ->setCurrentIndex(
            std::max(qobject_cast<QComboBox*>(control(QStringLiteral("cmbAbleitungIn")))->currentIndex(), 0));
}

void TfrmAnlagen::fillOperator(const PlantRecord& record) {
    for (std::size_t i = 0; i < m_operatorFields.size(); ++i)
        m_operatorFields[i]->setText(
            record.latestOperator
                ? record.latestOperator->value(QString::fromLatin1(kOperatorFields[i].second)).toString()
                : kNoMaintenance);
}

void TfrmAnlagen::setStepButtons() {
    const int index = cmbAuswahl->currentIndex();
    const bool first = index <= 0;
    const bool last = index >= cmbAuswahl->count() - 1;
    agbFirstAnlage->setEnabled(!first);
    agbPreviousAnlage->setEnabled(!first);
    agbNextAnlage->setEnabled(!last);
    agbLastAnlage->setEnabled(!last);
}

void TfrmAnlagen::takeLock() {
    if (TakeCustomerLock(m_record.kundenId, LockKind::Plant)) {
        m_lockHeld = true;
        showReadOnly(false);
        return;
    }
    ShowDialog(QStringLiteral("Anlagendaten nicht editierbar"),
               QStringLiteral(
                   "Die Anlagendaten werden zur Zeit von einem anderen Benutzer bearbeitet und sind daher "
                   "aus Sicherheitsgründen gesperrt.\r\r(Wenn Sie sicher sind, dass niemand diese Daten "
                   "bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"),
               kOk);
    showReadOnly(true);
}

void TfrmAnlagen::showReadOnly(bool readOnly) {
    AnlagenReadOnly = readOnly;
    agbSpeichern->setEnabled(!readOnly);
    agbAnlageLoeschen->setEnabled(!readOnly);
    m_maintenances->showReadOnly(readOnly);
    setReadOnly(readOnly);
    // The editable colour on the body; the frame shows the maroon of a read-only window.
    QPalette colours = body()->palette();
    colours.setColor(QPalette::Window, kEditableColour);
    body()->setPalette(colours);
    body()->setAutoFillBackground(!readOnly);
}

void TfrmAnlagen::releaseLock() {
    if (m_lockHeld)
        ReleaseCustomerLock(m_record.kundenId, LockKind::Plant);
    m_lockHeld = false;
}

// ---- FormOkay, saving ----------------------------------------------------------

bool TfrmAnlagen::FormOkay() {
    if (AnlagenReadOnly || !m_recordLoaded)
        return true; // nothing will be written
    const QString typed = qobject_cast<QLineEdit*>(control(QStringLiteral("edtErlaubnisnummer")))->text();
    if (typed.isEmpty()) {
        ShowDialog(QStringLiteral("Anlage nicht gespeichert"),
                   QStringLiteral("Bitte eine Erlaubnisnummer vergeben."), kOk);
        return false;
    }
    db::Transaction transaction(dbMain(), readOptions());
    const QString stored = LookupStore::permitNumber(transaction, aedAnlagenID->text().toInt());
    const bool taken = LookupStore::permitNumberTaken(transaction, typed);
    transaction.commit();
    if (!taken || typed == stored)
        return true;
    ShowDialog(QStringLiteral("Anlage nicht gespeichert"),
               QStringLiteral("Die eingegebene Erlaubnisnummer ist bereits vorhanden."), kOk);
    return false;
}

PlantRecord TfrmAnlagen::recordFromControls() const {
    PlantRecord record = m_record;
    // A field without a value to give (no entry chosen) keeps the stored one.
    for (const ui::BoundField& bound : m_binder.fields())
        if (const auto value = ui::FieldBinder::value(bound))
            record.set(plantTableOf(*bound.field).part, bound.field->column, *value, bound.number);
    // Lists without a selection (no entry, or a stored id that no entry has) keep the stored id.
    auto keepUnlessChosen = [&](const QString& id, const QString& column, PlantPart part, int number) {
        if (!id.isEmpty())
            record.set(part, column, qint64(id.toInt()), number);
    };
    keepUnlessChosen(ccbBundesland->currentId(), QStringLiteral("DefBundeslaenderID"), PlantPart::Permit, 1);
    keepUnlessChosen(ccbUWB->currentId(), QStringLiteral("DefUWBID"), PlantPart::Permit, 1);
    for (int n = 1; n <= 4; ++n)
        keepUnlessChosen(ccbBioVerfahren[static_cast<std::size_t>(n - 1)]->currentId(),
                         QStringLiteral("DefAnlTypenID"), PlantPart::Stages, n);
    const int frequency = cmbWartungshaeufigkeit->currentIndex();
    if (frequency >= 0)
        record.set(PlantPart::Permit, QStringLiteral("Wartungshaeufigkeit"),
                   qint64(kFrequencyCodes.value(frequency, 1)));
    return record;
}

void TfrmAnlagen::writePlant(db::Transaction& transaction) {
    if (AnlagenReadOnly || !m_recordLoaded)
        return;
    const PlantRecord record = recordFromControls();
    if (!ccbBundesland->currentId().isEmpty())
        LastBundeslandID = ccbBundesland->currentId().toInt();
    PlantStore::save(transaction, record);
    m_record = record;
}

void TfrmAnlagen::WriteVKForm(db::Transaction& transaction) {
    if (AnlagenReadOnly || !m_recordLoaded)
        return;
    m_chambers->WriteVKForm(transaction, m_record.anlId);
}

// One transaction for the general pages and the chambers: all or nothing.
SaveResult TfrmAnlagen::writeAll() {
    if (AnlagenReadOnly || !m_recordLoaded)
        return SaveResult::readOnly();
    const PlantRecord before = m_record;
    try {
        db::Transaction transaction(dbMain());
        writePlant(transaction);
        WriteVKForm(transaction);
        transaction.commit();
        return SaveResult::written();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        m_record = before;
        return SaveResult::failed(
            QStringLiteral(
                "In der Datenbank wurde nichts geändert; die Eingaben sind im Fenster erhalten. Grund: ") +
            error.message());
    }
}

bool TfrmAnlagen::SavePlant() {
    const SaveResult result = writeAll();
    if (result.outcome != SaveResult::Outcome::Failed)
        return true;
    ShowDialog(QStringLiteral("Anlage nicht gespeichert"),
               QStringLiteral("Die Anlagendaten wurden nicht gespeichert. ") + result.reason, kOk);
    return false;
}

SaveResult TfrmAnlagen::WriteForm() {
    const SaveResult result = writeAll();
    if (result.outcome == SaveResult::Outcome::Written) {
        FillCombo();
        selectShownPlant();
    }
    return result;
}

void TfrmAnlagen::ShowFirstPage() {
    apcAnlagen->setCurrentIndex(0);
}

// A read-only plant is neither checked nor written.
bool TfrmAnlagen::saveOrKeep() {
    return FormOkay() && SavePlant();
}

// ---- Events -------------------------------------------------------------------

void TfrmAnlagen::agbSpeichernClick() {
    if (!FormOkay() || !SavePlant())
        return;
    FillCombo();
    selectShownPlant();
}

void TfrmAnlagen::selectShownPlant() {
    if (!cmbAuswahl->selectId(aedAnlagenID->text()))
        cmbAuswahl->setCurrentIndex(0);
    setStepButtons();
}

void TfrmAnlagen::cmbAuswahlChange() {
    if (cmbAuswahl->isDroppedDown())
        return;
    const QString target = cmbAuswahl->currentId();
    if (!saveOrKeep())
        return;
    releaseLock();
    cmbAuswahl->selectId(target);
    loadAll();
    FillCombo();
    selectShownPlant();
}

void TfrmAnlagen::stepTo(int index) {
    cmbAuswahl->setCurrentIndex(index);
    cmbAuswahlChange();
}

// Reads the plant shown again; unsaved edits are dropped without a question.
void TfrmAnlagen::agbEinlesenClick() {
    const int shown = aedAnlagenID->text().toInt();
    cmbAuswahl->selectId(QString::number(shown));
    loadPlant(shown);
    fillPlantParts();
}

// The stored state of the plant as a report; unsaved edits are not saved first.
void TfrmAnlagen::agbReportAnlagenClick() {
    TConfiguration configuration;
    configuration.Load();
    TReports reports;
    reports.DatabaseName = DatabaseConnectString();
    const std::optional<bool> logo = ReportLogoRule();
    if (!logo)
        return;
    if (!reports.LoadReport(QStringLiteral("R04_QX4.fr3")))
        return;
    if (reports.PrepareReport(true, aedAnlagenID->text().toInt(), true, true, *logo,
                              QStringLiteral("logo.jpeg"),
                              QStringLiteral("Erstellt mit Ravek Version ") + configuration.ProgramVersion,
                              QStringLiteral("normal.fs3")) == 1)
        reports.ShowReport();
}

// ---- Creating and deleting plants ---------------------------------------------

int CreatePlantRecordTellingFailure() {
    try {
        db::Transaction transaction(dbMain());
        const int anlId = CreatePlantRecord(transaction);
        transaction.commit();
        return anlId;
    } catch (const db::DbError& error) {
        ShowDialog(QStringLiteral("Anlage nicht erstellt"),
                   QStringLiteral("Die Anlage konnte nicht erstellt werden; in der Datenbank wurde nichts "
                                  "geändert. Grund: ") +
                       error.message(),
                   kOk);
        throw;
    }
}

void TfrmAnlagen::agbAnlageNeuClick() {
    const int answer = ShowDialog(
        QStringLiteral("Neue Anlage erstellen"),
        QStringLiteral(
            "Wenn Sie eine neue Anlage erstellen, gehen eventuell gemachte Änderungen der jetzigen "
            "Anlage verloren. Möchten Sie diese Anlagendaten vorher speichern?"),
        {true, QStringLiteral("&Ja"), QStringLiteral("Anlagendaten vorher speichern")},
        {true, QStringLiteral("&Nein"), QStringLiteral("Anlagendaten nicht vorher speichern")},
        {true, QStringLiteral("&Abbrechen"), QStringLiteral("Abrechen")});
    if (answer != sys::kDialogFirst && answer != sys::kDialogSecond)
        return;
    // A refused check or a failed save has told the user; the new plant is created all the same.
    if (answer == sys::kDialogFirst && FormOkay())
        SavePlant();
    const int anlId = CreatePlantRecordTellingFailure();
    setSelectedAnlId(QString::number(anlId));
    ReBuildForm();
    raise();
    repaint();
    ShowFirstPage();
}

void TfrmAnlagen::agbAnlageLoeschenClick() {
    const QString refused = QStringLiteral("Anlage nicht gelöscht");
    if (AnlagenReadOnly) {
        ShowDialog(refused,
                   QStringLiteral("Die Anlage wird schreibgeschützt angezeigt und kann daher nicht gelöscht "
                                  "werden."),
                   kOk);
        return;
    }
    const int anlId = aedAnlagenID->text().toInt();
    int maintenances = 0;
    {
        db::Transaction transaction(dbMain(), readOptions());
        maintenances = MaintenanceStore::count(transaction, anlId);
        transaction.commit();
    }
    if (qobject_cast<QCheckBox*>(control(QStringLiteral("chkIstAktiv")))->isChecked() || maintenances > 0) {
        ShowDialog(
            refused,
            QStringLiteral("Anlagen können nicht gelöscht werden, wenn zugehörige Wartungen (Anzahl: %1) "
                           "existieren oder die Anlage als aktiv gekennzeichnet ist.")
                .arg(maintenances),
            kOk);
        return;
    }
    if (ShowDialog(QStringLiteral("Anlage löschen"), QStringLiteral("Möchten Sie diese Anlage löschen?"),
                   {true, QStringLiteral("&Ja"), QStringLiteral("Anlage löschen")},
                   {true, QStringLiteral("&Nein"), QStringLiteral("Anlage nicht löschen")}) !=
        sys::kDialogFirst)
        return;
    try {
        db::Transaction transaction(dbMain());
        DeletePlantRecord(transaction, anlId);
        transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        ShowDialog(refused,
                   QStringLiteral("Die Anlage konnte nicht gelöscht werden; in der Datenbank wurde nichts "
                                  "geändert. Grund: ") +
                       error.message(),
                   kOk);
        return;
    }
    // The deleted plant's lock row is shared with other plants and stays as it is.
    m_lockHeld = false;
    int plants = 0;
    {
        db::Transaction transaction(dbMain(), readOptions());
        plants = LookupStore::plantCount(transaction);
        transaction.commit();
    }
    if (plants == 0) {
        AnlagenEmpty = true;
        close();
        return;
    }
    FillCombo();
    ReBuildForm();
}

bool TfrmAnlagen::FormCloseQuery() {
    if (AnlagenEmpty)
        return true;
    if (!saveOrKeep())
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
