/*
 * Builds the next-date group and the maintenance list on a page of the plant window, and handles
 * opening, creating, copying and deleting maintenances. FillGrids copies the stored list into the
 * grid, whose ID column ties each row to its record for the later button clicks. Every database
 * step runs in its own transaction, so a new maintenance is already committed when its data are
 * copied or when a failed copy makes it necessary to remove it again. After a creation or deletion
 * the grid is refilled first and the next date computed afterwards.
 */
#include "MaintenanceListSection.h"

#include "core/MaintenanceWindowInterface.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/MaintenanceCopy.h"
#include "store/MaintenanceSchedule.h"
#include "store/MaintenanceStore.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace k4::plants {

using core::ChildWindow;
using core::dbMain;
using core::frmMain;
using core::IMaintenanceWindow;
using core::kOkButton;
using core::ShowDialog;
using core::StrToIntDef0;

using store::LatestMaintenanceDate;
using store::MaintenanceCopy;
using store::MaintenanceCopyError;
using store::MaintenanceDateError;
using store::MaintenanceFrequencyCodes;
using store::MaintenanceListEntry;
using store::MaintenanceMonth;
using store::MaintenanceStore;
using store::NewMaintenance;
using store::NextMaintenanceMonth;

namespace {

const QString kNoMonth = QStringLiteral("--");
const QString kNoMaintenanceId = QStringLiteral(" ");

struct GridColumn {
    const char* caption;
    int width;
};
// The order here is the column order of the grid. The ID column gets width 0 because it only
// carries the record key that selectedWrtId reads back.
const GridColumn kColumns[] = {
    {"Wartungstermin", 100}, {"Wartungsbeauftragte(r)", 200}, {"Bewertung", 187}, {"ID", 0}};
// Must stay the index of the "ID" entry in kColumns; a column inserted before it shifts both.
constexpr int kIdColumn = 3;

void tellDateError(const MaintenanceDateError& error) {
    ShowDialog(QStringLiteral("Ungültiges Datum"),
               QStringLiteral("'%1' ist kein gültiges Datum.").arg(error.text()), kOkButton);
}

} // namespace

MaintenanceListSection::MaintenanceListSection(PlantWindowContext& context,
                                               const MaintenanceListWidgets& widgets)
    : m_context(context)
    , m_widgets(widgets) {
    build();
}

// Looks the box up by object name at each call, so it sees the current tick. A name that matches
// no box counts as not ticked.
bool MaintenanceListSection::ticked(const QString& name) const {
    auto* box = m_widgets.window->findChild<QCheckBox*>(name);
    return box && box->isChecked();
}

// The boxes "<pattern with %1>" of parts 1 to N as they stand, saved or not.
template <std::size_t N> std::array<bool, N> MaintenanceListSection::tickedParts(const char* pattern) const {
    // Array index 0 belongs to part 1: with "chkBio%1Vorhanden" the first turn asks for
    // "chkBio1Vorhanden" and stores the answer in ticks[0].
    std::array<bool, N> ticks{};
    for (std::size_t i = 0; i < N; ++i)
        ticks[i] = ticked(QString::fromLatin1(pattern).arg(i + 1));
    return ticks;
}

