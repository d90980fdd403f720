/*
 * Runs the page of one chamber in a maintenance form: an inspection grid on the first sheet,
 * sludge measurement and removal request on the second. The constructor only adds an empty page;
 * build() creates the controls from one field table shared by the chambers, and connectRules()
 * then ties the boxes to each other and to the caller's handlers. load() fills a built page at
 * once and keeps the rows of an unbuilt one in m_kept until loadKept() replays them. Controls are
 * found by name through control(), columns through fieldOf(), both searching m_fields, which
 * build() fills. write() takes the contents back out under the row key that loading put into a
 * field.
 */
#include "ChamberTab.h"

#include "PageSupport.h"
#include "SludgeShares.h"

#include "store/MaintenanceWriteStore.h"

#include "core/uMisc.h"

#include "platform/text/Utf8.h"
#include "platform/ui/FieldTable.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace k4::maintenance {

namespace {

using text::s;

const QString kLaterDateHint =
    s("(Datum wird nicht in das Anlagenformular übertragen, sondern ist dort als Datum \"Abfuhr bestellt\" "
      "einzupflegen)");

// The colours of a field that takes input, and of one that is switched off.
const QColor kWindowColour(Qt::white);
const QColor kScrollBarColour(0xC8, 0xC8, 0xC8);

// Switches a field and its background together; a bare setEnabled would leave the colour set by an
// earlier call. setColor without a colour group applies to all groups, so the disabled state shows
// the grey as well.
void setFieldEnabled(QWidget* field, bool enabled) {
    field->setEnabled(enabled);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, enabled ? kWindowColour : kScrollBarColour);
    field->setPalette(palette);
}

} // namespace

namespace {

// The second page of a chamber in the order it is filled, so that the rules of
// its boxes run as they would for a user's clicks and a value filled later
// wins ("%1": the chamber part 1 to 4).
struct SecondPageColumn {
    bool plantChamber; // from "tblanl_vk", else from "tblwrt_vk"
    const char* column;
    // When true, the column name holds "%1" and stands for four columns, parts 1 to 4; otherwise
    // the name is used once as it is.
    bool perPart;
};
// Order matters because a ticked box changes other fields. Ticking "FaekalSchlAbfErf_Termin"
// presets 1/2000, so the stored quarter and year have to follow it; ticking
// "LetzteFaekalSchlAbfNV" empties the last removal's month and year, so these too come after their
// box. If a row has both "sofort" and "Termin" set, the later "Termin" unticks "sofort".
const SecondPageColumn kSecondPage[] = {
    {false, "SchlSpiegelMessgK%1_nE", true},
    {false, "SchlSpiegelMessgK%1_WT", true},
    {false, "SchlSpiegelMessgK%1_BodSchl", true},
    {false, "SchlSpiegelMessgK%1_SchwSchl", true},
    {false, "Schlammanteil%1", true},
    {false, "SchlammWasser", false},
    {true, "Groesse_VK%1", true},
    {false, "FaekalSchlAbfErf_sofort", false},
    {false, "FaekalSchlAbfErf_Termin", false},
    {false, "FaekalSchlAbfErf_TermQuartal", false},
    {false, "FaekalSchlAbfErf_TermJahr", false},
    {false, "FaekalSchlAbfErf_nE", false},
    {false, "FaekalSchlAbfErf_K%1", true},
    {false, "LetzteFaekalSchlAbfNV", false},
    {false, "LetzteFaekalSchlAbfMonat", false},
    {false, "LetzteFaekalSchlAbfJahr", false},
    {false, "Selbstentsorger", false},
    {false, "AnzahlAngschlEinw", false},
};

// Row 10 of a chamber grid, the separator, by the kind the plant chamber has.
struct SeparatorRow {
    qint64 kind;
    // Height 0 makes the row disappear for a chamber without a separator.
    int height;
    const char* caption;
};
const SeparatorRow kSeparatorRows[] = {
    {0, 0, "[<KEIN>]"},
    {1, 32, "Fettabscheider"},
    {2, 32, "Stärkeabscheider"},
    {3, 32, "Leichtflüssigkeitsabscheider"},
};
constexpr int kSeparatorRow = 10;

const QString kChamberTable = QStringLiteral("tblwrt_vk");
const QString kPlantChamberTable = QStringLiteral("tblanl_vk");

} // namespace

