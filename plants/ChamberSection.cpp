/*
 * Runs the twelve chamber pages of the plant window as one unit: it creates them, fills their
 * lists, loads and saves their rows and removals, and keeps the volumes up to date. Signals from a
 * page lead to handlers here, most of which apply their rule to all chambers at once. Loading goes
 * from the chamber rows to the removal grids, because the grids are looked up by the keys the rows
 * bring. Loads run inside a LoadingScope so that VKAlert can tell them from the user's clicks.
 * Saving uses the caller's transaction, while reads and the deletion of a removal open their own.
 */
#include "ChamberSection.h"

#include "DerivedValues.h"
#include "RemovalGrid.h"
#include "uFormFKSDialog.h"

#include "core/uFormDialog.h"
#include "core/uMisc.h"

#include "store/ChamberStore.h"
#include "store/LookupStore.h"
#include "store/MaintenanceStore.h"

#include "platform/db/EventGuard.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberText.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace k4::plants {

using core::dbMain;
using core::DebugSwitchOn;
using core::kOkButton;
using core::ShowDialog;
using core::StrToFloatDef0;

using store::Association;
using store::ChamberOperator;
using store::ChamberStore;
using store::LookupStore;
using store::MaintenanceStore;
using store::Municipality;
using store::RowValues;

namespace {

// askToSaveFirst() passes the three buttons in this order, so "Ja" answers as kDialogFirst and
// "Nein" as kDialogSecond.
const sys::DialogButton kYesSave{true, QStringLiteral("&Ja"),
                                 QStringLiteral("Anlagendaten vorher speichern")};
const sys::DialogButton kNoSave{true, QStringLiteral("&Nein"),
                                QStringLiteral("Anlagendaten nicht vorher speichern")};
const sys::DialogButton kCancel{true, QStringLiteral("&Abbrechen"), QStringLiteral("Abrechen")};

} // namespace