void MaintenanceListSection::build() {
    QWidget* page = m_widgets.page;
    // The page must already have a QVBoxLayout, because the date group and the list are appended
    // to it.
    auto* box = qobject_cast<QVBoxLayout*>(page->layout());

    auto* next = new QGroupBox(QStringLiteral("Datum der nächsten Wartung"), page);
    auto* nextRow = new QHBoxLayout(next);
    nextRow->addWidget(new QLabel(QStringLiteral("automatisch berechnetes Datum"), next));
    // Takes the member pointer by reference and sets it, so the fields exist for
    // CalcWartungstermin. They are read-only because their texts are computed and serve as input
    // to agbDatumUebernehmenClick.
    auto readOnlyField = [&](QLineEdit*& field, const char* name, const QString& hint) {
        field = new QLineEdit(next);
        field->setObjectName(QString::fromLatin1(name));
        field->setToolTip(hint);
        field->setReadOnly(true);
        field->setMaximumWidth(50);
        nextRow->addWidget(field);
    };
    readOnlyField(edtDatumNaechsteWartungMonat, "edtDatumNaechsteWartungMonat", QStringLiteral("Monat"));
    nextRow->addWidget(new QLabel(QStringLiteral("/"), next));
    readOnlyField(edtDatumNaechsteWartungJahr, "edtDatumNaechsteWartungJahr", QStringLiteral("Jahr"));
    readOnlyField(aedLetzteWartung, "aedLetzteWartung", QStringLiteral("Letzte Wartung"));
    // Hidden, but still filled with the date on which the computation is based.
    aedLetzteWartung->setVisible(false);
    // The stored next date, a field of the plant, stands in the group beside
    // the computed one.
    if (auto* stored =
            m_widgets.window->findChild<ui::DateEdit*>(QStringLiteral("dtpDatumNaechsteWartung"))) {
        // The date field sits in one of the page's form layouts, and which one is not known here.
        // getWidgetPosition leaves the row at -1 for a form that does not hold the field, and the
        // search goes on.
        for (QFormLayout* form : page->findChildren<QFormLayout*>()) {
            int row = -1;
            QFormLayout::ItemRole role{};
            form->getWidgetPosition(stored, &row, &role);
            if (row < 0)
                continue;
            // takeRow detaches the row without deleting anything, so the label widget and both
            // layout items have to be deleted here. The date field itself must survive, which is
            // why only its layout item goes and not the widget.
            const QFormLayout::TakeRowResult taken = form->takeRow(row);
            if (taken.labelItem) {
                delete taken.labelItem->widget();
                delete taken.labelItem;
            }
            delete taken.fieldItem;
            break;
        }
        auto* caption = new QLabel(QStringLiteral("Nächstes Datum"), next);
        caption->setObjectName(QStringLiteral("lblDatumNaechsteWartung"));
        // Both go in at position 0, so the caption, inserted last, ends up left of the field and
        // both stand before the computed date. Inserting also makes the group the field's parent.
        nextRow->insertWidget(0, stored);
        nextRow->insertWidget(0, caption);
    }
    agbDatumUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), next);
    agbDatumUebernehmen->setObjectName(QStringLiteral("agbDatumUebernehmen"));
    agbDatumUebernehmen->setToolTip(QStringLiteral("Automatisch berechnetes Datum übernehmen"));
    nextRow->addWidget(agbDatumUebernehmen);
    nextRow->addStretch(1);
    box->addWidget(next);

    box->addWidget(new QLabel(QStringLiteral("Wartungen"), page));
    auto* listRow = new QHBoxLayout;
    // Row 0 holds the captions and row 1 is the one data row that stays even when the plant has no
    // maintenance.
    asgWartungen1 = new ui::StringGrid(2, 4, page);
    asgWartungen1->setObjectName(QStringLiteral("asgWartungen1"));
    asgWartungen1->setToolTip(QStringLiteral("Wartungen"));
    asgWartungen1->setFixedRows(1);
    asgWartungen1->setSelectionBehavior(QAbstractItemView::SelectRows);
    asgWartungen1->setSelectionMode(QAbstractItemView::SingleSelection);
    asgWartungen1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asgWartungen1->setAlternatingRowColors(true);
    QPalette colours = asgWartungen1->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF3, 0xF3));
    asgWartungen1->setPalette(colours);
    asgWartungen1->setCursor(Qt::PointingHandCursor);
    asgWartungen1->setColumnCaptionHints(true);
    asgWartungen1->setScrollHintsShown(true);
    asgWartungen1->setScrollHintColumn(0);
    asgWartungen1->setMinimumHeight(140);
    for (int column = 0; column < 4; ++column) {
        asgWartungen1->setCellText(0, column, QString::fromUtf8(kColumns[column].caption));
        asgWartungen1->setGridColumnWidth(column, kColumns[column].width);
    }
    listRow->addWidget(asgWartungen1, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](QPushButton*& target, const char* name, const QString& caption, const QString& hint) {
        target = ui::namedButton(QString::fromLatin1(name), caption, hint, page);
        buttons->addWidget(target);
    };
    button(agbWartungOeffnen1, "agbWartungOeffnen1", QStringLiteral("Öffnen"),
           QStringLiteral("Ausgewählte Wartung öffnen"));
    button(agbWartungNeu1, "agbWartungNeu1", QStringLiteral("Neu"), QStringLiteral("Neue Wartung erstellen"));
    button(agbWartungLoeschen1, "agbWartungLoeschen1", QStringLiteral("Löschen"),
           QStringLiteral("Ausgewählte Wartung löschen"));
    buttons->addStretch(1);
    listRow->addLayout(buttons);
    box->addLayout(listRow);

    // No list has been loaded yet, so there is nothing to open, delete or take over. FillGrids,
    // showReadOnly and CalcWartungstermin switch these buttons later.
    agbWartungOeffnen1->setEnabled(false);
    agbWartungLoeschen1->setEnabled(false);
    agbDatumUebernehmen->setEnabled(false);

    // The page is the context object of these connections, so they end when it is destroyed. The
    // lambdas hold this, so the section has to live as long as the page can send events.
    QObject::connect(agbWartungOeffnen1, &QPushButton::clicked, page,
                     db::silently([this](bool) { agbWartungOeffnen1Click(); }));
    QObject::connect(asgWartungen1, &QTableWidget::cellDoubleClicked, page,
                     db::silently([this](int, int) { agbWartungOeffnen1Click(); }));
    QObject::connect(agbWartungNeu1, &QPushButton::clicked, page,
                     db::silently([this](bool) { agbWartungNeu1Click(); }));
    QObject::connect(agbWartungLoeschen1, &QPushButton::clicked, page,
                     db::silently([this](bool) { agbWartungLoeschen1Click(); }));
    QObject::connect(agbDatumUebernehmen, &QPushButton::clicked, page,
                     db::silently([this](bool) { agbDatumUebernehmenClick(); }));
    // The activated signal comes from a choice by the user, not from setting the index in code, so
    // code that fills the box has to call CalcWartungstermin itself. The result is not needed, as
    // a date error has already been reported.
    QObject::connect(m_widgets.frequency, &QComboBox::activated, page,
                     db::silently([this](int) { CalcWartungstermin(); }));
}