// One table serves every chamber: control names keep their "%1" for the chamber number, which is
// put in only when the fields are built or looked up. A renamed control must be renamed in the
// lookups below as well, because control() throws on an unknown name.
const std::vector<MaintenanceField>& ChamberTab::fieldTable() {
    using K = ui::FieldKind;
    using C = MaintenanceControl;
    using R = MaintenanceReset;
    // The local static is filled on the first call and then lives until the program ends, so the
    // returned reference stays valid.
    static const std::vector<MaintenanceField> fields = [] {
        const QString vk = QStringLiteral("tblwrt_vk");
        const QString plantVk = QStringLiteral("tblanl_vk");
        const QString zero = QStringLiteral("0");
        ui::Fields<MaintenanceField> f;
        // " Seite 1 ", below the checklist grid.
        f.on(vk, kFirstSheet)
            .add({.data = {.table = vk,
                           .column = s("WrtVKID"),
                           .control = s("aedVK%1ID"),
                           .caption = s("WartungenVKID"),
                           .kind = K::Key},
                  .debug = true})
            .add({.data = {.table = plantVk,
                           .column = s("AnlVKID"),
                           .control = s("aedAnlagenVK%1ID"),
                           .caption = s("AnlagenVKID"),
                           .kind = K::Key},
                  .debug = true});
        f.on(vk, kSecondSheet);
        // " Seite 2 ": the sludge-level measurement as a table, one line per
        // chamber part under the column headings, the units beside the fields.
        enum MeasurementColumn {
            // The gaps in the numbering are taken by the units: unit() places its label one column
            // to the right of its field, so columns 3, 5, 7 and 9 must stay free.
            kNotRequired = 1,
            kDepth = 2,
            kBottomSludge = 4,
            kFloatingSludge = 6,
            kShare = 8,
        };
        // This text ties the cells of one chamber part together as a line, so each field and unit
        // of the part has to pass exactly the same string.
        const auto measured = [](int part) { return s("Schlammspiegelmessung %1. Kammer").arg(part); };
        // The part number is appended instead of being set with arg(), since "%1" in a control
        // name is reserved for the chamber: part 3 gives "aseVK%1Wassertiefe3", which becomes
        // "aseVK2Wassertiefe3" in chamber 2.
        const auto partName = [](const char* pattern, int part) {
            return s(pattern) + QString::number(part);
        };
        // In column names "%1" is the chamber part, not the chamber: "SchlSpiegelMessgK%1_WT" with
        // part 3 gives "SchlSpiegelMessgK3_WT".
        const auto column = [](const char* pattern, int part) { return s(pattern).arg(part); };
        // A label names no table or column, so fieldOf() does not return it for a database column;
        // control() still finds it by its name.
        const auto label = [](const QString& control, const char* caption, const QString& line, int at) {
            return MaintenanceField{.data = {.control = control, .caption = s(caption)},
                                    .control = C::Label,
                                    .line = line,
                                    .column = at};
        };
        const std::pair<MeasurementColumn, const char*> headings[] = {
            {kNotRequired, "n.E.*"},         {kDepth, "Wassertiefe"},
            {kBottomSludge, "Bodenschlamm"}, {kFloatingSludge, "Schwimmschlamm"},
            {kShare, "Schlammanteil"},
        };
        // The name carries the column position, so the heading "Bodenschlamm" becomes
        // "lblVK%1Spalte4".
        for (const auto& [at, caption] : headings)
            f.add(label(s("lblVK%1Spalte") + QString::number(at), caption, s("#Spalten"), at));
        // Empty has to be allowed here: computeSludgeShares() empties these fields for a part
        // marked as not required, and an empty depth is not the same as a measured 0.
        const auto depth = [&](const char* control, const char* stored, const char* hint, int part, int at) {
            return MaintenanceField{.data = {.table = vk,
                                             .column = column(stored, part),
                                             .control = partName(control, part),
                                             .kind = K::Number,
                                             .limit = 500,
                                             .hint = s(hint)},
                                    .line = measured(part),
                                    .reset = R::Clear,
                                    .emptyAllowed = true,
                                    .column = at};
        };
        // Part and column both go into the name to keep it unique: the unit of part 2 beside
        // column 4 is "lblVK%1Einheit2_4" and stands in column 5.
        const auto unit = [&](const char* caption, int part, int at) {
            return label(s("lblVK%1Einheit") + QString::number(part) + QLatin1Char('_') + QString::number(at),
                         caption, measured(part), at + 1);
        };
        for (int part = 1; part <= 4; ++part) {
            f.add({.data = {.table = vk,
                            .column = column("SchlSpiegelMessgK%1_nE", part),
                            .control = partName("chkVK%1Schlammspiegelmess", part) + s("nE"),
                            .kind = K::Flag,
                            .hint = s("Nicht erforderlich")},
                   .line = measured(part),
                   .reset = R::Clear,
                   .column = kNotRequired});
            f.add(depth("aseVK%1Wassertiefe", "SchlSpiegelMessgK%1_WT", "Wassertiefe in cm", part, kDepth));
            f.add(unit("cm", part, kDepth));
            f.add(depth("aseVK%1Bodenschlamm", "SchlSpiegelMessgK%1_BodSchl", "Höhe des Bodenschlamms", part,
                        kBottomSludge));
            f.add(unit("cm", part, kBottomSludge));
            f.add(depth("aseVK%1Schwimmschlamm", "SchlSpiegelMessgK%1_SchwSchl", "Höhe des Schwimmschlamms",
                        part, kFloatingSludge));
            f.add(unit("cm", part, kFloatingSludge));
            // The name differs from the field for the whole chamber only by the part number at its
            // end: "edtVK1SchlammWasser2" against "edtVK1SchlammWasser". The lookup compares full
            // names, so the two do not get mixed up.
            f.add({.data = {.table = vk,
                            .column = column("Schlammanteil%1", part),
                            .control = partName("edtVK%1SchlammWasser", part),
                            .kind = K::Computed,
                            .decimals = 2,
                            .hint = s("Schlammanteil dieser Kammer")},
                   .line = measured(part),
                   .reset = R::Clear,
                   .column = kShare});
            f.add(unit("%", part, kShare));
        }
        const QString whole = s("Schlammanteil der gesamten Vorklärung:");
        // The column is "SchlammWasser", while the shares of the parts are stored in
        // "Schlammanteil1" to "Schlammanteil4".
        f.add({.data = {.table = vk,
                        .column = s("SchlammWasser"),
                        .control = s("edtVK%1SchlammWasser"),
                        .caption = whole,
                        .kind = K::Computed,
                        .decimals = 2,
                        .hint = s("Gesamter Schlammanteil dieser Vorklärung")},
               .line = whole,
               .reset = R::Clear,
               .column = kShare});
        f.add(label(s("lblVK%1EinheitGesamt"), "%", whole, kShare + 1));
        f.add({.data = {.control = s("lblVK%1Fussnote"),
                        .caption =
                            s("* : im Wartungszyklus nicht erforderlich, bzw. Anlagenteil nicht vorhanden")},
               .control = C::Label});
        // The faecal-sludge removal request.
        f.add({.data = {.control = s("lblVK%1FaekalErforderlich"),
                        .caption = s("Fäkalschlammabfuhr erforderlich")},
               .control = C::Label});
        f.add({.data = {.table = vk,
                        .column = s("FaekalSchlAbfErf_sofort"),
                        .control = s("chkVK%1FaekalSofort"),
                        .caption = s("sofort"),
                        .kind = K::Flag,
                        .hint =
                            s("Fäkalschlammabfuhr ist sofort erforderlich (Organisation der Abfuhr über das "
                              "Anlagenformular)")},
               .line = s("#sofort"),
               .reset = R::Clear});
        // setMarkers() shows this marker while "sofort" is ticked and no chamber part has been
        // chosen yet.
        f.add({.data = {.control = s("shpVK%1sofort")},
               .control = C::Marker,
               .line = s("#sofort"),
               .width = 57});
        f.add({.data = {.control = s("agbVK%1FKSNeu"),
                        .caption = s("Neue Abfuhr"),
                        .hint = s("Erstellt eine neue Fäkalschlammabfuhr im Anlagenformular")},
               .control = C::Button,
               .line = s("#sofort")});
        f.add(
            {.data = {.table = vk,
                      .column = s("FaekalSchlAbfErf_Termin"),
                      .control = s("chkVK%1FaekalTermin"),
                      .caption = s("Termin (Quartal / Jahr):"),
                      .kind = K::Flag,
                      .hint = s(
                          "Fäkalschlammabfuhr ist zu einem bestimmten Termin erforderlich (Organisation der "
                          "Abfuhr über das Anlagenformular)")},
             .line = s("#termin"),
             .reset = R::Clear});
        // The range 1 to 4 applies to an entered quarter; empty is allowed as well, because
        // setTargetDateEnabled() empties the field when no target date is wanted.
        f.add({.data = {.table = vk,
                        .column = s("FaekalSchlAbfErf_TermQuartal"),
                        .control = s("aseVK%1FaekalQuartal"),
                        .kind = K::Number,
                        .limit = 4,
                        .minimum = 1,
                        .hint = s("Quartal des erforderlichen Fäkalschlammabfuhrtermins")},
               .line = s("#termin"),
               .reset = R::Clear,
               .emptyAllowed = true});
        f.add({.data = {.control = s("lblVK%1FaekalTermin"), .caption = s("/")},
               .control = C::Label,
               .line = s("#termin")});
        f.add({.data = {.table = vk,
                        .column = s("FaekalSchlAbfErf_TermJahr"),
                        .control = s("aseVK%1FaekalJahr"),
                        .kind = K::Number,
                        .limit = 2199,
                        .minimum = 2000,
                        .hint = s("Jahr des erforderlichen Fäkalschlammabfuhrtermins")},
               .line = s("#termin"),
               .reset = R::Clear,
               .emptyAllowed = true});
        f.add({.data = {.control = s("shpVK%1Termin")},
               .control = C::Marker,
               .line = s("#termin"),
               .width = 253});
        f.add({.data = {.table = vk,
                        .column = s("FaekalSchlAbfErf_nE"),
                        .control = s("chkVK%1FaekalnE"),
                        .caption = s("z.Zt. nicht erforderlich"),
                        .kind = K::Flag,
                        .hint = s("Fäkalschlammabfuhr ist vorerst nicht erforderlich")},
               .reset = R::Clear});
        // These sizes come from the plant's chamber and serve computeSludgeShares() as the volumes
        // of the parts. They belong to "tblanl_vk", while write() asks for the columns of
        // "tblwrt_vk".
        for (int part = 1; part <= 4; ++part)
            f.add({.data = {.table = plantVk,
                            .column = column("Groesse_VK%1", part),
                            .control = partName("edtVK%1vk", part),
                            .kind = K::Key},
                   .reset = R::Clear,
                   .debug = true,
                   .firstNumberOnly = true});
        // The parts to be emptied. Ticking one withdraws "z.Zt. nicht erforderlich" and, once
        // setMarkers() runs, hides the markers that ask for a choice.
        for (int part = 1; part <= 4; ++part)
            f.add({.data = {.table = vk,
                            .column = column("FaekalSchlAbfErf_K%1", part),
                            .control = partName("chkVK%1Kammer", part),
                            .caption = s("Kammer %1").arg(part),
                            .kind = K::Flag},
                   .line = s("#kammern"),
                   .reset = R::Clear});
        f.add({.data = {.control = s("shpVK%1Kammern")},
               .control = C::Marker,
               .line = s("#kammern"),
               .width = 317});
        // The last removal.
        f.add({.data = {.control = s("lblVK%1LetzteFaekalTitel"),
                        .caption = s("letzte Fäkalschlammabfuhr (Monat / Jahr)")},
               .control = C::Label});
        f.add({.data = {.table = vk,
                        .column = s("LetzteFaekalSchlAbfNV"),
                        .control = s("chkVK%1LetzteFaekalNV"),
                        .caption = s("n.v."),
                        .kind = K::Flag,
                        .hint = kLaterDateHint},
               .line = s("#letzte"),
               .reset = R::Clear});
        // A reset fills in "0" here, whereas lastRemovalRule() empties the field when "n.v." is
        // ticked; empty therefore has to be allowed beside 1 to 12.
        f.add({.data = {.table = vk,
                        .column = s("LetzteFaekalSchlAbfMonat"),
                        .control = s("aseVK%1LetzteFaekalMonat"),
                        .kind = K::Number,
                        .limit = 12,
                        .minimum = 1,
                        .hint = s("Monat des letzten Fäkalschlammabfuhrtermins ") + kLaterDateHint},
               .line = s("#letzte"),
               .reset = R::Fill,
               .resetValue = zero,
               .emptyAllowed = true});
        f.add({.data = {.control = s("lblVK%1LetzteFaekal"), .caption = s("/")},
               .control = C::Label,
               .line = s("#letzte")});
        f.add({.data = {.table = vk,
                        .column = s("LetzteFaekalSchlAbfJahr"),
                        .control = s("aseVK%1LetzteFaekalJahr"),
                        .kind = K::Number,
                        .limit = 2199,
                        .minimum = 2000,
                        .hint = s("Jahr des letzten Fäkalschlammabfuhrtermins ") + kLaterDateHint},
               .line = s("#letzte"),
               .reset = R::Fill,
               .resetValue = zero,
               .emptyAllowed = true});
        f.add({.data = {.table = vk,
                        .column = s("Selbstentsorger"),
                        .control = s("chkVK%1Selbstentsorger"),
                        .caption = s("Selbstentsorger"),
                        .kind = K::Flag},
               .reset = R::Clear});
        f.add({.data = {.table = vk,
                        .column = s("AnzahlAngschlEinw"),
                        .control = s("aseVK%1Angeschlossen"),
                        .caption = s("Angeschlossene Einwohner"),
                        .kind = K::Number,
                        .limit = 65000},
               .reset = R::Fill,
               .resetValue = zero});
        // The remarks the pages share.
        f.add({.data = {.table = s("tblwrt"),
                        .column = s("BehobeneMaengel"),
                        .control = s("memVK%1Sonstige"),
                        .kind = K::Memo,
                        .hint = s("sonstige Mängelbeschreibungen und evtl. behobene Mängel")},
               .reset = R::Clear});
        // The button finds its memo by name, so this pattern must stay equal to the control name
        // of the remarks field above.
        f.add({.data = {.control = s("agbVK%1Undo")}, .control = C::Undo, .memo = s("memVK%1Sonstige")});
        return f.take();
    }();
    return fields;
}

