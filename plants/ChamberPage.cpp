/*
 * Builds the controls of one chamber from a table of field descriptions and carries values between
 * those controls and a chamber row. The table is created once and shared; a ChamberPage binds each
 * entry with its own number, which takes the place of %1 in the control names, and lays the
 * controls out on its three sub-pages. Later access goes through those names, so the fields must
 * be bound before pointers are fetched or signals connected. fill and clear write the controls and
 * values reads them back. The apply rules adjust what is enabled or visible, and changes that
 * concern other chambers or the plant leave as signals.
 */
#include "ChamberPage.h"

#include "RemovalGrid.h"

#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/FieldTable.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text/Utf8.h"

namespace k4::plants {

using store::RowValues;

namespace {

using ui::Field;
using K = ui::FieldKind;

using text::s;

// The digit after the dot in the page names below selects the sub-page. subPage() turns it into an
// index, so a new page name must keep this form.
const QString kTable = QStringLiteral("tblanl_vk");
const QString kGeneral = QStringLiteral("VK%1.0");
const QString kLocation = QStringLiteral("VK%1.1");
const QString kRemovals = QStringLiteral("VK%1.2");
const QString kCoordinateMask = QStringLiteral("9999999;1;0");
const QString kDegreeMask = QString::fromUtf8("99°  99´  99,9´´;1;0");

// Named builders of the chamber's rows beside the shared builder's own: texts
// with their own limits and hints, numbers with a maximum and places.
Field text(const char* column, const char* control, const QString& caption, int limit,
           const QString& hint = {}) {
    // A text limit arrives as an int but is stored as a double, because Field has one limit member
    // that number fields use for their maximum as well.
    return {.column = QString::fromLatin1(column),
            .control = QString::fromLatin1(control),
            .caption = caption,
            .kind = K::Text,
            .limit = double(limit),
            .hint = hint};
}

// Only the maximum and the decimal places are set here. A field that needs a lower bound gets it
// afterwards through with(), as EW does with its minimum of 2.
Field number(const char* column, const char* control, const QString& caption, double limit,
             int decimals = 0) {
    return {.column = QString::fromLatin1(column),
            .control = QString::fromLatin1(control),
            .caption = caption,
            .kind = K::Number,
            .limit = limit,
            .decimals = decimals};
}

// A compartment volume: three places shown, written rounded to four.
Field compartment(int k) {
    // The column takes k through arg, but the control name must keep its %1 free for the chamber
    // number, so k is appended there instead. For k = 2 the column is Groesse_VK2 and the control
    // aseVK%1Kammer2, which becomes aseVK7Kammer2 in chamber 7.
    return {.column = QStringLiteral("Groesse_VK%1").arg(k),
            .control = QStringLiteral("aseVK%1Kammer") + QString::number(k),
            .caption = s("Größe Kammer %1 [m³]").arg(k),
            .kind = K::Number,
            .limit = 99.9,
            .decimals = 3,
            .writtenPlaces = 4,
            .increment = 0.1};
}

// The order of the entries matters twice: the constructor adds form rows in this order, and fill()
// sets the controls in it. An entry may name its own page, as KundenIDVK does: it stands among the
// general data but appears on the location page.
std::vector<Field> buildChamberFields() {
    ui::Fields<> fields;
    fields.on(kTable, kGeneral)
        .add({.column = "AnlVKID", .control = "aedAnlagenVK%1ID", .caption = "AnlagenVKID", .kind = K::Key})
        .add({.column = "KundenIDVK",
              .control = "aedVK%1WrtAnlVkBetreiberID",
              .caption = "WrtAnlVkBetreiberID",
              .kind = K::Key,
              .page = kLocation})
        .flag("IstAktiv", "chkVK%1IstAktiv", s("Vorklärung ist aktiv"))
        .add(number("EW", "aseVK%1EW", s("Ausgelegt für (EW)"), 99))
        .with([](Field& field) { field.minimum = 2; })
        .flag("Haeuslich", "chkVK%1Haeuslich", s("Häuslich"))
        .list("HaeuslichTyp", "cmbVK%1Haeuslich", s("Häuslich"),
              {s("Einfamilienhaus"), s("Doppelhaus"), s("Mehrfamilienhaus"), s("Ferienhaus"),
               s("mehrere Häuser")})
        .flag("Gewerblich", "chkVK%1Gewerblich", s("Gewerblich"))
        .list("GewerblichTyp", "cmbVK%1Gewerblich", s("Gewerblich"),
              {s("Gaststätte ohne Küche"), s("Gaststätte mit Küche"), s("Sonstiges Gewerbe")})
        .add(number("Plaetze", "aseVK%1Plaetze", s("Plätze"), 99))
        .add(number("Mitarbeiter", "aseVK%1Mitarbeiter", s("Mitarbeiter"), 99))
        .list("Wasserversorgung", "cmbVK%1Versorgung", s("Wasserversorgung"),
              {s("Öffentliche Versorgung"), s("Eigenversorgung"), s("Beides")})
        .add(number("AbstandKKA", "aseVK%1AbstandKKA", s("Abstand KKA/Brunnen [m]"), 100, 2))
        .add(number("AbstandEinleitung", "aseVK%1AbstandEinleitung", s("Abstand Einleitung/Brunnen [m]"), 100,
                    2))
        .add({.column = "DefGemeindenID",
              .control = "ccbVK%1Gemeinde",
              .caption = s("Gemeinde"),
              .kind = K::IdList,
              .hint = s("Gemeinde der Vorklärung auswählen"),
              .listColumns = {140, 80, 0, 100},
              .idColumn = 2})
        .add(text("KennNrGemeinde", "edtVK%1KennNrGemeinde", s("Kenn-Nr. Gemeinde"), 50,
                  s("Nur, wenn die Gemeinde dem Grundstück ein eigenes Aktenzeichen vergeben hat")))
        .add({.column = "DefVerbaendeID",
              .control = "ccbVK%1Verband",
              .caption = s("Abwasserverband"),
              .kind = K::IdList,
              .hint = s("Abwasserverband der Vorklärung auswählen"),
              .listColumns = {140, 100, 0},
              .idColumn = 2})
        .add(text("Bezeichnung", "edtVK%1Bezeichnung", s("Bezeichnung"), 50,
                  s("Eingabe ist frei wählbar, z.B. Grube, Name des Hauses oder VK1, VK2...")))
        .text("Hersteller", "edtVK%1Hersteller", s("Hersteller"))
        .list("Art", "cmbVK%1Art", s("Art"),
              {s("Mehrkammerabsetzgrube"), s("Mehrkammerausfaulgrube"), s("Sonstige")})
        .list("DefAnlVKAusfuehrungenID", "cmbVK%1Ausfuehrung", s("Ausführung"),
              {s("-- keine --"), s("Beton, rund"), s("Beton, eckig"), s("Kunststoff, rund"),
               s("Kunststoff, eckig"), s("Mauerwerk"), s("Mauerwerk, verputzt")})
        .list("DefAnlVKUeberlaeufeID", "cmbVK%1Ueberlaeufe", s("Überläufe"),
              {s("-- keine--"), s("T-Rohre"), s("Schlitze"), s("Durchtrittsöffnungen")})
        .add(number("Anordnung_unter_Wasserspiegel", "aseVK%1Anordnung",
                    s("Anordnung unter Wasserspiegel [cm]"), 100))
        .list("Abscheider", "cmbVK%1Abscheider", s("Abscheider"),
              {s("-- keiner --"), s("Fettabscheider"), s("Stärkeabscheider"),
               s("Leichtflüssigkeitsabscheider")})
        .add(number("Nenngroesse", "aseVK%1Nenngroesse", s("Nenngröße (NG)"), 100))
        // The sum of the compartments, computed by the window; written rounded to four places, empty as 0.
        .add({.column = "Groesse_VK",
              .control = "edtVK%1Gesamtgroesse",
              .caption = s("Gesamtgröße [m³]"),
              .kind = K::Computed,
              .decimals = 3,
              .writtenPlaces = 4});
    // The four controls made here must match kCompartments by name, since the constructor and
    // compartmentTexts() look them up through that list. Changing the number of compartments means
    // changing both places.
    for (int k = 1; k <= 4; ++k)
        fields.add(compartment(k));
    // KundeIdentisch comes first on this page because the constructor puts the operator list
    // directly beneath it, ahead of the address fields.
    fields.on(kTable, kLocation)
        .add({.column = "KundeIdentisch",
              .control = "chkVK%1KundeIdentisch",
              .caption = s("Betreiber ist identisch mit dem der biologischen Anlage"),
              .kind = K::LoadedFlag})
        .text("Strasse", "edtVK%1Strasse", s("Strasse"))
        .add(text("HausNr", "edtVK%1HausNr", s("Hausnummer"), 10))
        .text("Laenderkennung", "edtVK%1Laenderkennung", s("Länderkennung"))
        .add(text("PLZ", "edtVK%1PLZ", s("PLZ"), 11))
        .text("Ort", "edtVK%1Standort", s("Standort"))
        .text("Ortsteil", "edtVK%1Ortsteil", s("Ortsteil"))
        .add(text("Ansprechpartner", "edtVK%1Ansprechpartner", s("Ansprechpartner(in) vor Ort"), 80))
        .add(text("TelefonNr", "edtVK%1TelefonNr", s("Telefon-Nr."), 30))
        .mask("Rechtswert", "meeVK%1Rechtswert", s("Rechtswert"), kCoordinateMask)
        .mask("Hochwert", "meeVK%1Hochwert", s("Hochwert"), kCoordinateMask)
        .text("Gemarkung", "edtVK%1Gemarkung", s("Gemarkung"))
        .text("Flur", "edtVK%1Flur", s("Flur"))
        .text("Flurstueck", "edtVK%1Flurstueck", s("Flurstück"))
        .mask("Breitengrad", "meeVK%1Breitengrad", s("Breitengrad (N)"), kDegreeMask)
        .mask("Laengengrad", "meeVK%1Laengengrad", s("Längengrad (E)"), kDegreeMask)
        .memo("Anmerkungen", "memVK%1Anmerkungen");
    // These rows end up above the removal grid, which buildRemovalPage() appends to the same page.
    fields.on(kTable, kRemovals)
        .flag("Eigenentsorger", "chkVK%1FEigenentsorger", s("Eigenentsorger"))
        .list("Schlauchlaenge", "cmbVK%1FSchlauchl", s("Schlauchlänge"),
              {s("weniger als 20 m"), s("20 m bis 50 m"), s("50 m bis 80 m"), s("über 80 m")})
        .list("Abfuhrzyklus", "cmbVK%1FAbfuhrz", s("Abfuhrzyklus"),
              {s("jährlich"), s("alle 2 Jahre"), s("nach Bedarf")});
    return fields.take();
}

// The chamber's columns in the order in which the pages load and write them.
const std::vector<Field>& chamberFields() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every page.
    static const std::vector<Field> fields = buildChamberFields();
    return fields;
}

// The columns shown in the group "Abwasserherkunft": where the chamber's wastewater comes from.
const QStringList kSourceColumns = {QStringLiteral("Haeuslich"),  QStringLiteral("HaeuslichTyp"),
                                    QStringLiteral("Gewerblich"), QStringLiteral("GewerblichTyp"),
                                    QStringLiteral("Plaetze"),    QStringLiteral("Mitarbeiter")};

// Element k names compartment k + 1. The %1 is still open and is filled with the chamber number by
// control().
const std::array<const char*, 4> kCompartments = {"aseVK%1Kammer1", "aseVK%1Kammer2", "aseVK%1Kammer3",
                                                  "aseVK%1Kammer4"};

// The sub-page of a field: 0 general data, 1 location, 2 removals.
std::size_t subPage(const Field& field) {
    // Takes the text after the first dot: "VK%1.2" gives "2" and so index 2. The result indexes
    // the three forms in the constructor without a check, so a page name may only end in 0, 1 or
    // 2.
    return static_cast<std::size_t>(field.page.section(QLatin1Char('.'), 1).toInt());
}

// Finds the form at the top of a sub-page or creates it. An existing form is reused only if it is
// the first item of the page's vertical box layout.
QFormLayout* formOf(QWidget* page) {
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());
    if (box && box->count() > 0)
        if (auto* form = qobject_cast<QFormLayout*>(box->itemAt(0)->layout()))
            return form;
    // A new form goes in at position 0, so whatever the box already holds stays below it. A page
    // without a vertical box gets the form as its own layout.
    auto* form = new QFormLayout;
    if (box)
        box->insertLayout(0, form);
    else
        page->setLayout(form);
    return form;
}

} // namespace