// currentRow is -1 without a selection and 0 on the caption row; both are raised to row 1, the
// first maintenance. In an empty list the ID cell is blank and the result is 0.
int MaintenanceListSection::selectedWrtId() const {
    const int row = std::max(asgWartungen1->currentRow(), 1);
    return asgWartungen1->cellText(row, kIdColumn).toInt();
}

// Keeps the lock state so that a later FillGrids applies it too. Deleting also needs a record,
// recognised by an ID in row 1; opening is not affected by the lock.
void MaintenanceListSection::showReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    agbWartungNeu1->setEnabled(!readOnly);
    agbWartungLoeschen1->setEnabled(!readOnly && !asgWartungen1->cellText(1, kIdColumn).isEmpty());
}

// ---- FillGrids ------------------------------------------------------------

void MaintenanceListSection::FillGrids() {
    std::vector<MaintenanceListEntry> entries;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        entries = MaintenanceStore::list(transaction, m_context.shownPlantId());
        transaction.commit();
    }
    // One caption row plus at least one data row: no entries give 2 rows, three entries give 4.
    asgWartungen1->setRowCount(std::max<int>(static_cast<int>(entries.size()), 1) + 1);
    // setRowCount keeps the texts of rows that remain, so all data cells are blanked first;
    // otherwise an empty list would still show the previous plant's first maintenance.
    for (int row = 1; row < asgWartungen1->rowCount(); ++row) {
        for (int column = 0; column < 4; ++column)
            asgWartungen1->setCellText(row, column, QString());
    }
    const bool any = !entries.empty();
    // Opening depends on the maintenance window being registered and works on a locked plant as
    // well, whereas deleting respects the lock.
    agbWartungOeffnen1->setEnabled(any && maintenanceWindowRegistered());
    agbWartungLoeschen1->setEnabled(any && !m_readOnly);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const MaintenanceListEntry& entry = entries[i];
        asgWartungen1->setCellText(row, 0, entry.date);
        asgWartungen1->setCellText(row, 1, entry.technician);
        asgWartungen1->setCellText(row, 2, entry.rating);
        asgWartungen1->setCellText(row, kIdColumn, QString::number(entry.wrtId));
    }
}

// ---- CalcWartungstermin, Übernehmen ------------------------------------------

void MaintenanceListSection::showNoMonth() {
    // The placeholders are no numbers and agbDatumUebernehmenClick builds its date from these
    // texts, so the button is disabled together with them.
    edtDatumNaechsteWartungMonat->setText(kNoMonth);
    edtDatumNaechsteWartungJahr->setText(kNoMonth);
    aedLetzteWartung->setText(kNoMonth);
    agbDatumUebernehmen->setEnabled(false);
}

