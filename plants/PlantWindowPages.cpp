// The plant window's pages: the tabs and their leaf pages, the fields bound
// from the field table, the buttons, and the lists that do not depend on the
// plant shown.

#include "uFormAnlagen.h"

#include "ChamberSection.h"
#include "MaintenanceListSection.h"
#include "PlantPageRules.h"

#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/LookupStore.h"
#include "store/MaintenanceSchedule.h"

#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace k4::plants {

using core::dbMain;

using store::LookupStore;
using store::PlantChoice;
using store::ProcessType;
using store::State;
using store::WaterAuthority;

namespace {

// The trailing hex is the same colour with its bytes in blue, green, red order: $C5 is 197, $BB is
// 187 and $B4 is 180, while QColor takes red first. Change both together. showReadOnly paints the
// body with it while the plant can be edited.
const QColor kEditableColour(180, 187, 197); // $C5BBB4
// Sixth maintenance frequency, kept apart from the five that BuildForm adds because
// applyFrequencyRule offers it for one state only and expects it at index 5.
const QString kTwoYearly = QStringLiteral("0,5 (alle 24 Monate)");

} // namespace

// Builds the widgets top down and then the helpers that work on them. The order is binding:
// buildPages registers the pages and forms by key, buildFields looks those forms up and creates
// the lists and the check box, and the chamber section and page rules receive pointers to these
// finished widgets. No list entries are loaded here; that is left to BuildForm and the fill
// methods.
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
    // The three key edits are created and registered by object name in one loop, then fetched back
    // from the map into their members. A name changed in this list must be changed in the lookups
    // below too, or the member ends up null.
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
    // The structure copies the pointers as they are now, so it can only be filled once buildPages
    // has registered apcVKs and buildFields has created chkBio1ASG.
    ChamberSectionWidgets chambers{.window = this,
                                   .tabs = m_pageControls.value(QStringLiteral("apcVKs")),
                                   .pages = {},
                                   .closedCesspit = chkBio1ASG};
    // Chambers count from 1 in the page keys but from 0 in the array, while sub-pages count from 0
    // in both: VK1.0 goes to pages[0][0] and VK12.2 to pages[11][2].
    for (int n = 1; n <= 12; ++n)
        for (int s = 0; s < 3; ++s)
            chambers.pages[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(s)] =
                page(QStringLiteral("VK%1.%2").arg(n).arg(s));
    m_chambers = new ChamberSection(*this, chambers);
    // Takes the address of m_binder and the type list of the first stage, so both must outlive the
    // rules object and the list must already exist.
    m_pageRules = new PlantPageRules({.window = this,
                                      .fields = &m_binder,
                                      .pages = apcAnlagen,
                                      .closedCesspit = chkBio1ASG,
                                      .stageOneTypes = ccbBioVerfahren[0]});

    // QComboBox emits activated only when the user picks an entry, even the same one again.
    // Filling a list or setting its index from code therefore does not start these handlers, and
    // code that changes the selection has to call the follow-up steps itself.
    connect(cmbAuswahl, &QComboBox::activated, this, db::silently([this](int) { cmbAuswahlChange(); }));
    connect(ccbBundesland, &QComboBox::activated, this, db::silently([this](int) { ccbBundeslandChange(); }));
}

// Puts a nested page control on a page and registers it by name for showKindPages and BuildForm.
// If the page already has a vertical box layout, the control is appended below what is there and
// takes the spare height; otherwise a layout is created first. On a leaf page this places the
// control under the form rows.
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

// Adds a scrollable page and registers it under its key twice, as content widget and as form
// layout. The returned widget is the content inside the scroll area, not the tab itself, so
// callers can add widgets below the form. Keys must be unique, since a second insert with the same
// key replaces the first entry and later fields would land on the wrong page.
QWidget* TfrmAnlagen::addLeafPage(ui::PageControl* parent, const QString& key, const QString& caption) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* box = new QVBoxLayout(content);
    auto* form = new QFormLayout;
    box->addLayout(form);
    // The content already carries its layout here, as QScrollArea expects: a layout set after
    // setWidget can leave the content unsized and invisible. The scroll area owns the content from
    // now on.
    scroll->setWidget(content);
    parent->addTab(scroll, caption);
    m_pages.insert(key, content);
    m_forms.insert(key, form);
    return content;
}