// Works in a fixed order: forms, bound controls with their labels, pointers to often used
// controls, starting states, connections, removal page. The third page must bring a QVBoxLayout,
// because buildRemovalPage() adds the grid to it.
ChamberPage::ChamberPage(int number, const std::array<QWidget*, 3>& pages, QObject* parent)
    : QObject(parent)
    , m_number(number) {
    std::array<QFormLayout*, 3> forms{};
    for (std::size_t p = 0; p < pages.size(); ++p)
        forms[p] = formOf(pages[p]);

    // Created without a parent; addRow hands it to the page. It stays hidden until
    // setDrainlessLabelVisible() shows it.
    m_drainless = new QLabel(QStringLiteral("Abflusslose Sammelgrube"));
    m_drainless->setObjectName(name("lblVK%1ASG"));
    m_drainless->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    m_drainless->hide();
    forms[0]->addRow(m_drainless);

    // The group box is created when the first source column turns up, so it takes that field's
    // place in the form. The remaining source columns then go into the same inner form.
    QFormLayout* sources = nullptr;
    for (const ui::Field& field : chamberFields()) {
        QWidget* widget = m_binder.bind(field, m_number);
        QFormLayout* form = forms[subPage(field)];
        if (kSourceColumns.contains(field.column)) {
            if (!sources) {
                auto* group = new QGroupBox(QStringLiteral("Abwasserherkunft"));
                group->setObjectName(name("grbVK%1Abwasserherkunft"));
                sources = new QFormLayout(group);
                form->addRow(group);
            }
            form = sources;
        }
        // Controls that carry their own caption, and the key fields, fill a whole row and get no
        // label.
        if (ui::FieldBinder::showsOwnCaption(field.kind) || field.kind == ui::FieldKind::Key) {
            form->addRow(widget);
        } else {
            auto* label = new QLabel(field.caption);
            // Swaps the three-letter prefix of the control name, so cmbVK3Art gets the label
            // lblVK3Art. The name is copied first because replace() changes the string it is
            // called on. A control with a caption label therefore needs a prefix of exactly three
            // letters.
            label->setObjectName(QString(widget->objectName()).replace(0, 3, QStringLiteral("lbl")));
            form->addRow(label, widget);
            // label() finds captions through this hash. Fields that took a whole row have no
            // entry, so label() returns null for them.
            m_labels.insert(label->objectName(), label);
        }
        if (field.kind == ui::FieldKind::Memo)
            form->addRow(new QLabel(QStringLiteral("Die Anmerkungen werden nicht exportiert.")));
        // KundeIdentisch is the only LoadedFlag in the table, so this block runs once per page and
        // m_operators is set once.
        if (field.kind == ui::FieldKind::LoadedFlag) {
            // The operator of the chamber, display only.
            m_operators = new ui::ColumnComboBox;
            // The list is not bound to a field, so fill(), clear() and values() pass it by. Its
            // entries come from outside through operators().
            m_operators->setObjectName(name("ccbVK%1Kunde"));
            m_operators->setToolTip(QStringLiteral("Betreiber auswählen"));
            m_operators->setEnabled(false);
            m_operatorLabel = new QLabel(QStringLiteral("Betreiber"));
            m_operatorLabel->setObjectName(name("lblVK%1Kunde"));
            form->addRow(m_operatorLabel, m_operators);
        }
    }
    // The total is a separate control that is not connected here, so a listener may call
    // setTotalText() in response without setting off the signal again.
    for (const char* compartment : kCompartments)
        connect(static_cast<ui::SpinEdit*>(control(compartment)), &ui::SpinEdit::textChanged, this,
                [this](const QString&) { Q_EMIT compartmentsChanged(); });
    // The casts are unchecked: each name must exist in the field table, and its kind must produce
    // the widget class named here. Renaming a control in the table means renaming it here too.
    m_key = static_cast<QLineEdit*>(control("aedAnlagenVK%1ID"));
    m_operatorId = static_cast<QLineEdit*>(control("aedVK%1WrtAnlVkBetreiberID"));
    m_active = static_cast<QCheckBox*>(control("chkVK%1IstAktiv"));
    m_municipalities = static_cast<ui::ColumnComboBox*>(control("ccbVK%1Gemeinde"));
    m_associations = static_cast<ui::ColumnComboBox*>(control("ccbVK%1Verband"));
    // The closed boxes show the chosen entry as the drop-down does: name, type
    // and municipality key, or name and association number.
    m_municipalities->setEditColumn(ui::ColumnComboBox::AllColumns);
    m_associations->setEditColumn(ui::ColumnComboBox::AllColumns);
    m_notes = static_cast<ui::NotesMemo*>(control("memVK%1Anmerkungen"));
    // Both ids are shown only when KLARION4_DEBUG is "1". Hidden, they still hold their text, and
    // key() and values() rely on it.
    const bool debug = qEnvironmentVariable("KLARION4_DEBUG") == QLatin1String("1");
    m_key->setVisible(debug);
    m_operatorId->setVisible(debug);
    // Chamber 1 is always active and its box cannot be unticked by the user. It is ticked before
    // the connection below exists, so building the page does not emit activeClicked.
    if (m_number == 1) {
        m_active->setChecked(true);
        m_active->setEnabled(false);
    }

    // toggled also fires when the program changes a box, so the dependent controls follow a loaded
    // row as well as a click.
    for (const char* box : {"chkVK%1Haeuslich", "chkVK%1Gewerblich"})
        connect(static_cast<QCheckBox*>(control(box)), &QCheckBox::toggled, this,
                [this] { applySourceRule(); });
    // Despite its name, the signal also goes out when fill() or clear() changes the box. A
    // receiver that wants only the user's clicks must check whether a load is running.
    connect(m_active, &QCheckBox::toggled, this, [this] { Q_EMIT activeClicked(); });
    for (const char* box : {"chkVK%1KundeIdentisch", "chkVK%1FEigenentsorger"})
        connect(static_cast<QCheckBox*>(control(box)), &QCheckBox::toggled, this,
                [this] { Q_EMIT operatorRuleChanged(); });
    // Runs after the fields are placed, so the grid and its buttons land below the form.
    buildRemovalPage(pages[2]);
    // A box that was never toggled has sent no signal, so the starting state is applied once by
    // hand.
    applySourceRule();
}