bool MaintenanceListSection::CalcWartungstermin() {
    QStringList dates;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        dates = MaintenanceStore::dates(transaction, m_context.shownPlantId());
        transaction.commit();
    }
    const int entry = m_widgets.frequency->currentIndex();
    // The position in the frequency box selects the code. No selection (index -1) and a position
    // beyond the code list both give 0, which the next check treats as no frequency.
    const int code = entry < 0 ? 0 : MaintenanceFrequencyCodes().value(entry, 0);
    // Without a maintenance or a frequency there is nothing to compute, and no date is read.
    if (dates.isEmpty() || code <= 0) {
        showNoMonth();
        return true;
    }
    std::optional<QDate> latest;
    try {
        // The dates are evaluated before any field is touched, so on an error the fields and the
        // button keep their former state.
        latest = LatestMaintenanceDate(dates);
    } catch (const MaintenanceDateError& error) {
        tellDateError(error);
        return false;
    }
    // A missing latest date and a month that cannot be determined end the same way, with
    // placeholders and true, since neither is an error to report.
    const std::optional<MaintenanceMonth> next = latest ? NextMaintenanceMonth(*latest, code) : std::nullopt;
    if (!next) {
        showNoMonth();
        return true;
    }
    edtDatumNaechsteWartungMonat->setText(QString::number(next->month));
    edtDatumNaechsteWartungJahr->setText(QString::number(next->year));
    aedLetzteWartung->setText(ui::dateToText(*latest));
    agbDatumUebernehmen->setEnabled(true);
    return true;
}

void MaintenanceListSection::agbDatumUebernehmenClick() {
    // Only month and year are computed, so the first of the month is taken: "3" and "2025" give 1
    // March 2025. This fills the date field and writes nothing to the database itself.
    const QDate first(StrToIntDef0(edtDatumNaechsteWartungJahr->text()),
                      StrToIntDef0(edtDatumNaechsteWartungMonat->text()), 1);
    if (auto* date = m_widgets.window->findChild<ui::DateEdit*>(QStringLiteral("dtpDatumNaechsteWartung")))
        date->setDateText(ui::dateToText(first));
}

// ---- The maintenance window --------------------------------------------------

bool MaintenanceListSection::maintenanceWindowRegistered() const {
    return frmMain() && frmMain()->HasChildWindow(ChildWindow::Wartungen);
}

// Tells whether the window is open now, while maintenanceWindowRegistered tells whether it can be
// opened at all. Both answer false when there is no main window.
bool MaintenanceListSection::maintenanceWindowExists() const {
    return frmMain() && frmMain()->WartungenOpen;
}

void MaintenanceListSection::showMaintenanceWindow(const QString& wrtId) {
    if (!maintenanceWindowRegistered())
        return;
    // None of the calls below passes the ID, so it has to be set in the main window before the
    // maintenance window is opened.
    frmMain()->SelectedWrtID = wrtId;
    // The window can close while it saves or loads (its dialogs let events
    // through): it is asked for anew before every step.
    const QPointer<QWidget> window = frmMain()->OpenChildWindow(ChildWindow::Wartungen);
    // QPointer turns null when the window is destroyed, and dynamic_cast of null is null, so each
    // call answers for the present moment. Keeping the returned pointer across a step would defeat
    // this.
    const auto maintenance = [&window]() -> IMaintenanceWindow* {
        return dynamic_cast<IMaintenanceWindow*>(window.data());
    };
    if (!maintenance())
        return;
    maintenance()->showFirstPages();
    // repaint draws at once instead of waiting for the event loop, so the first pages are on
    // screen before ReBuildForm starts.
    if (window)
        window->repaint();
    if (maintenance())
        maintenance()->ReBuildForm();
    if (maintenance())
        maintenance()->showFirstPages();
    // Skipped when the window has gone, so one that was closed while loading is not opened again.
    if (window)
        frmMain()->OpenChildWindow(ChildWindow::Wartungen);
}

void MaintenanceListSection::agbWartungOeffnen1Click() {
    // Two rows with a blank date are what FillGrids leaves for an empty list. The button is
    // disabled then, but a double click on the blank row still gets here.
    if (asgWartungen1->rowCount() == 2 && asgWartungen1->cellText(1, 0).isEmpty())
        return;
    showMaintenanceWindow(QString::number(selectedWrtId()));
}

