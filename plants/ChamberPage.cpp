#include "ChamberPage.h"

#include "DerivedValues.h"
#include "RemovalGrid.h"

#include "core/uMisc.h"

#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace k4;
using k4::store::RowValues;

enum class ChamberKind {
    Key,          // hidden read-only id field, loaded, not written by the page
    Flag,         // check box 0/1
    LoadedFlag,   // disabled check box, loaded only
    List,         // fixed list, 0-based position, -1 none
    Whole,        // whole-number spin field, written as typed; empty = NULL
    Decimal,      // decimal spin field ("%.2f"); empty = NULL
    Compartment,  // compartment volume ("%.3f"); rounded to four places; empty = NULL
    Total,        // read-only chamber total ("%.3f"); rounded to four places, empty = 0
    Text,         // one-line text; limit = input limit
    Mask,         // masked text, stored as shown; entries[0] is the mask
    Memo,         // remarks
    Municipality, // list of tbldef_gemeinden, id column
    Association,  // list of tbldef_verbaende, id column
};

struct ChamberField {
    const char* column;
    const char* control; // "%1" stands for the chamber number
    QString caption;
    ChamberKind kind;
    int page; // 0 general data, 1 location, 2 removals
    double limit = 0;
    QStringList entries = {};
    double minimum = 0;
    QString hint = {};
};

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QString kCoordinateMask = QStringLiteral("9999999;1;0");
const QString kDegreeMask = QString::fromUtf8("99°  99´  99,9´´;1;0");

