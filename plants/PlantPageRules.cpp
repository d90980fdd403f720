/*
 * Adds buttons to pages that already exist and keeps dependent controls in step while the user
 * edits. The constructor builds the undo and link buttons first, then connects the change signals
 * to the public handlers. Controls are found by name through the field binder or the window, many
 * with a number put into the name. The handlers change widgets and hand nothing back; what they
 * leave in the fields is picked up when the window saves. Loading a plant also relies on them,
 * since the window calls the infiltration handler itself and the cesspit rule follows the check
 * box.
 */
#include "PlantPageRules.h"

#include "DerivedValues.h"

#include "core/uFormDialog.h"
#include "core/uMisc.h"

#include "platform/db/EventGuard.h"
#include "platform/sys/FileKinds.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/FieldBinder.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace k4::plants {

using core::kOkButton;
using core::ShellOpen;
using core::ShowDialog;

namespace {

QString numbered(const char* pattern, int number) {
    return ui::numberedName(QString::fromLatin1(pattern), number);
}

// The undo buttons and their notes fields; "%1" runs from 1 to count.
struct UndoButton {
    const char* button;
    const char* notes;
    // Set to 1 where the names carry no "%1", so a fixed name is handled exactly once.
    int count;
};

// The entry with 12 stands for agbVK1Undo beside memVK1Anmerkungen up to agbVK12Undo beside
// memVK12Anmerkungen. The table yields 29 pairs in all, and a pair whose notes field is not in the
// window gets no button.
const UndoButton kUndoButtons[] = {
    {"agbGesamt2Undo", "memGesamtAnmerkungen", 1},
    {"agbUndo", "memBemerkungen", 1},
    {"agbVK%1Undo", "memVK%1Anmerkungen", 12},
    {"agbPSchacht%1Undo", "memPSchacht%1Anmerkungen", 3},
    {"agbPufferUndo", "memPufferAnmerkungen", 1},
    {"agbBio%1Undo", "memBio%1Anmerkungen", 4},
    {"AdvGlowButton%1", "memWB%1Anmerkungen", 3},
    {"agbProbeUndo", "memProbeAnmerkungen", 1},
    {"agbEinleitungUndo", "memEinleitungAnmerkungen", 1},
    {"agbInternUndo", "memIntAnmerkungen", 1},
    {"agbBetreiberUndo", "memBetreiberAnmerkungen", 1},
};

// The pages that a closed cesspit does not have: tabs of the window's pages and
// of the biological stages.
const char* const kPagesWithoutCesspit[] = {"atsWeitgB", "atsProbenahmeschacht", "atsEinleitung",
                                            "atsPufferbehaelter"};

// The infiltration fields of the discharge page and the selection that enables each.
const std::pair<const char*, int> kInfiltrationFields[] = {{"aseEinlGrundwGrabenAnzStraenge", 0},
                                                           {"aseEinlGrundwGrabenGesamtlaenge", 0},
                                                           {"aseEinlGrundwSchachtDurchm", 1},
                                                           {"aseEinlGrundwSchachtVersicker", 1},
                                                           {"aseEinlGrundwMuldeVersicker", 2}};

// The form row of a control and the form itself.
QFormLayout* formOf(QWidget* control, int& row) {
    // The search also meets forms nested deeper under the same parent. getWidgetPosition sets the
    // row to -1 for a form that does not hold the control, so a row of 0 or more marks the right
    // one.
    for (QFormLayout* form : control->parentWidget()->findChildren<QFormLayout*>()) {
        QFormLayout::ItemRole role;
        form->getWidgetPosition(control, &row, &role);
        if (row >= 0)
            return form;
    }
    return nullptr;
}

// Adds a row of buttons right below a control of a form.
void addRowBelow(QWidget* control, QHBoxLayout* buttons) {
    // With the control in row 4 the buttons become row 5 and the later rows move down by one. Row
    // numbers found before this call may therefore be out of date after it.
    int row = -1;
    if (QFormLayout* form = formOf(control, row))
        form->insertRow(row + 1, QString(), buttons);
}

} // namespace