// Creates the empty page tree; rows are added later through the keys given here. Numbered pages
// put the number in the key, as in PS2, WB1 or Bio3.S1, and kind pages add a zero-based index, as
// in WB1.0. These keys and the control names are looked up as strings in the other methods, so
// they have to be renamed together.
void TfrmAnlagen::buildPages() {
    // Gives each top-level page an empty vertical layout, so that addPageControl takes its first
    // branch and lets the nested control fill the page.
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
    // Control names pad the number to two digits but page keys do not: the third chamber has the
    // control apcVK03 and the pages VK3.0 to VK3.2. buildWindow asks for the unpadded keys.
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
    // A page control with one page and a hidden tab bar, so that a page without sub-tabs is still
    // registered through addLeafPage and can be addressed by key like the others.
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
        // The kind pages go inside the content of Seite 1, below its form, so the fields common to
        // all kinds stay visible while the lower part changes. The sequence of stageKindPages
        // matters: showKindPages uses the index chosen in the process list directly as the page
        // index.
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
        // As with the stages, the page index has to match the entry index of the cmbWB%1Verfahren
        // selector for the same treatment.
        for (int k = 0; k < treatmentKindPages().size(); ++k)
            addLeafPage(kinds, QStringLiteral("WB%1.%2").arg(n).arg(k), treatmentKindPages()[k]);
    }

    // Builds a top-level tab holding one leaf page without a visible tab bar. The holder's name
    // swaps the three-letter prefix: atsEinleitung gives apnEinleitung, because mid(3) drops
    // "ats". The result is the leaf page's content, which the discharge page uses to hang its kind
    // pages below the form.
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
    // The page index follows the entry index of cmbAbleitungIn, which showKindPages reads.
    for (int k = 0; k < dischargeKindPages().size(); ++k)
        addLeafPage(destinations, QStringLiteral("Einl.%1").arg(k), dischargeKindPages()[k]);
    QWidget* intern = single(QStringLiteral("atsIntern"), QStringLiteral(" Interne Anmerkungen "),
                             QStringLiteral("Intern"));
    // The layout here is the vertical box made by addLeafPage, so the note stands beneath the form
    // even though the form's rows are added later.
    intern->layout()->addWidget(
        new QLabel(QStringLiteral("Die Daten auf dieser Seite werden nicht exportiert.")));

    ui::PageControl* operators = addPageControl(
        tab(QStringLiteral("atsBetreiber"), QStringLiteral(" Betreiber ")), QStringLiteral("apcBetreiber"));
    addLeafPage(operators, QStringLiteral("Betreiber"), QStringLiteral(" Betreiber "));
    addLeafPage(operators, QStringLiteral("Eigentuemer"), QStringLiteral(" Eigentümer "));
}

// Adds a read-only edit as an unlabelled row and registers it by name. The page key must already
// exist: value() yields a null form for an unknown key, and it is used without a check.
QLineEdit* TfrmAnlagen::addHiddenKey(const QString& name, const QString& pageKey) {
    auto* key = new QLineEdit;
    key->setObjectName(name);
    key->setReadOnly(true);
    m_forms.value(pageKey)->addRow(key);
    m_hiddenKeys.insert(name, key);
    return key;
}