// The chamber's columns in the order in which the pages load and write them.
const std::vector<ChamberField>& chamberFields() {
    using K = ChamberKind;
    static const std::vector<ChamberField> fields = {
        {"AnlVKID", "aedAnlagenVK%1ID", s("AnlagenVKID"), K::Key, 0},
        {"KundenIDVK", "aedVK%1WrtAnlVkBetreiberID", s("WrtAnlVkBetreiberID"), K::Key, 1},
        {"IstAktiv", "chkVK%1IstAktiv", s("Vorklärung ist aktiv"), K::Flag, 0},
        {"EW", "aseVK%1EW", s("Ausgelegt für (EW)"), K::Whole, 0, 99, {}, 2},
        {"Haeuslich", "chkVK%1Haeuslich", s("Häuslich"), K::Flag, 0},
        {"HaeuslichTyp",
         "cmbVK%1Haeuslich",
         s("Häuslich"),
         K::List,
         0,
         0,
         {s("Einfamilienhaus"), s("Doppelhaus"), s("Mehrfamilienhaus"), s("Ferienhaus"),
          s("mehrere Häuser")}},
        {"Gewerblich", "chkVK%1Gewerblich", s("Gewerblich"), K::Flag, 0},
        {"GewerblichTyp",
         "cmbVK%1Gewerblich",
         s("Gewerblich"),
         K::List,
         0,
         0,
         {s("Gaststätte ohne Küche"), s("Gaststätte mit Küche"), s("Sonstiges Gewerbe")}},
        {"Plaetze", "aseVK%1Plaetze", s("Plätze"), K::Whole, 0, 99},
        {"Mitarbeiter", "aseVK%1Mitarbeiter", s("Mitarbeiter"), K::Whole, 0, 99},
        {"Wasserversorgung",
         "cmbVK%1Versorgung",
         s("Wasserversorgung"),
         K::List,
         0,
         0,
         {s("Öffentliche Versorgung"), s("Eigenversorgung"), s("Beides")}},
        {"AbstandKKA", "aseVK%1AbstandKKA", s("Abstand KKA/Brunnen [m]"), K::Decimal, 0, 100},
        {"AbstandEinleitung", "aseVK%1AbstandEinleitung", s("Abstand Einleitung/Brunnen [m]"), K::Decimal, 0,
         100},
        {"DefGemeindenID",
         "ccbVK%1Gemeinde",
         s("Gemeinde"),
         K::Municipality,
         0,
         0,
         {},
         0,
         s("Gemeinde der Vorklärung auswählen")},
        {"KennNrGemeinde",
         "edtVK%1KennNrGemeinde",
         s("Kenn-Nr. Gemeinde"),
         K::Text,
         0,
         50,
         {},
         0,
         s("Nur, wenn die Gemeinde dem Grundstück ein eigenes Aktenzeichen vergeben hat")},
        {"DefVerbaendeID",
         "ccbVK%1Verband",
         s("Abwasserverband"),
         K::Association,
         0,
         0,
         {},
         0,
         s("Abwasserverband der Vorklärung auswählen")},
        {"Bezeichnung",
         "edtVK%1Bezeichnung",
         s("Bezeichnung"),
         K::Text,
         0,
         50,
         {},
         0,
         s("Eingabe ist frei wählbar, z.B. Grube, Name des Hauses oder VK1, VK2...")},
        {"Hersteller", "edtVK%1Hersteller", s("Hersteller"), K::Text, 0, 50},
        {"Art",
         "cmbVK%1Art",
         s("Art"),
         K::List,
         0,
         0,
         {s("Mehrkammerabsetzgrube"), s("Mehrkammerausfaulgrube"), s("Sonstige")}},
        {"DefAnlVKAusfuehrungenID",
         "cmbVK%1Ausfuehrung",
         s("Ausführung"),
         K::List,
         0,
         0,
         {s("-- keine --"), s("Beton, rund"), s("Beton, eckig"), s("Kunststoff, rund"),
          s("Kunststoff, eckig"), s("Mauerwerk"), s("Mauerwerk, verputzt")}},
        {"DefAnlVKUeberlaeufeID",
         "cmbVK%1Ueberlaeufe",
         s("Überläufe"),
         K::List,
         0,
         0,
         {s("-- keine--"), s("T-Rohre"), s("Schlitze"), s("Durchtrittsöffnungen")}},
        {"Anordnung_unter_Wasserspiegel", "aseVK%1Anordnung", s("Anordnung unter Wasserspiegel [cm]"),
         K::Whole, 0, 100},
        {"Abscheider",
         "cmbVK%1Abscheider",
         s("Abscheider"),
         K::List,
         0,
         0,
         {s("-- keiner --"), s("Fettabscheider"), s("Stärkeabscheider"), s("Leichtflüssigkeitsabscheider")}},
        {"Nenngroesse", "aseVK%1Nenngroesse", s("Nenngröße (NG)"), K::Whole, 0, 100},
        {"Groesse_VK", "edtVK%1Gesamtgroesse", s("Gesamtgröße [m³]"), K::Total, 0},
        {"Groesse_VK1", "aseVK%1Kammer1", s("Größe Kammer 1 [m³]"), K::Compartment, 0, 99.9},
        {"Groesse_VK2", "aseVK%1Kammer2", s("Größe Kammer 2 [m³]"), K::Compartment, 0, 99.9},
        {"Groesse_VK3", "aseVK%1Kammer3", s("Größe Kammer 3 [m³]"), K::Compartment, 0, 99.9},
        {"Groesse_VK4", "aseVK%1Kammer4", s("Größe Kammer 4 [m³]"), K::Compartment, 0, 99.9},
        {"KundeIdentisch", "chkVK%1KundeIdentisch",
         s("Betreiber ist identisch mit dem der biologischen Anlage"), K::LoadedFlag, 1},
        {"Strasse", "edtVK%1Strasse", s("Strasse"), K::Text, 1, 50},
        {"HausNr", "edtVK%1HausNr", s("Hausnummer"), K::Text, 1, 10},
        {"Laenderkennung", "edtVK%1Laenderkennung", s("Länderkennung"), K::Text, 1, 50},
        {"PLZ", "edtVK%1PLZ", s("PLZ"), K::Text, 1, 11},
        {"Ort", "edtVK%1Standort", s("Standort"), K::Text, 1, 50},
        {"Ortsteil", "edtVK%1Ortsteil", s("Ortsteil"), K::Text, 1, 50},
        {"Ansprechpartner", "edtVK%1Ansprechpartner", s("Ansprechpartner(in) vor Ort"), K::Text, 1, 80},
        {"TelefonNr", "edtVK%1TelefonNr", s("Telefon-Nr."), K::Text, 1, 30},
        {"Rechtswert", "meeVK%1Rechtswert", s("Rechtswert"), K::Mask, 1, 0, {kCoordinateMask}},
        {"Hochwert", "meeVK%1Hochwert", s("Hochwert"), K::Mask, 1, 0, {kCoordinateMask}},
        {"Gemarkung", "edtVK%1Gemarkung", s("Gemarkung"), K::Text, 1, 50},
        {"Flur", "edtVK%1Flur", s("Flur"), K::Text, 1, 50},
        {"Flurstueck", "edtVK%1Flurstueck", s("Flurstück"), K::Text, 1, 50},
        {"Breitengrad", "meeVK%1Breitengrad", s("Breitengrad (N)"), K::Mask, 1, 0, {kDegreeMask}},
        {"Laengengrad", "meeVK%1Laengengrad", s("Längengrad (E)"), K::Mask, 1, 0, {kDegreeMask}},
        {"Anmerkungen", "memVK%1Anmerkungen", s("Anmerkungen"), K::Memo, 1},
        {"Eigenentsorger", "chkVK%1FEigenentsorger", s("Eigenentsorger"), K::Flag, 2},
        {"Schlauchlaenge",
         "cmbVK%1FSchlauchl",
         s("Schlauchlänge"),
         K::List,
         2,
         0,
         {s("weniger als 20 m"), s("20 m bis 50 m"), s("50 m bis 80 m"), s("über 80 m")}},
        {"Abfuhrzyklus",
         "cmbVK%1FAbfuhrz",
         s("Abfuhrzyklus"),
         K::List,
         2,
         0,
         {s("jährlich"), s("alle 2 Jahre"), s("nach Bedarf")}},
    };
    return fields;
}