// Creates the bare page only, so that its tab can carry a caption before any control exists. The
// page is a child of the page control, which deletes it; m_tab does not own it.
ChamberTab::ChamberTab(int number, ui::PageControl& chambers)
    : m_number(number)
    , m_chambers(chambers) {
    m_tab = new QWidget(&chambers);
    m_tab->setObjectName(QStringLiteral("atsVK") + QString::number(number));
    // addTab appends, while load() addresses the page as m_number - 1. The tabs therefore have to
    // be constructed in the order 1, 2, 3 and so on, with no other page between them.
    chambers.addTab(m_tab, QStringLiteral("VK") + QString::number(number));
    // A layout constructed with a widget installs itself there; build() reaches it again through
    // m_tab->layout().
    new QVBoxLayout(m_tab);
}

// Creates the two sheets with their controls, once; a further call returns at once. It neither
// connects the rules nor fills in kept rows: connectRules() and loadKept() do that, and both need
// the controls made here.
void ChamberTab::build(ui::FieldBinder& binder) {
    if (isBuilt())
        return;
    const int number = m_number;
    auto* sheets = new ui::PageControl(m_tab);
    sheets->setObjectName(QStringLiteral("apcVK") + QString::number(number));

    std::vector<QVBoxLayout*> sheetLayouts;
    // The order fixes the indexes used below: sheetLayouts[0] is the sheet with the grid,
    // sheetLayouts[1] the one with the measurements.
    for (const char* caption : {" Seite 1 ", " Seite 2 "}) {
        auto* sheet = new QWidget(sheets);
        sheets->addTab(sheet, QString::fromLatin1(caption));
        sheetLayouts.push_back(new QVBoxLayout(sheet));
    }
    const ChecklistFamilyRecord& family = ChecklistCatalogue::family(ChecklistFamily::VK);
    m_grid = {&family, number, createChecklistGrid(family, number, sheetLayouts[0]->parentWidget())};
    // Added before the fields so that it stands above them; the stretch of 1 gives it the spare
    // height of the sheet.
    sheetLayouts[0]->addWidget(m_grid.grid, 1);

    // From here on control() and fieldOf() have something to search; before this assignment any
    // control() call would throw.
    m_fields = buildMaintenanceFields(binder, fieldTable(), number, sheetLayouts);
    for (const BoundMaintenanceField& bound : m_fields) {
        connectMaintenanceUndo(bound, m_tab);
        // The cast yields null for controls of another type. The table has one memo, the remarks,
        // so m_remarks ends up pointing to it.
        if (auto* memo = qobject_cast<ui::NotesMemo*>(bound.control))
            m_remarks = memo;
    }
    // Takes up the free height at the bottom and so keeps the lines of the second sheet together
    // at the top.
    sheetLayouts[1]->addStretch(0);

    // Chamber 4 measures depth and bottom sludge to a tenth.
    if (number == 4)
        for (const char* pattern : {"aseVK%1Wassertiefe", "aseVK%1Bodenschlamm"})
            for (int part = 1; part <= 4; ++part) {
                // Looks up names such as "aseVK4Wassertiefe3". The static cast relies on the table
                // giving these fields the kind Number; a change of kind there has to be followed
                // here.
                auto* spin =
                    static_cast<ui::SpinEdit*>(control(QString::fromLatin1(pattern) + QString::number(part)));
                spin->setDecimals(1);
                spin->setIncrement(0.1);
            }
    // The design state of the removal request and the last removal.
    control<ui::SpinEdit>("aseVK%1FaekalQuartal")->setValueText(QStringLiteral("1"));
    control<ui::SpinEdit>("aseVK%1FaekalJahr")->setValueText(QStringLiteral("2000"));
    for (const char* pattern : {"aseVK%1FaekalQuartal", "aseVK%1FaekalJahr"})
        setFieldEnabled(control(QString::fromLatin1(pattern)), false);
    // Label and button match a request with no box ticked. They are set by hand, since the rules
    // that normally switch them are connected only later by connectRules().
    control("lblVK%1FaekalTermin")->setEnabled(false);
    control("agbVK%1FKSNeu")->setEnabled(false);
    control<ui::SpinEdit>("aseVK%1LetzteFaekalMonat")->setValueText(QStringLiteral("1"));
    control<ui::SpinEdit>("aseVK%1LetzteFaekalJahr")->setValueText(QStringLiteral("2000"));
    // Built last: until here the tab counts as unbuilt.
    m_sheets = sheets;
    m_tab->layout()->addWidget(m_sheets);
    // A tab built while it is shown shows its controls at once.
    if (m_tab->isVisible())
        m_sheets->show();
}