PlantPageRules::PlantPageRules(const PlantPageWidgets& widgets)
    : QObject(widgets.window)
    , m_widgets(widgets) {
    buildUndoButtons();
    buildLinkButtons();
    // Six fields feed the calculation: capacity and sump volume of each of the three pumps. An
    // edit in one of them recalculates the three run times.
    for (int n = 1; n <= 3; ++n)
        for (const char* field : {"asePS%1Pumpenleistung", "asePS%1Pumpensumpfvolumen"})
            connect(qobject_cast<ui::SpinEdit*>(control(QString::fromLatin1(field).arg(n))),
                    &ui::SpinEdit::textChanged, this, [this](const QString&) { CalcPSLaufzeit(); });
    // The run time is derived from the two fields above, so typing into it is blocked; the next
    // calculation would overwrite the entry.
    for (int n = 1; n <= 3; ++n)
        if (auto* runTime =
                qobject_cast<ui::SpinEdit*>(control(QStringLiteral("edtPS%1Pumpenlaufzeit").arg(n))))
            runTime->setReadOnly(true);

    // toggled also fires when code changes the tick, so the hidden pages follow a plant being
    // loaded or the form being cleared, not just a click by the user.
    connect(m_widgets.closedCesspit, &QCheckBox::toggled, this,
            [this](bool ticked) { chkBio1ASGClick(ticked); });
    // Another process type for stage 1 gives up the closed cesspit.
    connect(m_widgets.stageOneTypes, &QComboBox::activated, this, [this](int index) {
        // activated reports a choice by the user and not a selection set by code, so filling the
        // form leaves a stored tick alone. Index 0 keeps the tick; another index removes it, which
        // fires toggled and brings the pages back.
        if (index != 0)
            m_widgets.closedCesspit->setChecked(false);
    });
    if (QWidget* group = control(QStringLiteral("rgrEinleitungGrundwasser")))
        m_infiltration = group->findChild<QButtonGroup*>();
    // idClicked is silent when code checks a button. After a load the window therefore calls
    // ChangeEinleitungGrundwasser itself, in FillVKFields.
    if (m_infiltration)
        connect(m_infiltration, &QButtonGroup::idClicked, this,
                [this](int) { ChangeEinleitungGrundwasser(); });
}

QWidget* PlantPageRules::control(const QString& name) const {
    return m_widgets.fields->control(name);
}

void PlantPageRules::buildUndoButtons() {
    for (const UndoButton& undo : kUndoButtons) {
        for (int n = 1; n <= undo.count; ++n) {
            auto* notes = m_widgets.window->findChild<ui::NotesMemo*>(numbered(undo.notes, n));
            if (!notes)
                continue;
            QPushButton* pushButton = ui::namedButton(numbered(undo.button, n), QStringLiteral("U N D O"),
                                                      QStringLiteral("Letzte Änderung rückgängig machen"));
            auto* row = new QHBoxLayout;
            row->addWidget(pushButton);
            row->addStretch(1);
            addRowBelow(notes, row);
            // The notes field is the context object of the connection, so the connection ends with
            // it and the captured pointer is not used afterwards.
            connect(pushButton, &QPushButton::clicked, notes, [notes] { notes->undoLastChange(); });
        }
    }
}

void PlantPageRules::buildLinkButtons() {
    for (int link = 1; link <= 5; ++link) {
        QLineEdit* file = linkField("edtIntDatei%1", link);
        if (!file)
            continue;
        auto* row = new QHBoxLayout;
        QPushButton* select =
            ui::namedButton(QStringLiteral("agbIntSelect%1").arg(link), QStringLiteral("Auswählen"),
                            QStringLiteral("Externe Datei aussuchen"));
        QPushButton* open = ui::namedButton(QStringLiteral("agbIntOpen%1").arg(link),
                                            QStringLiteral("Öffnen"), QStringLiteral("Datei extern öffnen"));
        QPushButton* clear = ui::namedButton(QStringLiteral("agbIntDelete%1").arg(link),
                                             QStringLiteral("Löschen"), QStringLiteral("Dateilink löschen"));
        for (QPushButton* pushButton : {select, open, clear})
            row->addWidget(pushButton);
        row->addStretch(1);
        addRowBelow(file, row);
        // The title's row is looked up after the buttons went in, so it is current. With the title
        // in row 0 and the file in row 1, the buttons enter at row 2; the heading then takes row 0
        // and moves title, file and buttons to rows 1, 2 and 3.
        int headingRow = -1;
        QLineEdit* title = linkField("edtIntBezeichnung%1", link);
        if (QFormLayout* form = title ? formOf(title, headingRow) : nullptr)
            form->insertRow(headingRow, new QLabel(QStringLiteral("Interner Dateilink %1").arg(link)));
        connect(select, &QPushButton::clicked, this,
                db::silently([this, link](bool) { agbIntSelectClick(link); }));
        connect(open, &QPushButton::clicked, this,
                db::silently([this, link](bool) { agbIntOpenClick(link); }));
        connect(clear, &QPushButton::clicked, this,
                db::silently([this, link](bool) { agbIntDeleteClick(link); }));
    }
}