// Adds rows in the order they appear on each page: a form grows downwards, so the lookup lists,
// keys and operator edits made first stand above the fields bound from the table. It needs the
// forms from buildPages and must run before buildWindow hands chkBio1ASG and the process lists on.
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
    // One process list per stage, stage n being stored at index n - 1. The object name and page
    // key keep the number counted from 1.
    for (int n = 1; n <= 4; ++n) {
        const QString pageKey = QStringLiteral("Bio%1.S1").arg(n);
        auto* types = new ui::ColumnComboBox;
        types->setObjectName(QStringLiteral("ccbBio%1Verfahren").arg(n));
        ccbBioVerfahren[static_cast<std::size_t>(n - 1)] = types;
        m_forms.value(pageKey)->addRow(QStringLiteral("Reinigungsverfahren"), types);
        addHiddenKey(QStringLiteral("aedAnlBioID%1").arg(n), pageKey);
        connect(types, &QComboBox::activated, this, db::silently([this](int) { showKindPages(); }));
    }
    // Exists for the first stage only; showKindPages decides whether it is visible.
    chkBio1ASG = new QCheckBox(QStringLiteral("Abflusslose Sammelgrube"));
    chkBio1ASG->setObjectName(QStringLiteral("chkBio1ASG"));
    m_forms.value(QStringLiteral("Bio1.S1"))->addRow(chkBio1ASG);
    for (int n = 1; n <= 3; ++n) {
        addHiddenKey(QStringLiteral("aedAnlagenPS%1ID").arg(n), QStringLiteral("PS%1").arg(n));
        addHiddenKey(QStringLiteral("aedAnlWeitgb%1ID").arg(n), QStringLiteral("WB%1").arg(n));
    }
    // The edits are stored in the order of operatorFields(), so an entry's position in
    // m_operatorFields is the position of its description in that table. The column name doubles
    // as the label.
    for (const OperatorField& field : operatorFields()) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(field.control));
        edit->setReadOnly(true);
        m_forms.value(QStringLiteral("Betreiber"))->addRow(QString::fromLatin1(field.column), edit);
        m_operatorFields.push_back(edit);
    }

    // Each table entry gives one control, or one per row number if its table has a number column.
    // With rows at 3, the field is bound as numbers 1, 2 and 3, and each control goes to the form
    // of the page whose key numberedName forms from that number. That key must be one registered
    // by buildPages.
    for (const ui::Field& field : plantFields()) {
        const store::PlantTable& table = plantTableOf(field);
        const int rows = table.number.isEmpty() ? 1 : table.rows;
        for (int number = 1; number <= rows; ++number) {
            QWidget* control = m_binder.bind(field, number);
            QFormLayout* form = m_forms.value(ui::numberedName(field.page, number));
            // Such a control carries its own text, so it spans the whole row instead of repeating
            // the caption in the label column.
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
    // Counts up with each insertion, which keeps the buttons in call order and ahead of whatever
    // the bar already holds. Inserting at 0 each time would reverse them.
    int position = 0;
    // The target is a reference to the member pointer, so the call both creates the button and
    // sets the member. The connects below rely on that.
    auto button = [&](QPushButton*& target, const char* name, const QString& caption, const QString& hint) {
        target = ui::namedButton(QString::fromLatin1(name), caption, hint);
        row->insertWidget(position++, target);
    };
    auto step = [&](QPushButton*& target, const char* name, ui::Step kind, const QString& hint) {
        target = ui::stepButton(QString::fromLatin1(name), kind, hint);
        row->insertWidget(position++, target);
    };
    button(agbReportAnlagen, "agbReportAnlagen", QStringLiteral("&Bericht"),
           QStringLiteral("Diese Anlage als Bericht anzeigen"));
    button(agbExportAnlagen, "agbExportAnlagen", QStringLiteral("E&xport"),
           QStringLiteral("Diese Anlage exportieren"));
    step(agbFirstAnlage, "agbFirstAnlage", ui::Step::First, QStringLiteral("Erste Anlage"));
    step(agbPreviousAnlage, "agbPreviousAnlage", ui::Step::Previous, QStringLiteral("Vorherige Anlage"));
    step(agbNextAnlage, "agbNextAnlage", ui::Step::Next, QStringLiteral("Nächste Anlage"));
    step(agbLastAnlage, "agbLastAnlage", ui::Step::Last, QStringLiteral("Letzte Anlage"));
    button(agbAnlageNeu, "agbAnlageNeu", QStringLiteral("Neu"), QStringLiteral("Neue Anlage erstellen"));
    button(agbAnlageLoeschen, "agbAnlageLoeschen", QStringLiteral("Löschen"),
           QStringLiteral("Ausgewählte Anlage löschen"));
    button(agbSpeichern, "agbSpeichern", QStringLiteral("S&peichern"),
           QStringLiteral("Formulardaten speichern"));
    button(agbEinlesen, "agbEinlesen", QStringLiteral("&Einlesen"),
           QStringLiteral("Diese Daten aus den gespeicherten Anlagendaten neu einlesen"));
    button(agbSchliessen, "agbSchliessen", QStringLiteral("&Schließen"), QStringLiteral("Fenster schließen"));

    // Offered once the data exchange has registered the export.
    agbExportAnlagen->setVisible(core::frmMain() && core::frmMain()->PlantExportRegistered());
    // Starting state until setStepButtons computes it from the selection.
    agbFirstAnlage->setEnabled(false);
    agbPreviousAnlage->setEnabled(false);

    connect(agbFirstAnlage, &QPushButton::clicked, this, db::silently([this](bool) { stepTo(0); }));
    // Clamped at the first entry: from index 0 the step gives -1, which becomes 0.
    connect(agbPreviousAnlage, &QPushButton::clicked, this,
            db::silently([this](bool) { stepTo(std::max(cmbAuswahl->currentIndex() - 1, 0)); }));
    // Clamped at the last entry: with 5 plants and index 4, the smaller of 5 and 4 keeps the
    // selection where it is.
    connect(agbNextAnlage, &QPushButton::clicked, this, db::silently([this](bool) {
                stepTo(std::min(cmbAuswahl->currentIndex() + 1, cmbAuswahl->count() - 1));
            }));
    connect(agbLastAnlage, &QPushButton::clicked, this,
            db::silently([this](bool) { stepTo(cmbAuswahl->count() - 1); }));
    connect(agbReportAnlagen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbReportAnlagenClick(); }));
    connect(agbExportAnlagen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbExportAnlagenClick(); }));
    connect(agbAnlageNeu, &QPushButton::clicked, this, db::silently([this](bool) { agbAnlageNeuClick(); }));
    connect(agbAnlageLoeschen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbAnlageLoeschenClick(); }));
    connect(agbSpeichern, &QPushButton::clicked, this, db::silently([this](bool) { agbSpeichernClick(); }));
    connect(agbEinlesen, &QPushButton::clicked, this, db::silently([this](bool) { agbEinlesenClick(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, [this] { close(); });
}

// Sets up the columns of the lists and loads those whose entries do not depend on a plant or
// state. Plants and water authorities get only their columns here; FillCombo and FillUWBsGemeinden
// supply the rows and must run afterwards, since their rows are laid out for these columns.
void TfrmAnlagen::BuildForm() {
    // Six columns to match the rows of FillCombo. The last has width 0 and holds the plant's ID,
    // which is why the ID column is 5; the permit number in column 0 is what the edit line shows.
    cmbAuswahl->setColumns({150, 150, 150, 150, 150, 0});
    cmbAuswahl->setIdColumn(5);
    cmbAuswahl->setEditColumn(0);
    cmbAuswahl->setColumnBold(0, true);
    // Covers the nested controls as well, so every level starts on its first page.
    for (ui::PageControl* control : std::as_const(m_pageControls))
        control->setCurrentIndex(0);

    // One read transaction serves both lookups and is committed before the chamber section builds
    // its own part.
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    ccbBundesland->setColumns({150, 50, 0});
    ccbBundesland->setIdColumn(2);
    ccbBundesland->setEditColumn(ui::ColumnComboBox::AllColumns);
    // Row layout is name, abbreviation in brackets, ID. The ID in column 2 is what currentId()
    // later returns as text and what the state rules compare.
    std::vector<QStringList> stateRows;
    for (const State& state : LookupStore::states(transaction))
        stateRows.push_back({state.name, QLatin1Char('[') + state.abbreviation + QLatin1Char(']'),
                             QString::number(state.id)});
    ccbBundesland->fillEntries(stateRows, ui::ColumnComboBox::WhenEmpty::OneEmptyEntry);

    ccbUWB->setColumns({170, 100, 0});
    ccbUWB->setIdColumn(2);
    ccbUWB->setEditColumn(ui::ColumnComboBox::AllColumns);

    // Here the ID comes first, in a column of width 0, unlike the other lists. All four stages
    // share the same rows in the same order, and that order selects the kind page.
    std::vector<QStringList> typeRows;
    for (const ProcessType& type : LookupStore::processTypes(transaction))
        typeRows.push_back({QString::number(type.id), type.name});
    for (ui::ColumnComboBox* list : ccbBioVerfahren) {
        list->setColumns({0, 60});
        list->setIdColumn(0);
        list->setEditColumn(ui::ColumnComboBox::AllColumns);
        list->fillEntries(typeRows, ui::ColumnComboBox::WhenEmpty::OneEmptyEntry);
    }
    transaction.commit();

    m_chambers->BuildForm();

    // Cleared first so that a repeated call does not double the entries. The count of five is
    // relied on by applyFrequencyRule. An index is not a frequency: index 4 stands for 6 times a
    // year.
    cmbWartungshaeufigkeit->clear();
    cmbWartungshaeufigkeit->addItems(
        {QStringLiteral("1 (alle 12  Monate)"), QStringLiteral("2 (alle 6 Monate)"),
         QStringLiteral("3 (alle 4 Monate)"), QStringLiteral("4 (alle 3 Monate)"),
         QStringLiteral("6 (alle 2 Monate)")});
}

// Reloads the plant list in the column order set by BuildForm, with the ID last. An empty result
// still leaves one blank entry in the list.
void TfrmAnlagen::FillCombo() {
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    std::vector<QStringList> rows;
    for (const PlantChoice& plant : LookupStore::plantChoices(transaction))
        rows.push_back({plant.permitNumber, plant.municipalityNumber, plant.town, plant.street,
                        plant.houseNumber, QString::number(plant.anlId)});
    transaction.commit();
    cmbAuswahl->fillEntries(rows, ui::ColumnComboBox::WhenEmpty::OneEmptyEntry);
}

// Refills the lists that depend on the selected state: water authorities here, municipalities
// through the chamber section. Without a selected state the query gets nullopt rather than 0,
// which toInt() would make of an empty text. Unlike the plant list, an empty result leaves no
// entry at all.
void TfrmAnlagen::FillUWBsGemeinden() {
    const QString state = ccbBundesland->currentId();
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    std::vector<QStringList> rows;
    for (const WaterAuthority& authority : LookupStore::waterAuthorities(
             transaction, state.isEmpty() ? std::nullopt : std::optional<int>(state.toInt())))
        rows.push_back({authority.name, QLatin1Char('[') + authority.type + QLatin1Char(']'),
                        QString::number(authority.id)});
    transaction.commit();
    ccbUWB->fillEntries(rows, ui::ColumnComboBox::WhenEmpty::NoEntry);
    m_chambers->fillMunicipalities(state);
    enableStateDates();
}

// The two permit dates can be edited only while the state with ID 10 is selected. The ID is
// compared as text, so no selection simply counts as another state.
void TfrmAnlagen::enableStateDates() {
    const bool stateTen = ccbBundesland->currentId() == QLatin1String("10");
    for (const QString& name :
         {QStringLiteral("dtpErlDatumGenehmigung"), QStringLiteral("dtpErlBefristungGenehmigung")}) {
        QWidget* date = control(name);
        date->setEnabled(stateTen);
        // labelForField returns null for a row without a label, hence the check before the label
        // is greyed along with its field.
        if (QWidget* label = m_forms.value(QStringLiteral("Erl2"))->labelForField(date))
            label->setEnabled(stateTen);
    }
}

// The frequency rule also depends on the state, so it is applied here together with the
// associations.
void TfrmAnlagen::FillVerbaende() {
    m_chambers->fillAssociations(ccbBundesland->currentId());
    applyFrequencyRule();
}

// Adds or removes the sixth frequency, using the entry count to tell whether it is present. For
// state 13 a count of 5 becomes 6, and calling again at 6 changes nothing. For another state a
// count of 6 goes back to 5. Adding an entry to the fixed list in BuildForm would break both
// tests.
void TfrmAnlagen::applyFrequencyRule() {
    if (ccbBundesland->currentId() == QLatin1String("13")) {
        if (cmbWartungshaeufigkeit->count() == 5)
            cmbWartungshaeufigkeit->addItem(kTwoYearly);
    } else if (cmbWartungshaeufigkeit->count() == 6) {
        // If the entry about to go is selected, the choice falls back to the first one explicitly
        // instead of being left to the combo box. Any other selection survives the removal.
        if (cmbWartungshaeufigkeit->currentIndex() == 5)
            cmbWartungshaeufigkeit->setCurrentIndex(0);
        cmbWartungshaeufigkeit->removeItem(5);
    }
}

// Runs everything that follows from a change of state. The ID is recorded last, so if a fill
// throws, LastBundeslandID keeps its previous value.
void TfrmAnlagen::refillStateLists() {
    FillUWBsGemeinden();
    FillVerbaende();
    LastBundeslandID = ccbBundesland->currentId().isEmpty() ? kNoState : ccbBundesland->currentId().toInt();
}

// Brings the kind pages in line with their selectors by using the entry index as page index: entry
// 2 of a process list shows page 2. With nothing selected the index is -1, which is raised to 0.
// As setting an index from code does not emit activated, this must be called after the selectors
// are loaded.
void TfrmAnlagen::showKindPages() {
    for (int n = 1; n <= 4; ++n)
        m_pageControls.value(QStringLiteral("apcBio%1Kenndaten").arg(n))
            ->setCurrentIndex(std::max(ccbBioVerfahren[static_cast<std::size_t>(n - 1)]->currentIndex(), 0));
    // Tests the raw index, not the clamped one: with no selection the first page is shown but the
    // check box is hidden, while entry 0 shows both.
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

// Enables the step buttons by the position in the plant list. With 3 entries, index 1 enables all
// four and index 2 only first and previous. A single entry at index 0 is both first and last, so
// all are disabled, as they are for an empty list, where -1 is compared with -1.
void TfrmAnlagen::setStepButtons() {
    const int index = cmbAuswahl->currentIndex();
    const bool first = index <= 0;
    const bool last = index >= cmbAuswahl->count() - 1;
    agbFirstAnlage->setEnabled(!first);
    agbPreviousAnlage->setEnabled(!first);
    agbNextAnlage->setEnabled(!last);
    agbLastAnlage->setEnabled(!last);
}

// Passes the state on to the save and delete buttons, the maintenance list and the frame. The
// maintenance section must exist before the first call.
void TfrmAnlagen::showReadOnly(bool readOnly) {
    AnlagenReadOnly = readOnly;
    agbSpeichern->setEnabled(!readOnly);
    agbAnlageLoeschen->setEnabled(!readOnly);
    m_maintenances->showReadOnly(readOnly);
    setReadOnly(readOnly);
    // The editable colour on the body; the frame shows the maroon of a read-only window.
    QPalette colours = body()->palette();
    // The colour is set in both states, but the body fills its background with it only when
    // editable; when read-only, the fill is switched off and what lies behind shows through.
    colours.setColor(QPalette::Window, kEditableColour);
    body()->setPalette(colours);
    body()->setAutoFillBackground(!readOnly);
}

} // namespace k4::plants