QCheckBox* ChamberTab::box(const char* pattern) const {
    return control<QCheckBox>(pattern);
}

// Call it once and after build(): on an unbuilt tab the first lookup throws, and a second call
// would connect each rule twice. The handlers are called without a check, so recalculate,
// newRemoval and setMarkers must all be set.
void ChamberTab::connectRules(ChamberHandlers handlers) {
    m_handlers = std::move(handlers);
    // The box itself is the context of the connection, so the connection ends with the box. The
    // lambda holds this, however, so the ChamberTab must stay at its address for as long as its
    // controls can send signals.
    const auto onToggle = [this](const char* pattern, void (ChamberTab::*rule)(bool)) {
        QObject::connect(box(pattern), &QCheckBox::toggled, box(pattern),
                         [this, rule](bool ticked) { (this->*rule)(ticked); });
    };
    onToggle("chkVK%1FaekalSofort", &ChamberTab::sofortRule);
    onToggle("chkVK%1FaekalTermin", &ChamberTab::terminRule);
    onToggle("chkVK%1FaekalnE", &ChamberTab::notRequiredRule);
    for (int part = 1; part <= 4; ++part) {
        QCheckBox* partBox = control<QCheckBox>(QStringLiteral("chkVK%1Kammer") + QString::number(part));
        QObject::connect(partBox, &QCheckBox::toggled, partBox, [this](bool ticked) { partRule(ticked); });
        QCheckBox* notRequired = control<QCheckBox>(QStringLiteral("chkVK%1Schlammspiegelmess") +
                                                    QString::number(part) + QStringLiteral("nE"));
        QObject::connect(notRequired, &QCheckBox::toggled, notRequired, [this] { m_handlers.recalculate(); });
        for (const char* measurement :
             {"aseVK%1Wassertiefe", "aseVK%1Bodenschlamm", "aseVK%1Schwimmschlamm"}) {
            auto* spin = control<ui::SpinEdit>(QString::fromLatin1(measurement) + QString::number(part));
            // Reacts when the entry is finished, not at each typed character, so half-typed
            // numbers do not go into the calculation.
            QObject::connect(spin, &ui::SpinEdit::editingFinished, spin,
                             [this] { m_handlers.recalculate(); });
        }
    }
    auto* inhabitants = control<ui::SpinEdit>("aseVK%1Angeschlossen");
    QObject::connect(inhabitants, &ui::SpinEdit::editingFinished, inhabitants,
                     [this] { m_handlers.recalculate(); });
    // Both boxes run the same rule, which reads the state of "n.v." itself and so needs no
    // argument.
    for (const char* pattern : {"chkVK%1LetzteFaekalNV", "chkVK%1Selbstentsorger"})
        QObject::connect(box(pattern), &QCheckBox::toggled, box(pattern), [this] { lastRemovalRule(); });
    auto* newRemoval = control<QPushButton>("agbVK%1FKSNeu");
    QObject::connect(newRemoval, &QPushButton::clicked, newRemoval, [this] { m_handlers.newRemoval(); });
}