// Gives null when the control is missing or is not a line edit. buildLinkButtons tests the file
// field for this and creates no buttons for such a link.
QLineEdit* PlantPageRules::linkField(const char* pattern, int link) const {
    return qobject_cast<QLineEdit*>(control(QString::fromLatin1(pattern).arg(link)));
}

void PlantPageRules::agbIntSelectClick(int link) {
    const QString chosen = sys::services().openFileName({});
    // An empty name means that no file was chosen; the link already entered then stays.
    if (!chosen.isEmpty())
        linkField("edtIntDatei%1", link)->setText(chosen);
}

// Opens the linked file with the desktop's default application: only an
// existing regular file, and never a program, script or page that runs code.
void PlantPageRules::agbIntOpenClick(int link) {
    const QString path = linkField("edtIntDatei%1", link)->text().trimmed();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || !file.isFile()) {
        ShowDialog(QStringLiteral("Datei nicht gefunden"),
                   QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(path), kOkButton);
        return;
    }
    // The check and the opening both get the absolute path, so a relative link is resolved the
    // same way for both.
    if (!sys::mayOpenLinkedFile(file.absoluteFilePath())) {
        ShowDialog(QStringLiteral("Datei nicht geöffnet"),
                   QStringLiteral("Die Datei \"%1\" ist ein Programm oder eine Seite, die Programmcode "
                                  "ausführen kann. Solche Dateien werden aus einem Dateilink nicht geöffnet.")
                       .arg(path),
                   kOkButton);
        return;
    }
    ShellOpen(file.absoluteFilePath());
}

void PlantPageRules::agbIntDeleteClick(int link) {
    linkField("edtIntBezeichnung%1", link)->clear();
    linkField("edtIntDatei%1", link)->clear();
}

// Recalculates the three pumps on each call, whichever field changed. PumpRunTimeText takes the
// volume first and the capacity second; both are texts, so the compiler would not notice a swap.
void PlantPageRules::CalcPSLaufzeit() {
    for (int n = 1; n <= 3; ++n) {
        auto* capacity = qobject_cast<ui::SpinEdit*>(control(QStringLiteral("asePS%1Pumpenleistung").arg(n)));
        auto* volume =
            qobject_cast<ui::SpinEdit*>(control(QStringLiteral("asePS%1Pumpensumpfvolumen").arg(n)));
        auto* runTime = qobject_cast<ui::SpinEdit*>(control(QStringLiteral("edtPS%1Pumpenlaufzeit").arg(n)));
        // The run time shows the computed text as it is ("15", "0"), not in the field's
        // one-decimal form, and a save writes it in place of the stored time.
        if (runTime && capacity && volume)
            runTime->setComputedText(PumpRunTimeText(volume->valueText(), capacity->valueText()));
    }
}

void PlantPageRules::chkBio1ASGClick(bool ticked) {
    // Page 0 belongs to stage 1, which holds the cesspit itself, and stays visible. Pages 1 to 3,
    // the stages 2 to 4, are hidden while the box is ticked and shown again when it is not.
    if (auto* stages = m_widgets.window->findChild<ui::PageControl*>(QStringLiteral("apcBiologisch")))
        for (int stage = 1; stage < 4; ++stage)
            stages->setPageVisible(stage, !ticked);
    for (const char* name : kPagesWithoutCesspit)
        if (auto* page = m_widgets.window->findChild<QWidget*>(QString::fromLatin1(name)))
            m_widgets.pages->setPageVisible(m_widgets.pages->indexOf(page), !ticked);
}

void PlantPageRules::ChangeEinleitungGrundwasser() {
    if (!m_infiltration)
        return;
    // checkedId is -1 while no button is checked. In that case the fields keep the state they had.
    const int selection = m_infiltration->checkedId();
    if (selection < 0 || selection > 2)
        return;
    // Selection 1 enables the two fields listed with 1 and disables the other three. The values
    // stay in the disabled fields, as nothing is cleared here. The caption is switched along with
    // its field, and the row number is needed just for the call to formOf.
    for (const auto& [name, enabledBy] : kInfiltrationFields) {
        QWidget* field = control(QString::fromLatin1(name));
        if (!field)
            continue;
        field->setEnabled(selection == enabledBy);
        int row = -1;
        if (QFormLayout* form = formOf(field, row))
            if (QWidget* label = form->labelForField(field))
                label->setEnabled(selection == enabledBy);
    }
}

} // namespace k4::plants