QString ChamberPage::name(const char* pattern) const {
    return QString::fromLatin1(pattern).arg(m_number);
}

// Takes the name with %1 still open, so callers use the same pattern in every chamber:
// "cmbVK%1Art" finds cmbVK5Art on page 5.
QWidget* ChamberPage::control(const char* pattern) const {
    return m_binder.control(name(pattern));
}

// Expects the control's pattern, not the label's, and changes the prefix just as the constructor
// did when it stored the label.
QLabel* ChamberPage::label(const char* controlPattern) const {
    return m_labels.value(name(controlPattern).replace(0, 3, QStringLiteral("lbl")));
}

// Only creates and places the widgets. The buttons are connected by the owner of the pages, which
// reaches them through the getters.
void ChamberPage::buildRemovalPage(QWidget* page) {
    m_grid = new RemovalGrid;
    m_grid->setObjectName(name("asgVK%1Faekal"));
    m_newRemoval = new QPushButton(QStringLiteral("Neue Abfuhr"));
    m_newRemoval->setObjectName(name("agbVK%1FNeu"));
    m_newRemoval->setToolTip(QStringLiteral("Neue Fäkalschlammabfuhr erstellen"));
    m_deleteRemoval = new QPushButton(QStringLiteral("Abfuhr löschen"));
    m_deleteRemoval->setObjectName(name("agbVK%1FLoeschen"));
    m_deleteRemoval->setToolTip(QStringLiteral("ausgewählte Abfuhr löschen"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_newRemoval);
    buttons->addWidget(m_deleteRemoval);
    buttons->addStretch(1);
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());
    // The stretch of 1 gives the grid the spare height, while the buttons keep theirs.
    box->addWidget(m_grid, 1);
    box->addLayout(buttons);
}