// Switching off also empties quarter and year; switching on leaves the values alone, so a caller
// may set them beforehand, as terminRule() does.
void ChamberTab::setTargetDateEnabled(bool enabled) {
    for (const char* pattern : {"aseVK%1FaekalQuartal", "aseVK%1FaekalJahr"}) {
        if (!enabled)
            control<ui::SpinEdit>(pattern)->setValueText(QString());
        setFieldEnabled(control(QString::fromLatin1(pattern)), enabled);
    }
    control("lblVK%1FaekalTermin")->setEnabled(enabled);
}

// "sofort", "Termin" and "z.Zt. nicht erforderlich" exclude each other. setChecked() sends toggled
// only when the state changes, so the rules call one another but come to rest: unticking a box
// runs its rule with false, and that branch ticks nothing.
void ChamberTab::sofortRule(bool ticked) {
    if (ticked) {
        box("chkVK%1FaekalTermin")->setChecked(false);
        // Needed even though unticking "Termin" does the same: if that box was not ticked, no
        // signal came, and the 1/2000 set by build() would remain in the disabled fields.
        setTargetDateEnabled(false);
        box("chkVK%1FaekalnE")->setChecked(false);
        // Has to come after "Termin" is unticked, because terminRule(false) switches this button
        // off.
        control("agbVK%1FKSNeu")->setEnabled(true);
    } else {
        control("agbVK%1FKSNeu")->setEnabled(false);
    }
    m_handlers.setMarkers();
}