QFormLayout* formOf(QWidget* page) {
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());
    if (box && box->count() > 0)
        if (auto* form = qobject_cast<QFormLayout*>(box->itemAt(0)->layout()))
            return form;
    auto* form = new QFormLayout;
    if (box)
        box->insertLayout(0, form);
    else
        page->setLayout(form);
    return form;
}

// A decimal with a point for the database; NULL for empty text.
QVariant decimalOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(CommaToPoint(text));
}

QString fourPlaces(double value) {
    return QString::number(RoundToFourPlaces(value), 'f', 4);
}

} // namespace

ChamberPage::ChamberPage(int number, const std::array<QWidget*, 3>& pages, QObject* parent)
    : QObject(parent)
    , m_number(number) {
    std::array<QFormLayout*, 3> forms{};
    for (std::size_t p = 0; p < pages.size(); ++p)
        forms[p] = formOf(pages[p]);

    m_drainless = new QLabel(QStringLiteral("Abflusslose Sammelgrube"));
    m_drainless->setObjectName(name("lblVK%1ASG"));
    m_drainless->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    m_drainless->hide();
    forms[0]->addRow(m_drainless);

    for (const ChamberField& field : chamberFields()) {
        QWidget* widget = createControl(field);
        widget->setObjectName(name(field.control));
        widget->setToolTip(field.hint);
        QFormLayout* form = forms[static_cast<std::size_t>(field.page)];
        if (field.kind == ChamberKind::Flag || field.kind == ChamberKind::LoadedFlag ||
            field.kind == ChamberKind::Key) {
            form->addRow(widget);
        } else {
            auto* label = new QLabel(field.caption);
            label->setObjectName(QString(widget->objectName()).replace(0, 3, QStringLiteral("lbl")));
            form->addRow(label, widget);
            m_labels.insert(label->objectName(), label);
        }
        m_bound.push_back({&field, widget});
        if (field.kind == ChamberKind::Compartment)
            connect(static_cast<ui::SpinEdit*>(widget), &ui::SpinEdit::textChanged, this,
                    [this](const QString&) { Q_EMIT compartmentsChanged(); });
        if (field.kind == ChamberKind::Memo)
            form->addRow(new QLabel(QStringLiteral("Die Anmerkungen werden nicht exportiert.")));
        if (field.kind == ChamberKind::LoadedFlag) {
            // The operator of the chamber, display only.
            m_operators = new ui::ColumnComboBox;
            m_operators->setObjectName(name("ccbVK%1Kunde"));
            m_operators->setToolTip(QStringLiteral("Betreiber auswählen"));
            m_operators->setEnabled(false);
            m_operatorLabel = new QLabel(QStringLiteral("Betreiber"));
            m_operatorLabel->setObjectName(name("lblVK%1Kunde"));
            form->addRow(m_operatorLabel, m_operators);
        }
    }
    m_key = static_cast<QLineEdit*>(control("aedAnlagenVK%1ID"));
    m_operatorId = static_cast<QLineEdit*>(control("aedVK%1WrtAnlVkBetreiberID"));
    m_active = static_cast<QCheckBox*>(control("chkVK%1IstAktiv"));
    m_municipalities = static_cast<ui::ColumnComboBox*>(control("ccbVK%1Gemeinde"));
    m_associations = static_cast<ui::ColumnComboBox*>(control("ccbVK%1Verband"));
    m_notes = static_cast<ui::NotesMemo*>(control("memVK%1Anmerkungen"));
    const bool debug = qEnvironmentVariable("KLARION4_DEBUG") == QLatin1String("1");
    m_key->setVisible(debug);
    m_operatorId->setVisible(debug);
    if (m_number == 1) {
        m_active->setChecked(true);
        m_active->setEnabled(false);
    }

    for (const char* box : {"chkVK%1Haeuslich", "chkVK%1Gewerblich"})
        connect(static_cast<QCheckBox*>(control(box)), &QCheckBox::toggled, this,
                [this] { applySourceRule(); });
    connect(m_active, &QCheckBox::toggled, this, [this] { Q_EMIT activeClicked(); });
    for (const char* box : {"chkVK%1KundeIdentisch", "chkVK%1FEigenentsorger"})
        connect(static_cast<QCheckBox*>(control(box)), &QCheckBox::toggled, this,
                [this] { Q_EMIT operatorRuleChanged(); });
    buildRemovalPage(pages[2]);
    applySourceRule();
}

