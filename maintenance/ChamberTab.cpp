#include "ChamberTab.h"

#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QVBoxLayout>

namespace k4::maintenance {

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

const QString kLaterDateHint =
    s("(Datum wird nicht in das Anlagenformular übertragen, sondern ist dort als Datum \"Abfuhr bestellt\" "
      "einzupflegen)");

} // namespace

const std::vector<MaintenanceField>& ChamberTab::fieldTable() {
    using K = MaintenanceFieldKind;
    using R = MaintenanceFieldReset;
    const QString measured = s("Schlammspiegelmessung {k}. Kammer");
    static const std::vector<MaintenanceField> fields = {
        // " Seite 1 ", below the checklist grid.
        {.control = s("aedVK{n}ID"), .caption = s("WartungenVKID"), .kind = K::Key, .debug = true},
        {.control = s("aedAnlagenVK{n}ID"), .caption = s("AnlagenVKID"), .kind = K::Key, .debug = true},
        // " Seite 2 ": the sludge-level measurement, one line per chamber part.
        {.control = s("chkVK{n}Schlammspiegelmess{k}nE"),
         .caption = {},
         .kind = K::Check,
         .sheet = 1,
         .line = measured,
         .parts = 4,
         .reset = R::Untick,
         .hint = s("Nicht erforderlich")},
        {.control = s("aseVK{n}Wassertiefe{k}"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = measured,
         .parts = 4,
         .reset = R::Empty,
         .hint = s("Wassertiefe in cm"),
         .maximum = 500,
         .emptyAllowed = true},
        {.control = s("aseVK{n}Bodenschlamm{k}"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = measured,
         .parts = 4,
         .reset = R::Empty,
         .hint = s("Höhe des Bodenschlamms"),
         .maximum = 500,
         .emptyAllowed = true},
        {.control = s("aseVK{n}Schwimmschlamm{k}"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = measured,
         .parts = 4,
         .reset = R::Empty,
         .hint = s("Höhe des Schwimmschlamms"),
         .maximum = 500,
         .emptyAllowed = true},
        {.control = s("edtVK{n}SchlammWasser{k}"),
         .caption = {},
         .kind = K::ShareEdit,
         .sheet = 1,
         .line = measured,
         .parts = 4,
         .reset = R::Empty,
         .hint = s("Schlammanteil dieser Kammer")},
        {.control = s("edtVK{n}SchlammWasser"),
         .caption = s("Schlammanteil der gesamten Vorklärung:"),
         .kind = K::ShareEdit,
         .sheet = 1,
         .reset = R::Empty,
         .hint = s("Gesamter Schlammanteil dieser Vorklärung")},
        {.control = s("lblVK{n}Fussnote"),
         .caption = s("* : im Wartungszyklus nicht erforderlich, bzw. Anlagenteil nicht vorhanden"),
         .kind = K::Label,
         .sheet = 1},
        // The faecal-sludge removal request.
        {.control = s("lblVK{n}FaekalErforderlich"),
         .caption = s("Fäkalschlammabfuhr erforderlich"),
         .kind = K::Label,
         .sheet = 1},
        {.control = s("chkVK{n}FaekalSofort"),
         .caption = s("sofort"),
         .kind = K::Check,
         .sheet = 1,
         .line = s("#sofort"),
         .reset = R::Untick,
         .hint = s("Fäkalschlammabfuhr ist sofort erforderlich (Organisation der Abfuhr über das "
                   "Anlagenformular)")},
        {.control = s("shpVK{n}sofort"),
         .caption = {},
         .kind = K::Marker,
         .sheet = 1,
         .line = s("#sofort"),
         .width = 57},
        {.control = s("agbVK{n}FKSNeu"),
         .caption = s("Neue Abfuhr"),
         .kind = K::Button,
         .sheet = 1,
         .line = s("#sofort"),
         .hint = s("Erstellt eine neue Fäkalschlammabfuhr im Anlagenformular")},
        {.control = s("chkVK{n}FaekalTermin"),
         .caption = s("Termin (Quartal / Jahr):"),
         .kind = K::Check,
         .sheet = 1,
         .line = s("#termin"),
         .reset = R::Untick,
         .hint = s("Fäkalschlammabfuhr ist zu einem bestimmten Termin erforderlich (Organisation der Abfuhr "
                   "über das Anlagenformular)")},
        {.control = s("aseVK{n}FaekalQuartal"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = s("#termin"),
         .reset = R::Empty,
         .hint = s("Quartal des erforderlichen Fäkalschlammabfuhrtermins"),
         .minimum = 1,
         .maximum = 4,
         .emptyAllowed = true},
        {.control = s("lblVK{n}FaekalTermin"),
         .caption = s("/"),
         .kind = K::Label,
         .sheet = 1,
         .line = s("#termin")},
        {.control = s("aseVK{n}FaekalJahr"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = s("#termin"),
         .reset = R::Empty,
         .hint = s("Jahr des erforderlichen Fäkalschlammabfuhrtermins"),
         .minimum = 2000,
         .maximum = 2199,
         .emptyAllowed = true},
        {.control = s("shpVK{n}Termin"),
         .caption = {},
         .kind = K::Marker,
         .sheet = 1,
         .line = s("#termin"),
         .width = 253},
        {.control = s("chkVK{n}FaekalnE"),
         .caption = s("z.Zt. nicht erforderlich"),
         .kind = K::Check,
         .sheet = 1,
         .reset = R::Untick,
         .hint = s("Fäkalschlammabfuhr ist vorerst nicht erforderlich")},
        {.control = s("edtVK{n}vk{k}"),
         .caption = {},
         .kind = K::Key,
         .sheet = 1,
         .parts = 4,
         .reset = R::Empty,
         .debug = true,
         .firstNumberOnly = true},
        {.control = s("chkVK{n}Kammer{k}"),
         .caption = s("Kammer {k}"),
         .kind = K::Check,
         .sheet = 1,
         .line = s("#kammern"),
         .parts = 4,
         .reset = R::Untick},
        {.control = s("shpVK{n}Kammern"),
         .caption = {},
         .kind = K::Marker,
         .sheet = 1,
         .line = s("#kammern"),
         .width = 317},
        // The last removal.
        {.control = s("lblVK{n}LetzteFaekalTitel"),
         .caption = s("letzte Fäkalschlammabfuhr (Monat / Jahr)"),
         .kind = K::Label,
         .sheet = 1},
        {.control = s("chkVK{n}LetzteFaekalNV"),
         .caption = s("n.v."),
         .kind = K::Check,
         .sheet = 1,
         .line = s("#letzte"),
         .reset = R::Untick,
         .hint = kLaterDateHint},
        {.control = s("aseVK{n}LetzteFaekalMonat"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = s("#letzte"),
         .reset = R::Zero,
         .hint = s("Monat des letzten Fäkalschlammabfuhrtermins ") + kLaterDateHint,
         .minimum = 1,
         .maximum = 12,
         .emptyAllowed = true},
        {.control = s("lblVK{n}LetzteFaekal"),
         .caption = s("/"),
         .kind = K::Label,
         .sheet = 1,
         .line = s("#letzte")},
        {.control = s("aseVK{n}LetzteFaekalJahr"),
         .caption = {},
         .kind = K::Spin,
         .sheet = 1,
         .line = s("#letzte"),
         .reset = R::Zero,
         .hint = s("Jahr des letzten Fäkalschlammabfuhrtermins ") + kLaterDateHint,
         .minimum = 2000,
         .maximum = 2199,
         .emptyAllowed = true},
        {.control = s("chkVK{n}Selbstentsorger"),
         .caption = s("Selbstentsorger"),
         .kind = K::Check,
         .sheet = 1,
         .reset = R::Untick},
        {.control = s("aseVK{n}Angeschlossen"),
         .caption = s("Angeschlossene Einwohner"),
         .kind = K::Spin,
         .sheet = 1,
         .reset = R::Zero,
         .maximum = 9999},
        // The remarks the pages share.
        {.control = s("memVK{n}Sonstige"),
         .caption = {},
         .kind = K::Memo,
         .sheet = 1,
         .reset = R::Empty,
         .hint = s("sonstige Mängelbeschreibungen und evtl. behobene Mängel")},
        {.control = s("agbVK{n}Undo"),
         .caption = {},
         .kind = K::Undo,
         .sheet = 1,
         .entries = {s("memVK{n}Sonstige")}},
    };
    return fields;
}

ChamberTab::ChamberTab(int number, ui::PageControl& chambers)
    : m_number(number) {
    const QString n = QString::number(number);
    m_tab = new QWidget(&chambers);
    m_tab->setObjectName(QStringLiteral("atsVK") + n);
    chambers.addTab(m_tab, QStringLiteral("VK") + n);
    auto* layout = new QVBoxLayout(m_tab);
    m_sheets = new ui::PageControl(m_tab);
    m_sheets->setObjectName(QStringLiteral("apcVK") + n);
    layout->addWidget(m_sheets);

    std::vector<QVBoxLayout*> sheetLayouts;
    for (const char* caption : {" Seite 1 ", " Seite 2 "}) {
        auto* sheet = new QWidget(m_sheets);
        m_sheets->addTab(sheet, QString::fromLatin1(caption));
        sheetLayouts.push_back(new QVBoxLayout(sheet));
    }
    const TChecklistFamilyRecord& family = ChecklistCatalogue::family(TChecklistFamily::VK);
    m_grid = {&family, number, createChecklistGrid(family, number, sheetLayouts[0]->parentWidget())};
    sheetLayouts[0]->addWidget(m_grid.grid, 1);

    m_fields = buildMaintenanceFields(fieldTable(), number, sheetLayouts);
    for (const BoundMaintenanceField& bound : m_fields) {
        connectMaintenanceUndo(bound, m_tab, number);
        if (bound.field->kind == MaintenanceFieldKind::Memo)
            m_remarks = qobject_cast<ui::NotesMemo*>(bound.control);
    }
    sheetLayouts[1]->addStretch(0);
}

} // namespace k4::maintenance