// Call only after maintenanceWindowExists, which also ensures that frmMain() is not null.
bool MaintenanceListSection::shownMaintenanceRated() const {
    auto* maintenance = dynamic_cast<IMaintenanceWindow*>(frmMain()->FindChildWindow(ChildWindow::Wartungen));
    // Without a window that offers the interface there is no maintenance to check, and true lets
    // the creation go on.
    if (!maintenance)
        return true;
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    // Asks the database, so a rating counts once it is stored, not when it is merely entered in
    // the window.
    const bool rated = MaintenanceStore::rating(transaction, maintenance->shownMaintenanceId()).has_value();
    transaction.commit();
    return rated;
}

// ---- Neu ---------------------------------------------------------------------

int MaintenanceListSection::createMaintenance() {
    // Collects the new record from the plant window as it is shown and returns its ID. Errors pass
    // through to agbWartungNeu1Click, which reports them.
    NewMaintenance maintenance;
    maintenance.anlId = m_context.shownPlantId();
    maintenance.kundenId = m_context.shownCustomerId();
    maintenance.date = ui::dateToText(sys::services().today());
    maintenance.stagesPresent = tickedParts<4>("chkBio%1Vorhanden");
    maintenance.treatmentsPresent = tickedParts<3>("chkWB%1Vorhanden");
    maintenance.chambersActive = tickedParts<12>("chkVK%1IstAktiv");
    const QString state = m_widgets.states->currentId();
    // Without a chosen state stateId keeps its initial value, rather than the 0 that toInt would
    // make of an empty text.
    if (!state.isEmpty())
        maintenance.stateId = state.toInt();

    // The commit comes before the return, so the ID handed back belongs to a stored record that
    // the later transactions can find.
    db::Transaction transaction(dbMain());
    const int wrtId = MaintenanceStore::create(transaction, maintenance);
    transaction.commit();
    return wrtId;
}

// Checks, creates, offers the copy, then refreshes the list and opens the new maintenance. The
// order matters: the copy needs the ID of a committed record, and the list is read only after the
// copy has succeeded or been declined.
void MaintenanceListSection::agbWartungNeu1Click() {
    const QString refused = QStringLiteral("Wartung nicht erstellt");
    if (!ticked(QStringLiteral("chkIstAktiv"))) {
        ShowDialog(
            refused,
            QStringLiteral("Wartungen können nicht erstellt werden, wenn die zugehörige Anlage inaktiv ist."),
            kOkButton);
        return;
    }
    // The open window is checked first because shownMaintenanceRated relies on it. An unrated
    // maintenance on display blocks a new one.
    if (maintenanceWindowExists() && !shownMaintenanceRated()) {
        ShowDialog(refused,
                   QStringLiteral("Bitte die \"Bewertung durch den/die Wartungsbeauftragte(n)\" vergeben."),
                   kOkButton);
        return;
    }
    int wrtId = 0;
    try {
        wrtId = createMaintenance();
    } catch (const MaintenanceDateError& error) {
        tellDateError(error);
        return;
    } catch (const db::DbError& error) {
        db::logDbError(error);
        ShowDialog(refused,
                   QStringLiteral("Die Wartung konnte nicht erstellt werden; in der Datenbank wurde nichts "
                                  "geändert. Grund: ") +
                       error.message(),
                   kOkButton);
        return;
    }

    // The new maintenance is already counted, so 1 means there is no other to copy from and the
    // question is skipped; from 2 on it is asked.
    int count = 0;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        count = MaintenanceStore::count(transaction, m_context.shownPlantId());
        transaction.commit();
    }
    if (count > 1 &&
        ShowDialog(QStringLiteral("Wartungsdaten übernehmen"),
                   QStringLiteral(
                       "Möchten Sie die Daten der zuletzt eingegebenen Wartung dieser Anlage übernehmen?"),
                   {true, QStringLiteral("&Ja"), QStringLiteral("Letzte Wartungsdaten übernehmen")},
                   {true, QStringLiteral("&Nein"), QStringLiteral("Neue Wartungsdaten eingeben")}) ==
            sys::kDialogFirst) {
        // A returned text means the copy failed and the process stops. No text means carry on,
        // which includes the case where no source was found and CopyWartung has already told the
        // user.
        if (const std::optional<QString> stopped = CopyWartung(wrtId)) {
            // No empty maintenance stays behind in place of the copy the user asked for.
            ShowDialog(QStringLiteral("Wartungsdaten nicht übernommen"),
                       *stopped + QStringLiteral("\r\r") + removeUncopied(wrtId), kOkButton);
            return;
        }
    }

    FillGrids();
    // The selection simply goes to the last row; the window below is opened by wrtId and does not
    // depend on it.
    asgWartungen1->setCurrentCell(asgWartungen1->rowCount() - 1, 0);
    // After a date error the maintenance window is not opened, but the new maintenance stays
    // stored and listed.
    if (!CalcWartungstermin())
        return;
    showMaintenanceWindow(QString::number(wrtId));
}