QString ChamberPage::name(const char* pattern) const {
    return QString::fromLatin1(pattern).arg(m_number);
}

QWidget* ChamberPage::control(const char* pattern) const {
    const QString wanted = name(pattern);
    for (const Bound& bound : m_bound)
        if (bound.control->objectName() == wanted)
            return bound.control;
    return nullptr;
}

QLabel* ChamberPage::label(const char* controlPattern) const {
    return m_labels.value(name(controlPattern).replace(0, 3, QStringLiteral("lbl")));
}

QWidget* ChamberPage::createControl(const ChamberField& field) {
    switch (field.kind) {
    case ChamberKind::Key:
    case ChamberKind::Total: {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        return edit;
    }
    case ChamberKind::Flag:
        return new QCheckBox(field.caption);
    case ChamberKind::LoadedFlag: {
        auto* box = new QCheckBox(field.caption);
        box->setEnabled(false);
        return box;
    }
    case ChamberKind::List: {
        auto* list = new QComboBox;
        list->addItems(field.entries);
        return list;
    }
    case ChamberKind::Whole:
    case ChamberKind::Decimal:
    case ChamberKind::Compartment: {
        auto* spin = new ui::SpinEdit;
        spin->setDecimals(field.kind == ChamberKind::Whole ? 0 : field.kind == ChamberKind::Decimal ? 2 : 3);
        spin->setRange(field.minimum, field.limit);
        spin->setIncrement(field.kind == ChamberKind::Compartment ? 0.1 : 1);
        spin->setAllowEmpty(true);
        return spin;
    }
    case ChamberKind::Text: {
        auto* edit = new QLineEdit;
        edit->setMaxLength(static_cast<int>(field.limit));
        return edit;
    }
    case ChamberKind::Mask:
        return new ui::MaskEdit(field.entries.value(0));
    case ChamberKind::Memo:
        return new ui::NotesMemo;
    case ChamberKind::Municipality:
    case ChamberKind::Association: {
        auto* list = new ui::ColumnComboBox;
        if (field.kind == ChamberKind::Municipality) {
            list->setColumns({140, 80, 0, 100});
            list->setIdColumn(2);
        } else {
            list->setColumns({140, 100, 0});
            list->setIdColumn(2);
        }
        list->setEditColumn(0);
        return list;
    }
    }
    return nullptr;
}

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
    box->addWidget(m_grid, 1);
    box->addLayout(buttons);
}