// Example with "sofort" ticked before: quarter and year become 1 and 2000, unticking "sofort" runs
// sofortRule(false), which disables the button, then the date fields and finally the button are
// enabled. Enabling the button any earlier would be undone by that nested call.
void ChamberTab::terminRule(bool ticked) {
    if (ticked) {
        // A default for the user. While a row is being filled, the stored quarter and year are put
        // in afterwards and replace it.
        control<ui::SpinEdit>("aseVK%1FaekalQuartal")->setValueText(QStringLiteral("1"));
        control<ui::SpinEdit>("aseVK%1FaekalJahr")->setValueText(QStringLiteral("2000"));
        box("chkVK%1FaekalSofort")->setChecked(false);
        setTargetDateEnabled(true);
        box("chkVK%1FaekalnE")->setChecked(false);
        control("agbVK%1FKSNeu")->setEnabled(true);
    } else {
        setTargetDateEnabled(false);
        control("agbVK%1FKSNeu")->setEnabled(false);
    }
    m_handlers.setMarkers();
}

// Withdraws the whole request. It does not call the setMarkers handler itself: a marker needs
// "sofort" or "Termin" ticked, and unticking either one runs its rule, which calls the handler.
void ChamberTab::notRequiredRule(bool ticked) {
    // The other rules untick this box when a request is made; returning here leaves the request
    // they are just setting up untouched.
    if (!ticked)
        return;
    box("chkVK%1FaekalSofort")->setChecked(false);
    box("chkVK%1FaekalTermin")->setChecked(false);
    setTargetDateEnabled(false);
    control("agbVK%1FKSNeu")->setEnabled(false);
    // Each part that was ticked runs partRule(false), which leaves "z.Zt. nicht erforderlich"
    // alone, so the box just ticked stays ticked.
    for (int part = 1; part <= 4; ++part)
        control<QCheckBox>(QStringLiteral("chkVK%1Kammer") + QString::number(part))->setChecked(false);
}