// The window is the QObject parent, so the section is destroyed with it, and the pages, as
// children of the section, go too.
ChamberSection::ChamberSection(PlantWindowContext& context, const ChamberSectionWidgets& widgets)
    : QObject(widgets.window)
    , m_context(context)
    , m_window(widgets.window)
    , m_closedCesspit(widgets.closedCesspit)
    , m_tabs(widgets.tabs) {
    // Chambers count from 1 and the arrays from 0, so chamber 12 sits at index 11.
    for (int n = 1; n <= 12; ++n) {
        auto* page = new ChamberPage(n, widgets.pages[static_cast<std::size_t>(n - 1)], this);
        m_pages[static_cast<std::size_t>(n - 1)] = page;
        connect(page, &ChamberPage::compartmentsChanged, this, db::silently([this] { CalcVKGroessen(); }));
        connect(page, &ChamberPage::activeClicked, this, db::silently([this] { VKAlert(); }));
        connect(page, &ChamberPage::operatorRuleChanged, this,
                db::silently([this] { SetBetreiberVisible(); }));
        // activated reports only a choice made by the user, so FillVKFields() calls the handler
        // itself after loading.
        connect(page->separators(), &QComboBox::activated, this,
                db::silently([this](int) { cmbVK1AbscheiderChange(); }));
        connect(page->newRemovalButton(), &QPushButton::clicked, this,
                db::silently([this](bool) { agbVK1FNeuClick(); }));
        // The page number is captured by value, so each delete button acts on its own chamber. The
        // button for a new removal goes by the current tab instead.
        connect(page->deleteRemovalButton(), &QPushButton::clicked, this,
                db::silently([this, n](bool) { agbFLoeschenClick(n); }));
    }
    // The cesspit box belongs to the whole plant, so its label appears on all twelve pages or on
    // none.
    connect(m_closedCesspit, &QCheckBox::toggled, this, [this](bool ticked) {
        for (ChamberPage* page : m_pages)
            page->setDrainlessLabelVisible(ticked);
    });

    // The plant's total, above the chamber pages; shown with the internal ids only.
    m_total = new QLineEdit;
    m_total->setObjectName(QStringLiteral("edtGesamtgroesseVK"));
    m_total->setReadOnly(true);
    m_total->setToolTip(
        QStringLiteral("Wird automatisch aus der Summe der angelegten Vorklärungen berechnet"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Gesamtgröße VKs"));
    row->addWidget(label);
    row->addWidget(m_total);
    row->addWidget(new QLabel(QStringLiteral("m³")));
    row->addStretch(1);
    if (auto* box = qobject_cast<QVBoxLayout*>(m_tabs->parentWidget()->layout()))
        box->insertLayout(0, row);
    // Visibility is set after the row has been put into the layout, as a widget shown without a
    // parent would open as its own window. The stretch item has no widget and is skipped. The
    // total is kept up to date even when hidden, because WriteVKForm() reads it.
    const bool debug = DebugSwitchOn();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* widget = row->itemAt(i)->widget())
            widget->setVisible(debug);
}

// Reads the operators once and ends the transaction before the lists are touched.
void ChamberSection::BuildForm() {
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    std::vector<QStringList> rows;
    for (const ChamberOperator& entry : LookupStore::chamberOperators(transaction))
        rows.push_back({entry.surname});
    transaction.commit();
    // Only chamber 1 offers the operators.
    for (ChamberPage* page : m_pages) {
        ui::ColumnComboBox* list = page->operators();
        list->setColumns({100, 80, 60, 0});
        list->setEditColumn(0);
        // The other eleven pages receive an empty list, not a copy of the operators.
        list->fillEntries(page->number() == 1 ? rows : std::vector<QStringList>{},
                          ui::ColumnComboBox::WhenEmpty::NoEntry);
    }
}

namespace {

// Keeps "no state" apart from a number: an empty text gives no value, "9" gives 9.
std::optional<int> stateOf(const QString& stateId) {
    return stateId.isEmpty() ? std::nullopt : std::optional<int>(stateId.toInt());
}

} // namespace

// The order within a row must fit the field table: name, type in brackets, id, key. The id stands
// in column 2, which the table names as idColumn and gives a width of 0.
void ChamberSection::fillMunicipalities(const QString& stateId) {
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    const std::vector<Municipality> municipalities =
        LookupStore::municipalities(transaction, stateOf(stateId));
    transaction.commit();
    std::vector<QStringList> rows;
    for (const Municipality& municipality : municipalities)
        rows.push_back({municipality.name, QLatin1Char('[') + municipality.type + QLatin1Char(']'),
                        QString::number(municipality.id), municipality.key});
    fillStateLists(rows, &ChamberPage::municipalities);
}

// The rows hold name, number and id. As with the municipalities, the id must stay in column 2,
// where the field table expects it.
void ChamberSection::fillAssociations(const QString& stateId) {
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    const std::vector<Association> associations = LookupStore::associations(transaction, stateOf(stateId));
    transaction.commit();
    std::vector<QStringList> rows;
    for (const Association& association : associations)
        rows.push_back({association.name, association.number, QString::number(association.id)});
    fillStateLists(rows, &ChamberPage::associations);
}

// Refills one list of every chamber with the rows of a state; each selects its first entry.
void ChamberSection::fillStateLists(const std::vector<QStringList>& rows,
                                    ui::ColumnComboBox* (ChamberPage::*list)() const) {
    for (ChamberPage* page : m_pages) {
        ((page->*list)())->fillEntries(rows, ui::ColumnComboBox::WhenEmpty::NoEntry);
    }
}

// The LoadingScope lasts until the function returns, so boxes that change while being cleared do
// not raise the maintenance notice.
void ChamberSection::clear() {
    const LoadingScope loading(m_context);
    for (ChamberPage* page : m_pages) {
        page->clear();
        setTabCaption(page->number(), QString());
    }
    // Comes after the pages, because emptied compartments can trigger CalcVKGroessen(), which
    // writes to this field again.
    m_total->clear();
}

// Tabs count from 0, so chamber 3 is tab 2. With the name Grube its caption reads 3. VK ["Grube"],
// without a name just 3. VK.
void ChamberSection::setTabCaption(int number, const QString& name) {
    m_tabs->setTabText(number - 1, name.isEmpty() ? QStringLiteral(" %1. VK ").arg(number)
                                                  : QStringLiteral(" %1. VK [\"%2\"]").arg(number).arg(name));
}

// Touches only pages that have a stored row. The others keep what they show, so clear() must run
// before a different plant is loaded.
void ChamberSection::FillVKFields(int anlId, const QVariant& storedTotal) {
    const LoadingScope loading(m_context);
    // The rows are read in full and the transaction is finished before any control changes, so
    // handlers set off by filling do not run inside it.
    std::vector<RowValues> rows;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        rows = ChamberStore::loadChambers(transaction, anlId);
        transaction.commit();
    }
    for (const RowValues& row : rows) {
        const int number = row.value(QStringLiteral("VKNummer")).toInt();
        // chamber() indexes the array without a check, so rows numbered outside 1 to 12 are passed
        // over.
        if (number < 1 || number > 12)
            continue;
        setTabCaption(number, row.value(QStringLiteral("Bezeichnung")).toString());
        chamber(number).fill(row);
        // WriteVKForm() stores the flag in each chamber row, and loading takes it from chamber 1.
        if (number == 1)
            m_closedCesspit->setChecked(row.value(QStringLiteral("AbflusslSammelgr")).toLongLong() == 1);
    }
    // Set after the rows, because filling the compartments may already have put a calculated sum
    // here. The stored total is what should show, and a null one leaves the field empty.
    m_total->setText(storedTotal.isNull() ? QString() : text::generalNumberText(storedTotal.toDouble()));
    // Filling the controls does not apply the separator rule, so both rules are run once the
    // values are in place.
    cmbVK1AbscheiderChange();
    SetBetreiberVisible();
}