QComboBox* ChamberPage::separators() const {
    return static_cast<QComboBox*>(control("cmbVK%1Abscheider"));
}

QString ChamberPage::key() const {
    return m_key->text();
}

void ChamberPage::clear() {
    for (const Bound& bound : m_bound)
        fillControl(bound,
                    bound.field->kind == ChamberKind::List ? QVariant(qint64(-1)) : QVariant(QString()));
    if (m_number == 1)
        m_active->setChecked(true);
    m_municipalities->setCurrentIndex(m_municipalities->count() > 0 ? 0 : -1);
    m_associations->setCurrentIndex(m_associations->count() > 0 ? 0 : -1);
    m_grid->reset();
}

void ChamberPage::fill(const RowValues& row) {
    for (const Bound& bound : m_bound) {
        const QString column = QString::fromLatin1(bound.field->column);
        fillControl(bound, row.value(column));
        if (column == QLatin1String("Mitarbeiter"))
            applySourceRule();
    }
}

void ChamberPage::fillControl(const Bound& bound, const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    switch (bound.field->kind) {
    case ChamberKind::Key:
        static_cast<QLineEdit*>(bound.control)->setText(text);
        break;
    case ChamberKind::Flag:
    case ChamberKind::LoadedFlag:
        static_cast<QCheckBox*>(bound.control)->setChecked(!value.isNull() && value.toLongLong() == 1);
        break;
    case ChamberKind::List: {
        auto* list = static_cast<QComboBox*>(bound.control);
        const int index = value.isNull() ? 0 : value.toInt();
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
        break;
    }
    case ChamberKind::Whole:
        static_cast<ui::SpinEdit*>(bound.control)->setValueText(text);
        break;
    case ChamberKind::Decimal:
        static_cast<ui::SpinEdit*>(bound.control)
            ->setValueText(FormatNumberText(QStringLiteral("%.2f"), text));
        break;
    case ChamberKind::Compartment:
        static_cast<ui::SpinEdit*>(bound.control)
            ->setValueText(FormatNumberText(QStringLiteral("%.3f"), text));
        break;
    case ChamberKind::Total:
        static_cast<QLineEdit*>(bound.control)->setText(FormatNumberText(QStringLiteral("%.3f"), text));
        break;
    case ChamberKind::Text:
        static_cast<QLineEdit*>(bound.control)->setText(text);
        break;
    case ChamberKind::Mask: {
        auto* edit = static_cast<ui::MaskEdit*>(bound.control);
        edit->setEditText(text);
        m_maskTexts.insert(edit, {text, edit->editText()});
        break;
    }
    case ChamberKind::Memo:
        static_cast<ui::NotesMemo*>(bound.control)->setText(text);
        break;
    case ChamberKind::Municipality:
    case ChamberKind::Association: {
        // An id that no entry has leaves the list without selection, and a save
        // keeps the stored id.
        static_cast<ui::ColumnComboBox*>(bound.control)->selectId(text);
        break;
    }
    }
}