void ChamberTab::partRule(bool ticked) {
    if (ticked)
        box("chkVK%1FaekalnE")->setChecked(false);
    m_handlers.setMarkers();
}

// Only "n.v." decides; toggling "Selbstentsorger" merely applies the same state again. Unticking
// "n.v." enables month and year but does not bring back the values that were emptied.
void ChamberTab::lastRemovalRule() {
    const bool known = !box("chkVK%1LetzteFaekalNV")->isChecked();
    for (const char* pattern : {"aseVK%1LetzteFaekalMonat", "aseVK%1LetzteFaekalJahr"}) {
        if (!known)
            control<ui::SpinEdit>(pattern)->setValueText(QString());
        setFieldEnabled(control(QString::fromLatin1(pattern)), known);
    }
    control("lblVK%1LetzteFaekal")->setEnabled(known);
}

// The markers point to a choice still to be made. With "sofort" ticked and no part chosen, the
// markers at "sofort" and at the parts are shown; as soon as "Kammer 2" is ticked, all three are
// hidden.
void ChamberTab::setMarkers() {
    if (!isBuilt())
        return;
    bool anyPart = false;
    for (int part = 1; part <= 4; ++part)
        anyPart = anyPart ||
                  control<QCheckBox>(QStringLiteral("chkVK%1Kammer") + QString::number(part))->isChecked();
    const bool sofort = !anyPart && box("chkVK%1FaekalSofort")->isChecked();
    const bool termin = !anyPart && box("chkVK%1FaekalTermin")->isChecked();
    control("shpVK%1sofort")->setVisible(sofort);
    control("shpVK%1Termin")->setVisible(termin);
    control("shpVK%1Kammern")->setVisible(sofort || termin);
}

void ChamberTab::load(const store::RowValues& row, const store::RowValues& plantChamber) {
    const int index = m_number - 1;
    // The number is put in first and the name last, so a percent sign within the name is not taken
    // for a placeholder.
    m_chambers.setTabText(index, QStringLiteral("VK%1 [\"%2\"]")
                                     .arg(m_number)
                                     .arg(columnText(plantChamber, QStringLiteral("Bezeichnung"))));
    // An "IstAktiv" of 0 hides the page, any other value shows it. This must come before the
    // isBuilt() check below, which decides whether the rows are filled in now or kept.
    m_chambers.setPageVisible(index, columnInteger(row, QStringLiteral("IstAktiv")) != 0);
    // Showing the tab may have built it.
    if (isBuilt())
        fillControls(row, plantChamber);
    else
        m_kept.emplace_back(row, plantChamber);
}

// Call it after build(), since the rows are given up here whether or not controls exist. The
// exchange empties m_kept before the first row is filled, so a second call finds nothing; the loop
// keeps the list taken out alive until it ends. Rows are replayed in the order they were loaded,
// so the last one wins.
void ChamberTab::loadKept() {
    for (const auto& [row, plantChamber] : std::exchange(m_kept, {}))
        fillControls(row, plantChamber);
}

// Fills in the keys first, then the grid, the separator row and the second sheet. The box rules
// may run during this, which is why the second sheet follows the order of kSecondPage.
void ChamberTab::fillControls(const store::RowValues& row, const store::RowValues& plantChamber) {
    const auto fill = [this](const QString& table, const QString& column, const store::RowValues& values) {
        // A column without a field in the table is passed over silently, unlike a wrong control
        // name, which makes control() throw.
        if (const BoundMaintenanceField* bound = fieldOf(table, column))
            (void)ui::FieldBinder::fill(bound->binding(), values.value(column));
    };
    fill(kChamberTable, QStringLiteral("WrtVKID"), row);
    fill(kPlantChamberTable, QStringLiteral("AnlVKID"), plantChamber);
    tickChecklistCells(m_grid, row, true);
    const qint64 separator = columnInteger(plantChamber, QStringLiteral("Abscheider"));
    // Kind 2, for example, sets the row to height 32 with the caption "Stärkeabscheider". A kind
    // that is not in the table leaves the row's height and caption as they were.
    for (const SeparatorRow& kind : kSeparatorRows)
        if (kind.kind == separator) {
            m_grid.grid->setGridRowHeight(kSeparatorRow, kind.height);
            m_grid.grid->setCellText(kSeparatorRow, 0, s(kind.caption));
        }

    // "Schlammanteil%1" runs four times, for "Schlammanteil1" to "Schlammanteil4"; "SchlammWasser"
    // runs once. The flag plantChamber picks both the table searched for the field and the row
    // that supplies the value, so the two must agree.
    for (const SecondPageColumn& entry : kSecondPage)
        for (int part = 1; part <= (entry.perPart ? 4 : 1); ++part) {
            const QString column = entry.perPart ? QString::fromLatin1(entry.column).arg(part)
                                                 : QString::fromLatin1(entry.column);
            fill(entry.plantChamber ? kPlantChamberTable : kChamberTable, column,
                 entry.plantChamber ? plantChamber : row);
        }
}