QComboBox* ChamberPage::separators() const {
    return static_cast<QComboBox*>(control("cmbVK%1Abscheider"));
}

QString ChamberPage::key() const {
    return m_key->text();
}

// Goes through all bound fields first and then restores the few states that differ from an empty
// control.
void ChamberPage::clear() {
    for (const ui::BoundField& bound : m_binder.fields())
        ui::FieldBinder::clear(bound);
    // The general clearing covers the active box too, so chamber 1 is ticked again here to keep it
    // always active.
    if (m_number == 1)
        m_active->setChecked(true);
    // Goes back to the first entry, or to -1 when the list is empty: with 3 entries the index is
    // 0, with none it is -1.
    m_municipalities->setCurrentIndex(m_municipalities->count() > 0 ? 0 : -1);
    m_associations->setCurrentIndex(m_associations->count() > 0 ? 0 : -1);
    m_grid->reset();
}

// Sets the controls of the field table only. The separator and operator rules are not applied
// here, so the caller has to run them after loading.
void ChamberPage::fill(const RowValues& row) {
    // No chamber field is a date, so every value can be shown.
    for (const ui::BoundField& bound : m_binder.fields())
        (void)ui::FieldBinder::fill(bound, row.value(bound.field->column));
    // toggled fires only when a box really changes. If the new row has the same ticks as the one
    // before, no signal comes, so the rule is applied explicitly.
    applySourceRule();
}