// The caller owns the transaction and commits it, so chambers, total and removals are stored
// together or not at all. A read-only plant writes nothing.
void ChamberSection::WriteVKForm(db::Transaction& transaction, int anlId) {
    if (m_context.isReadOnly())
        return;
    const qint64 drainless = m_closedCesspit->isChecked() ? 1 : 0;
    for (ChamberPage* page : m_pages) {
        if (page->key().isEmpty())
            continue; // no chamber row shown on this page
        RowValues values = page->values();
        values.insert(QStringLiteral("AbflusslSammelgr"), drainless);
        ChamberStore::saveChamber(transaction, anlId, page->number(), values);
    }
    // Brings the total in line with the compartments before it is read back from its field, since
    // the field may still show the stored total from loading.
    CalcVKGroessen();
    ChamberStore::saveTotalVolume(transaction, anlId, StrToFloatDef0(m_total->text()));
    WriteVKFGrids(transaction);
}

// Needs the keys that FillVKFields() puts on the pages, so it must run after it. All grids are
// emptied first, which leaves chambers without a key with an empty grid.
void ChamberSection::FillVKFGrids() {
    const LoadingScope loading(m_context);
    for (ChamberPage* page : m_pages)
        page->removals()->reset();
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    for (ChamberPage* page : m_pages)
        if (!page->key().isEmpty())
            page->removals()->fill(ChamberStore::loadRemovals(transaction, page->key().toInt()));
    transaction.commit();
}

// Which removals need writing is decided by each grid. The chamber number is handed over with the
// request, and the transaction stays open for the caller.
void ChamberSection::WriteVKFGrids(db::Transaction& transaction) {
    for (ChamberPage* page : m_pages)
        for (const RowValues& removal : page->removals()->removalsToWrite(page->number()))
            ChamberStore::saveRemoval(transaction, removal);
}

// The order matters: each chamber's total is set first, and the plant's total is then worked out
// from those twelve texts. A change in one compartment recalculates all chambers.
void ChamberSection::CalcVKGroessen() {
    std::array<QString, 12> totals;
    for (ChamberPage* page : m_pages) {
        page->setTotalText(ChamberTotalText(page->compartmentTexts()));
        totals[static_cast<std::size_t>(page->number() - 1)] = page->totalText();
    }
    m_total->setText(PlantTotalText(totals));
}

// Every chamber receives the customer id of the plant now shown, and the page uses it only if its
// operator is marked as identical.
void ChamberSection::SetBetreiberVisible() {
    for (ChamberPage* page : m_pages)
        page->applyOperatorRule(QString::number(m_context.shownCustomerId()));
}

void ChamberSection::cmbVK1AbscheiderChange() {
    for (ChamberPage* page : m_pages)
        page->applySeparatorRule();
}

// The notice only informs and does not undo the change. It is left out while loading, because
// filling the pages toggles the same boxes.
void ChamberSection::VKAlert() {
    if (m_context.isLoading())
        return;
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    const int count = MaintenanceStore::count(transaction, m_context.shownPlantId());
    transaction.commit();
    // Without maintenances for this plant the change has no further effect to warn about.
    if (count <= 0)
        return;
    ShowDialog(QStringLiteral("Vorklärungen aktivieren/deaktivieren"),
               QStringLiteral("Bitte beachten Sie, dass das (De-)Aktivieren von Vorklärungen automatisch das "
                              "(De-)Aktivieren aller entsprechenden Vorklärungen aller zu dieser Anlage "
                              "gehörenden Wartungen zur Folge hat."),
               kOkButton);
}

// ---- Adding and deleting removals ---------------------------------------------