// Writes the grid and then the measured columns to the row whose key was loaded into the "WrtVKID"
// field. The key is taken from the control, not from a member, so that field must exist even where
// it is not meant for the user.
void ChamberTab::write(store::MaintenanceWriteStore& writer) const {
    const BoundMaintenanceField* keyField = fieldOf(kChamberTable, QStringLiteral("WrtVKID"));
    const QString key =
        keyField ? static_cast<const QLineEdit*>(keyField->control)->text().trimmed() : QString();
    // The key is empty when no row was filled in, or when the tab was not built and m_fields holds
    // nothing. Rows still waiting in m_kept are therefore not written, and their stored values
    // stay as they are.
    if (key.isEmpty())
        return;
    writeChecklistGrid(writer, m_grid, key);
    RowWrite measured;
    // Limited to the chamber's own table: the sizes from "tblanl_vk" and the shared remarks from
    // "tblwrt" are in m_fields too but must not go into this row.
    setFieldColumns(measured, m_fields, kChamberTable);
    writer.updateRow(kChamberTable, key.toLongLong(), measured.columns, measured.values);
}

// Puts the chamber number into the pattern and compares full object names: "chkVK%1Kammer2" in
// chamber 3 finds "chkVK3Kammer2". Only controls from the field table are reachable, not the grid
// or the sheets. A miss throws, so callers need no null check, but they must not call it before
// build().
QWidget* ChamberTab::control(const QString& pattern) const {
    const QString name = ui::numberedName(pattern, m_number);
    for (const BoundMaintenanceField& bound : m_fields)
        if (bound.control->objectName() == name)
            return bound.control;
    throw std::logic_error("chamber tab without the control " + name.toStdString());
}

// Returns null when no field is bound to the column, and also on an unbuilt tab. The pointer leads
// into m_fields and is valid only while that list is unchanged.
const BoundMaintenanceField* ChamberTab::fieldOf(const QString& table, const QString& column) const {
    for (const BoundMaintenanceField& bound : m_fields)
        if (bound.isBound() && bound.field->data.table == table && bound.field->data.column == column)
            return &bound;
    return nullptr;
}

// Reads the measurements of the four parts, has the shares calculated and shows them per part and
// for the whole chamber. It works on the texts in the controls, so what the user has typed counts,
// not what was loaded.
void ChamberTab::computeSludgeShares() {
    if (!isBuilt())
        return;
    const auto part = [this](const char* pattern, int k) {
        return control(QString::fromLatin1(pattern) + QString::number(k));
    };
    std::array<SludgePart, 4> parts;
    for (int k = 1; k <= 4; ++k) {
        SludgePart& measured = parts[static_cast<std::size_t>(k - 1)];
        measured.depth = static_cast<ui::SpinEdit*>(part("aseVK%1Wassertiefe", k))->valueText();
        measured.bottom = static_cast<ui::SpinEdit*>(part("aseVK%1Bodenschlamm", k))->valueText();
        measured.floating = static_cast<ui::SpinEdit*>(part("aseVK%1Schwimmschlamm", k))->valueText();
        // The volume is not measured here; it is the size taken from the plant's chamber.
        measured.volume = static_cast<QLineEdit*>(part("edtVK%1vk", k))->text();
    }
    const SludgeShares shares = computeShares(parts);
    // Rounds to two decimals before formatting and pads to eight characters, so a share of 7.5
    // gets four blanks in front of its four characters.
    const auto shown = [](double share) {
        return core::FormatNumber(QStringLiteral("%8.2f"), core::RoundToDecimals(share, 2));
    };
    for (int k = 1; k <= 4; ++k)
        static_cast<QLineEdit*>(part("edtVK%1SchlammWasser", k))
            ->setText(shown(shares.parts[static_cast<std::size_t>(k - 1)]));
    control<QLineEdit>("edtVK%1SchlammWasser")->setText(shown(shares.whole));
    // Parts not measured in this maintenance lose their values.
    for (int k = 1; k <= 4; ++k) {
        // This loop must follow the one that shows the shares, or the emptied share of a part
        // would be written again. The field for the whole chamber is not emptied.
        const auto* notRequired = static_cast<QCheckBox*>(
            control(QStringLiteral("chkVK%1Schlammspiegelmess") + QString::number(k) + QStringLiteral("nE")));
        if (!notRequired->isChecked())
            continue;
        for (const char* measurement : {"aseVK%1Wassertiefe", "aseVK%1Bodenschlamm", "aseVK%1Schwimmschlamm"})
            static_cast<ui::SpinEdit*>(part(measurement, k))->setValueText(QString());
        static_cast<QLineEdit*>(part("edtVK%1SchlammWasser", k))->clear();
    }
}

} // namespace k4::maintenance