// ---- CopyWartung -----------------------------------------------------------------

std::optional<QString> MaintenanceListSection::CopyWartung(int newWrtId) {
    // Finding the source and copying share one transaction, so both work on the same state and the
    // copied data become permanent only with the commit. A failure on the way leaves before that.
    try {
        db::Transaction transaction(dbMain());
        const std::optional<int> source =
            MaintenanceCopy::latestOther(transaction, m_context.shownPlantId(), newWrtId);
        // The new record itself is excluded from the search, so it cannot become its own source.
        // Finding none is reported here and returned as no error, and the caller keeps the empty
        // maintenance.
        if (!source) {
            ShowDialog(
                QStringLiteral("Wartungsdaten nicht übernommen"),
                QStringLiteral("Die letzten Wartungsdaten konnten nicht übernommen werden, da ein Fehler bei "
                               "der Ermittlung der letzten Wartung aufgetreten ist.\r[\"WrtID_NEW = "
                               "WrtID_OLD\"]"),
                kOkButton);
            return std::nullopt;
        }
        MaintenanceCopy::copy(transaction, *source, newWrtId);
        transaction.commit();
        return std::nullopt;
    } catch (const MaintenanceCopyError& error) {
        // This message goes to the user as it is; a database error below is also logged and gets
        // an introductory sentence.
        return error.message();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return QStringLiteral("Die letzten Wartungsdaten konnten nicht übernommen werden. Grund: ") +
               error.message();
    }
}

// Undoes createMaintenance, whose transaction is already committed and can no longer be rolled
// back. Returns the sentence for the user that says which state the database is in now.
QString MaintenanceListSection::removeUncopied(int newWrtId) {
    try {
        db::Transaction transaction(dbMain());
        MaintenanceStore::remove(transaction, newWrtId);
        transaction.commit();
        return QStringLiteral("Die neue Wartung wurde nicht angelegt.");
    } catch (const db::DbError& error) {
        db::logDbError(error);
        // The empty record still exists, so the list is refilled to show it; the caller returns
        // without doing so.
        FillGrids();
        return QStringLiteral("Die neue Wartung wurde angelegt, ist aber leer und konnte nicht wieder "
                              "gelöscht werden. Grund: ") +
               error.message();
    }
}

// ---- Löschen -------------------------------------------------------------------

void MaintenanceListSection::agbWartungLoeschen1Click() {
    // Tested here as well as through the disabled button, so the lock also holds for a direct
    // call.
    if (m_readOnly)
        return;
    // Applies to any open maintenance window, whichever maintenance it shows.
    if (maintenanceWindowExists()) {
        ShowDialog(
            QStringLiteral("Wartung nicht gelöscht"),
            QStringLiteral("Wartungen können nicht gelöscht werden, wenn das Wartungsformular geöffnet "
                           "ist.\r\rBitte schließen Sie erst das Wartungsformular."),
            kOkButton);
        return;
    }
    // Only the first button deletes; any other result of the dialog leaves the record alone.
    if (ShowDialog(
            QStringLiteral("Wartung löschen"), QStringLiteral("Möchten Sie diese Wartung wirklich löschen?"),
            {true, QStringLiteral("&Ja"), QStringLiteral("Wartung löschen")},
            {true, QStringLiteral("&Nein"), QStringLiteral("Wartung nicht löschen")}) != sys::kDialogFirst)
        return;
    const int wrtId = selectedWrtId();
    {
        // A database error is not caught here: it leaves the method before the refresh, and the
        // grid keeps showing the record.
        db::Transaction transaction(dbMain());
        MaintenanceStore::remove(transaction, wrtId);
        transaction.commit();
    }
    FillGrids();
    // The deleted maintenance may have been the latest one, on which the next date is based.
    CalcWartungstermin();
}

} // namespace k4::plants