RowValues ChamberPage::values() const {
    RowValues row;
    // Keys and loaded flags give nothing; an id list without a choice leaves the stored id.
    for (const ui::BoundField& bound : m_binder.fields())
        if (const auto value = ui::FieldBinder::value(bound))
            row.insert(bound.field->column, *value);
    // The loop leaves the key out, so it is added here. An empty key text would become 0, so
    // callers should check key() before they save.
    row.insert(QStringLiteral("AnlVKID"), m_key->text().toInt());
    return row;
}

// Returns the entries as text in compartment order, element 0 being compartment 1. Nothing is
// parsed or summed here.
std::array<QString, 4> ChamberPage::compartmentTexts() const {
    std::array<QString, 4> texts;
    for (std::size_t k = 0; k < kCompartments.size(); ++k)
        texts[k] = static_cast<ui::SpinEdit*>(control(kCompartments[k]))->valueText();
    return texts;
}

QString ChamberPage::totalText() const {
    return static_cast<QLineEdit*>(control("edtVK%1Gesamtgroesse"))->text();
}

void ChamberPage::setTotalText(const QString& text) {
    static_cast<QLineEdit*>(control("edtVK%1Gesamtgroesse"))->setText(text);
}

// The household box governs one list. The commercial box governs its list, the seats and the
// staff, together with their captions. Values in disabled controls are kept.
void ChamberPage::applySourceRule() {
    const bool household = static_cast<QCheckBox*>(control("chkVK%1Haeuslich"))->isChecked();
    control("cmbVK%1Haeuslich")->setEnabled(household);
    const bool commercial = static_cast<QCheckBox*>(control("chkVK%1Gewerblich"))->isChecked();
    for (const char* pattern : {"cmbVK%1Gewerblich", "aseVK%1Plaetze", "aseVK%1Mitarbeiter"}) {
        control(pattern)->setEnabled(commercial);
        label(pattern)->setEnabled(commercial);
    }
}