QVariant ChamberPage::controlValue(const Bound& bound) const {
    switch (bound.field->kind) {
    case ChamberKind::Key:
    case ChamberKind::LoadedFlag:
        return {};
    case ChamberKind::Flag:
        return qint64(static_cast<QCheckBox*>(bound.control)->isChecked() ? 1 : 0);
    case ChamberKind::List:
        return qint64(static_cast<QComboBox*>(bound.control)->currentIndex());
    case ChamberKind::Whole:
    case ChamberKind::Decimal:
        return decimalOrNull(static_cast<ui::SpinEdit*>(bound.control)->valueText());
    case ChamberKind::Compartment: {
        const QString text = static_cast<ui::SpinEdit*>(bound.control)->valueText();
        return text.isEmpty() ? QVariant() : QVariant(fourPlaces(StrToFloatDef0(text)));
    }
    case ChamberKind::Total:
        return fourPlaces(StrToFloatDef0(static_cast<QLineEdit*>(bound.control)->text()));
    case ChamberKind::Text:
        return static_cast<QLineEdit*>(bound.control)->text();
    case ChamberKind::Mask: {
        // A stored text the mask cannot show in full is kept while the field is not edited.
        auto* edit = static_cast<ui::MaskEdit*>(bound.control);
        const auto loaded = m_maskTexts.constFind(edit);
        if (loaded != m_maskTexts.constEnd() && loaded->second == edit->editText())
            return loaded->first;
        return edit->editText();
    }
    case ChamberKind::Memo:
        return static_cast<ui::NotesMemo*>(bound.control)->text();
    case ChamberKind::Municipality:
    case ChamberKind::Association: {
        const QString id = static_cast<ui::ColumnComboBox*>(bound.control)->currentId();
        return id.isEmpty() ? QVariant() : QVariant(qint64(id.toInt()));
    }
    }
    return {};
}

RowValues ChamberPage::values() const {
    RowValues row;
    for (const Bound& bound : m_bound) {
        const ChamberKind kind = bound.field->kind;
        if (kind == ChamberKind::Key || kind == ChamberKind::LoadedFlag)
            continue;
        const QVariant value = controlValue(bound);
        if ((kind == ChamberKind::Municipality || kind == ChamberKind::Association) && value.isNull())
            continue; // an empty list leaves the stored id
        row.insert(QString::fromLatin1(bound.field->column), value);
    }
    row.insert(QStringLiteral("AnlVKID"), m_key->text().toInt());
    return row;
}

std::array<QString, 4> ChamberPage::compartmentTexts() const {
    static const std::array<const char*, 4> fields = {"aseVK%1Kammer1", "aseVK%1Kammer2", "aseVK%1Kammer3",
                                                      "aseVK%1Kammer4"};
    std::array<QString, 4> texts;
    for (std::size_t k = 0; k < fields.size(); ++k)
        texts[k] = static_cast<ui::SpinEdit*>(control(fields[k]))->valueText();
    return texts;
}

QString ChamberPage::totalText() const {
    return static_cast<QLineEdit*>(control("edtVK%1Gesamtgroesse"))->text();
}

void ChamberPage::setTotalText(const QString& text) {
    static_cast<QLineEdit*>(control("edtVK%1Gesamtgroesse"))->setText(text);
}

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
    const bool separator = static_cast<QComboBox*>(control("cmbVK%1Abscheider"))->currentIndex() != 0;
    QWidget* size = control("aseVK%1Nenngroesse");
    size->setEnabled(separator);
    QPalette colours = size->palette();
    colours.setColor(QPalette::Base,
                     separator ? QPalette().color(QPalette::Base) : QPalette().color(QPalette::Button));
    size->setPalette(colours);
    label("aseVK%1Nenngroesse")->setEnabled(separator);
}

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