bool ChamberSection::refusedWhileReadOnly() {
    if (!m_context.isReadOnly())
        return false;
    ShowDialog(QStringLiteral("Anlage schreibgeschützt"),
               QStringLiteral("Die Anlage wird schreibgeschützt angezeigt. Fäkalschlammabfuhren können daher "
                              "weder erstellt noch gelöscht werden."),
               kOkButton);
    return true;
}

// True means carry on. "Ja" carries on only if saving succeeds, "Nein" carries on without saving,
// and any other answer stops.
bool ChamberSection::askToSaveFirst(const QString& title, const QString& text) {
    const int answer = ShowDialog(title, text, kYesSave, kNoSave, kCancel);
    if (answer == sys::kDialogFirst)
        return m_context.saveShownPlant();
    return answer == sys::kDialogSecond;
}

// Checks for read-only, offers to save, and only then reads the chamber of the current tab, so the
// dialog works with the state after saving. A page without a key has no chamber row to attach a
// removal to.
void ChamberSection::agbVK1FNeuClick() {
    if (refusedWhileReadOnly())
        return;
    if (!askToSaveFirst(
            QStringLiteral("Neue Fäkalschlammabfuhr erstellen"),
            QStringLiteral("Wenn Sie eine neue Fäkalschlammabfuhr erstellen, gehen eventuell gemachte "
                           "Änderungen der jetzigen Anlage verloren. Möchten Sie diese Anlagendaten "
                           "vorher speichern?")))
        return;
    const ChamberPage& page = chamber(m_tabs->currentIndex() + 1);
    if (page.key().isEmpty())
        return;
    // The dialog belongs to the plant window: a window that goes while the
    // dialog is open (the program ends) takes the dialog and this section with it.
    const QPointer<ChamberSection> alive(this);
    // exec() runs its own event loop, in which the window and everything it owns can be destroyed.
    // Both QPointers turn null in that case, and no member may be used before they are checked.
    const QPointer<TfrmFKSDialog> dialog =
        new TfrmFKSDialog(page.key().toInt(), page.compartmentTexts(), m_window);
    const int result = dialog->exec();
    if (!alive || !dialog)
        return;
    delete dialog.data();
    // Only a confirmed dialog changes the plant's data, so a cancelled one leaves the pages as
    // they are.
    if (result == QDialog::Accepted && m_window->isVisible())
        m_context.reloadShownPlant();
}

// Two questions come before the deletion: whether to save the plant first and whether to delete at
// all. Stopping at either leaves the removal in place.
void ChamberSection::agbFLoeschenClick(int number) {
    if (refusedWhileReadOnly())
        return;
    const ChamberPage& page = chamber(number);
    // Counts the stored removals in the database, not the grid's rows. A page without a key keeps
    // 0 and ends with the same message as an empty chamber.
    int stored = 0;
    if (!page.key().isEmpty()) {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        stored = ChamberStore::countRemovals(transaction, page.key().toInt());
        transaction.commit();
    }
    if (stored == 0) {
        ShowDialog(QStringLiteral("Keine Fäkalschlammabfuhr gelöscht"),
                   QStringLiteral("Es sind keine Fäkalschlammabfuhren vorhanden."), kOkButton);
        return;
    }
    const QString title = QStringLiteral("Fäkalschlammabfuhr löschen");
    if (!askToSaveFirst(title,
                        QStringLiteral("Wenn Sie eine Fäkalschlammabfuhr löschen, gehen eventuell gemachte "
                                       "Änderungen der jetzigen Anlage verloren. Möchten Sie diese "
                                       "Anlagendaten vorher speichern?")))
        return;
    if (ShowDialog(title, QStringLiteral("Möchten Sie diese Fäkalschlammabfuhr wirklich löschen?"),
                   {true, QStringLiteral("&Ja"), QStringLiteral("Fäkalschlammabfuhr löschen")},
                   {true, QStringLiteral("&Nein"), QStringLiteral("Fäkalschlammabfuhr nicht löschen")}) !=
        sys::kDialogFirst)
        return;
    // A key of 0 means that no stored removal is selected, so nothing is deleted, but the plant is
    // still reloaded.
    const int key = page.removals()->selectedKey();
    if (key != 0) {
        // Unlike the reads, this transaction is opened without forReading because it writes. It is
        // committed before the reload so that the grid is filled without the deleted row.
        db::Transaction transaction(dbMain());
        ChamberStore::deleteRemoval(transaction, key);
        transaction.commit();
    }
    // The reload replaces the contents of the pages, which is why the first question warns that
    // unsaved changes will be lost.
    m_context.reloadShownPlant();
}

} // namespace k4::plants