void ChamberPage::applySeparatorRule() {
    // Index 0 is the entry "-- keiner --". Choosing index 1, the grease separator, enables the
    // nominal size.
    const bool separator = static_cast<QComboBox*>(control("cmbVK%1Abscheider"))->currentIndex() != 0;
    QWidget* size = control("aseVK%1Nenngroesse");
    size->setEnabled(separator);
    // Only the background role of the widget's palette changes. The colours come from the
    // application's default palette, so the field regains its usual background when a separator is
    // chosen again.
    QPalette colours = size->palette();
    colours.setColor(QPalette::Base,
                     separator ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    size->setPalette(colours);
    label("aseVK%1Nenngroesse")->setEnabled(separator);
}

// Overwrites the hidden id only while the box is ticked. Otherwise the id stays as it is, and just
// the list and its label come back into view.
void ChamberPage::applyOperatorRule(const QString& plantCustomerId) {
    const bool identical = static_cast<QCheckBox*>(control("chkVK%1KundeIdentisch"))->isChecked();
    m_operatorLabel->setVisible(!identical);
    m_operators->setVisible(!identical);
    if (identical)
        m_operatorId->setText(plantCustomerId);
}

void ChamberPage::setDrainlessLabelVisible(bool visible) {
    m_drainless->setVisible(visible);
}

} // namespace k4::plants
