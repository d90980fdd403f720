/*
 * Shows which plants and settings are locked and by whom, and clears such locks after a warning.
 * The lock functions are read into the widgets by FillForm and FillGrids; the three unlock
 * handlers each ask through confirmed, clear the lock and then call Reload, so the window shows
 * what the database holds afterwards and not what the click assumed. The constructor depends on
 * its order: first the pages with their widgets, then BuildForm for the shape of the grid, then
 * the filling. No list of plants is kept in the object, so the id column of the grid is the link
 * from a selected row back to its plant.
 */
#include "uFormDatensperrung.h"

#include "uFormDialog.h"
#include "uLocks.h"
#include "uMain.h"
#include "uMisc.h"

#include "platform/db/EventGuard.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace k4::core {

namespace {

// The holder text that stands for "no lock". FillForm treats everything else as locked, an empty
// text included, so this has to agree with what SettingsLockHolder returns for a free lock.
const QString kFree = QStringLiteral("-");
const QString kWarning = QStringLiteral(
    "Machen Sie hier nur Änderungen, wenn Sie sich vollständig sicher sind, dass die entspr. Objekte nicht "
    "tatsächlich gesperrt sein können! Sonst besteht Datenverlustgefahr!");
// Joined to each unlock question by confirmed, whereas kWarning stands permanently on both pages.
const QString kUnlockWarning = QStringLiteral(
    "Bitte machen Sie dies nur, wenn Sie sich ABSOLUT sicher sind, dass niemand diese Daten bearbeitet, "
    "ansonsten kann es zu schwerem Datenverlust kommen!");

// The grid's columns and the field of a listed plant each shows; the last
// column shows whether the holder is still connected to the database.
struct GridColumn {
    const char* caption;
    int width;
    // A pointer to member lets FillGrids copy a plant into its row with one loop. It is null for
    // the connection column, which has no field in LockedPlant, and must not be dereferenced
    // there.
    QString LockedPlant::*field;
};
// These indexes repeat positions in kColumns, so moving a column there means changing them here.
// The column without a field has to stay last, because FillGrids ends its copying loop at
// kConnectionColumn.
constexpr int kIdColumn = 0;
constexpr int kPlantColumn = 7;       // LockAn, a check box
constexpr int kMaintenanceColumn = 8; // LockWa, a check box
constexpr int kConnectionColumn = 9;
// The id has width 0 because the user does not need it, but the column has to exist:
// agbAEntsperrenClick reads the plant's id from it. The captions are UTF-8 and BuildForm decodes
// them as such, which "Straße" needs.
const std::array<GridColumn, 10> kColumns{{
    {"[id]", 0, &LockedPlant::anlId},
    {"Erlaubnisnr.", 96, &LockedPlant::permitNumber},
    {"Gemeindekennnr.", 118, &LockedPlant::municipalityCode},
    {"Ort", 80, &LockedPlant::town},
    {"Straße", 40, &LockedPlant::street},
    {"Hausnr.", 90, &LockedPlant::houseNumber},
    {"IP-Adresse", 118, &LockedPlant::holder},
    {"Anla", 34, &LockedPlant::plantFlag},
    {"Wart", 34, &LockedPlant::maintenanceFlag},
    {"Verbindung", 80, nullptr},
}};

// Whether a lock's holder still has a session on the database: a held lock
// without one was left behind by a crash or a lost connection.
QString connectionText(const std::optional<QSet<QString>>& connected, const QString& holder) {
    // No set at all differs from an empty set: without a set each holder is reported as
    // "unbekannt", with an empty one as "keine". Merging the two cases would make a lock look
    // abandoned when nothing is known about its holder.
    if (!connected)
        return QStringLiteral("unbekannt");
    return connected->contains(holder) ? QStringLiteral("besteht") : QStringLiteral("keine");
}

// Makes a new label per call, since a widget can sit in one layout only and both pages show the
// warning. Only the prefix is markup; the text itself is escaped so that Qt shows it literally.
QLabel* warning(QWidget* parent) {
    auto* text = new QLabel(QStringLiteral("<b>ACHTUNG:</b> ") + kWarning.toHtmlEscaped(), parent);
    text->setWordWrap(true);
    return text;
}

} // namespace

TfrmDatensperrung::TfrmDatensperrung(TfrmMain& main)
    : MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Datensperrung")),
                      .positionName = QStringLiteral("Datensperrung"),
                      .helpPage = QStringLiteral("datensperrung.html"),
                      .helpHint = QStringLiteral("Hilfe zu Datensperrung"),
                      .clientSize = QSize(713, 481)})
    , m_main(main) {
    setObjectName(QStringLiteral("frmDatensperrung"));
    // Tells the main window that this window exists; FormClose takes it back, so the two have to
    // stay a pair.
    m_main.DatensperrungOpen = true;

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(ui::boldHeadline(QStringLiteral("Datensperrung"), body()));
    // The order of the tabs fixes their indexes: 0 is the plants, 1 the other objects.
    // ShowFirstPage and the end of the constructor select pages by these numbers.
    apcDatensperrung = new k4::ui::PageControl(body());
    apcDatensperrung->setObjectName(QStringLiteral("apcDatensperrung"));
    apcDatensperrung->addTab(buildPlantsPage(), QStringLiteral(" gesperrte Anlagen "));
    apcDatensperrung->addTab(buildOtherObjectsPage(), QStringLiteral(" andere gesperrte Objekte "));
    layout->addWidget(apcDatensperrung);

    btnClear =
        ui::namedButton(QStringLiteral("btnClear"), QStringLiteral("!! ClearForm !!"), QString(), body());
    btnClear->setVisible(DebugSwitchOn());
    agbEinlesen =
        ui::namedButton(QStringLiteral("agbEinlesen"), QStringLiteral("&Einlesen"),
                        QStringLiteral("Diese Daten aus den gespeicherten Firmendaten neu einlesen"), body());
    agbSchliessen = ui::namedButton(QStringLiteral("agbSchliessen"), QStringLiteral("&Schließen"),
                                    QStringLiteral("Fenster schließen"), body());
    buttonBar()->insertWidget(0, btnClear);
    buttonBar()->addWidget(agbEinlesen);
    buttonBar()->addWidget(agbSchliessen);
    // ClearForm changes widgets and leaves the locks alone, so it is connected without the
    // database wrapper that the reading and unlocking slots have.
    connect(btnClear, &QPushButton::clicked, this, [this] { ClearForm(); });
    connect(agbEinlesen, &QPushButton::clicked, this, k4::db::silently([this](bool) { Reload(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, &QWidget::close);

    BuildForm();
    // One guard covers both fills, so an exception from FillForm skips FillGrids as well.
    // BuildForm has to come earlier because FillGrids writes into the columns it sets up.
    k4::db::guarded([this] {
        FillForm();
        FillGrids();
    });
    // The dialog is modal, so the constructor waits here for the answer. The locks were read
    // before it, and the values on show are as old as the time the user takes; "&Einlesen" reads
    // them again.
    ShowDialog(QStringLiteral("Datenkonsistenz"),
               QStringLiteral(
                   "Bitte machen Sie hier nur im Notfall Änderungen, da die Entsperrung gesperrter Objekte "
                   "die Datenbank zerstören kann.\n\nWenden Sie sich bei Fragen bitte an Ihren "
                   "Administrator."),
               kOkButton);
    apcDatensperrung->setCurrentIndex(1);
}

void TfrmDatensperrung::FormClose() {
    m_main.DatensperrungOpen = false;
}

void TfrmDatensperrung::ShowFirstPage() {
    apcDatensperrung->setCurrentIndex(0);
}

// Creates the widgets without filling them. It assigns asgAnlagen, which BuildForm, ClearForm and
// FillGrids use, so it has to run before them.
QWidget* TfrmDatensperrung::buildPlantsPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Momentan gesperrte Anlagen"), page));
    layout->addWidget(warning(page));
    asgAnlagen = new k4::ui::StringGrid(page);
    asgAnlagen->setObjectName(QStringLiteral("asgAnlagen"));
    asgAnlagen->setToolTip(QStringLiteral("gesperrte Anlagen"));
    layout->addWidget(asgAnlagen);
    auto* buttons = new QHBoxLayout;
    agbAEntsperren = ui::namedButton(QStringLiteral("agbAEntsperren"), QStringLiteral("Sperrung aufheben"),
                                     QStringLiteral("Ausgewählte Anlage entsperren"), page);
    agbAAlleKEntsperren =
        ui::namedButton(QStringLiteral("agbAAlleKEntsperren"), QStringLiteral("Alle Sperrungen aufheben"),
                        QStringLiteral("Alle obigen Anlagen entsperren"), page);
    buttons->addWidget(agbAEntsperren);
    buttons->addWidget(agbAAlleKEntsperren);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(agbAEntsperren, &QPushButton::clicked, this,
            k4::db::silently([this](bool) { agbAEntsperrenClick(); }));
    connect(agbAAlleKEntsperren, &QPushButton::clicked, this,
            k4::db::silently([this](bool) { agbAAlleKEntsperrenClick(); }));
    return page;
}

QWidget* TfrmDatensperrung::buildOtherObjectsPage() {
    auto* page = new QWidget(body());
    auto* layout = new QVBoxLayout(page);
    auto* state = new QHBoxLayout;
    state->addWidget(new QLabel(QStringLiteral("Einstellungen"), page));
    lblEinstellungen = new QLabel(page);
    lblEinstellungen->setObjectName(QStringLiteral("lblEinstellungen"));
    state->addWidget(lblEinstellungen);
    // Both pictures are created side by side; showLockState later hides one of them.
    imgGesperrt = new QLabel(page);
    imgGesperrt->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(24, 24));
    imgOffen = new QLabel(page);
    imgOffen->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(24, 24));
    state->addWidget(imgGesperrt);
    state->addWidget(imgOffen);
    state->addStretch();
    layout->addLayout(state);
    auto* holder = new QHBoxLayout;
    holder->addWidget(new QLabel(QStringLiteral("sperrende IP-Adresse"), page));
    edtEinstellungen = new QLineEdit(page);
    edtEinstellungen->setObjectName(QStringLiteral("edtEinstellungen"));
    edtEinstellungen->setReadOnly(true);
    holder->addWidget(edtEinstellungen);
    agbEEntsperren = ui::namedButton(QStringLiteral("agbEEntsperren"), QStringLiteral("entsperren"),
                                     QStringLiteral("Einstellungen entsperren"), page);
    holder->addWidget(agbEEntsperren);
    layout->addLayout(holder);
    lblEinstellungenVerbindung = new QLabel(page);
    lblEinstellungenVerbindung->setObjectName(QStringLiteral("lblEinstellungenVerbindung"));
    layout->addWidget(lblEinstellungenVerbindung);
    layout->addWidget(warning(page));
    layout->addStretch();
    connect(agbEEntsperren, &QPushButton::clicked, this,
            k4::db::silently([this](bool) { agbEEntsperrenClick(); }));
    return page;
}

void TfrmDatensperrung::BuildForm() {
    asgAnlagen->setColumnCount(static_cast<int>(kColumns.size()));
    // One header row and one blank row are the smallest grid this window uses. ClearForm and
    // FillGrids keep to the same minimum.
    asgAnlagen->setRowCount(2);
    asgAnlagen->setFixedRows(1);
    // Whole rows and a single selection fit agbAEntsperrenClick, which takes the current row as
    // the one plant to unlock.
    asgAnlagen->setSelectionBehavior(QAbstractItemView::SelectRows);
    asgAnlagen->setSelectionMode(QAbstractItemView::SingleSelection);
    asgAnlagen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asgAnlagen->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    asgAnlagen->setColumnCaptionHints(true);
    asgAnlagen->setScrollHintsShown(true);
    asgAnlagen->setScrollHintCaptions(true);
    asgAnlagen->setScrollHintColumn(1);
    for (int column = 0; column < asgAnlagen->columnCount(); ++column) {
        asgAnlagen->setCellText(0, column, QString::fromUtf8(kColumns[column].caption));
        asgAnlagen->setGridColumnWidth(column, kColumns[column].width);
    }
    if (DebugSwitchOn())
        asgAnlagen->setGridColumnWidth(kIdColumn, 40);
}

void TfrmDatensperrung::ClearForm() {
    // If the reading that follows in Reload fails, this placeholder stays visible instead of an
    // outdated lock state, and the settings button stays disabled.
    lblEinstellungen->setText(QStringLiteral("XXXXXXXX"));
    edtEinstellungen->clear();
    lblEinstellungenVerbindung->clear();
    agbEEntsperren->setEnabled(false);
    asgAnlagen->setRowCount(2);
    emptyPlantRows();
}

// Every row below the header loses its cells, the check boxes included.
void TfrmDatensperrung::emptyPlantRows() {
    for (int row = 1; row < asgAnlagen->rowCount(); ++row) {
        // takeItem hands the item over to the caller, so it is deleted here. For an empty cell it
        // returns null, which delete ignores. Row 0 is left out because it holds the captions.
        for (int column = 0; column < asgAnlagen->columnCount(); ++column)
            delete asgAnlagen->takeItem(row, column);
    }
}

// Keeps the text, the two pictures and the button in step: exactly one picture is shown, and
// unlocking is offered only for a held lock.
void TfrmDatensperrung::showLockState(bool locked) {
    lblEinstellungen->setText(locked ? QStringLiteral("GESPERRT") : QStringLiteral("NICHT GESPERRT"));
    imgGesperrt->setVisible(locked);
    imgOffen->setVisible(!locked);
    agbEEntsperren->setEnabled(locked);
}

void TfrmDatensperrung::FillForm() {
    const QString holder = SettingsLockHolder();
    edtEinstellungen->setText(holder);
    showLockState(holder != kFree);
    // The conditional asks for the connected holders only when there is a lock. A holder of "-"
    // gives "NICHT GESPERRT" above and leaves this line empty.
    lblEinstellungenVerbindung->setText(holder == kFree ? QString()
                                                        : QStringLiteral("Verbindung: ") +
                                                              connectionText(ConnectedLockHolders(), holder));
}

void TfrmDatensperrung::FillGrids() {
    const std::vector<LockedPlant> plants = LockedPlants();
    // One row per plant plus the header, but at least two: 3 plants give 4 rows, and none gives
    // max(1, 2) = 2, a blank row under the header.
    asgAnlagen->setRowCount(std::max(static_cast<int>(plants.size()) + 1, 2));
    // Changing the row count leaves the cells of the remaining rows in place, so old texts and
    // check boxes have to go before the new plants are written.
    emptyPlantRows();
    agbAEntsperren->setEnabled(!plants.empty());
    agbAAlleKEntsperren->setEnabled(!plants.empty());
    // Asked once for the whole list, not per row, so all rows are judged against the same set of
    // connections. With no plants there is nothing to judge and the query is spared.
    const auto connected = plants.empty() ? std::nullopt : ConnectedLockHolders();
    for (std::size_t record = 0; record < plants.size(); ++record) {
        // Row 0 is the header, so record 0 lands in row 1.
        const int row = static_cast<int>(record) + 1;
        for (int column = 0; column < kConnectionColumn; ++column)
            asgAnlagen->setCellText(row, column, plants[record].*kColumns[column].field);
        asgAnlagen->setCellText(row, kConnectionColumn, connectionText(connected, plants[record].holder));
        // The copying loop has put the two flags into their cells as text. That text has to be
        // read for the check box before it is blanked. A flag other than "1", an empty one
        // included, gives an unticked box, and the cell is locked against editing because it only
        // displays.
        for (const int column : {kPlantColumn, kMaintenanceColumn}) {
            asgAnlagen->addCheckBox(row, column, asgAnlagen->cellText(row, column) == QLatin1String("1"));
            asgAnlagen->setCellText(row, column, QString());
            asgAnlagen->setCellReadOnly(row, column, true);
        }
    }
    // "Sperrung aufheben" works on the first plant until the user picks another.
    if (!plants.empty())
        asgAnlagen->setCurrentCell(1, 1);
}

void TfrmDatensperrung::Reload() {
    // Clearing first means that a failed reading leaves an empty form and no rows from the
    // previous one.
    ClearForm();
    FillForm();
    FillGrids();
}

bool TfrmDatensperrung::confirmed(const QString& title, const QString& question, const QString& yesHint,
                                  const QString& noHint) {
    // Only the first button counts as consent. "&Nein" returns 7 and closing the dialog returns 2,
    // so both leave the lock as it is.
    return ShowDialog(title, question + QStringLiteral("\n\n") + kUnlockWarning,
                      {true, QStringLiteral("&Ja"), yesHint},
                      {true, QStringLiteral("&Nein"), noHint}) == k4::sys::kDialogFirst;
}

void TfrmDatensperrung::agbAEntsperrenClick() {
    const int row = asgAnlagen->currentRow();
    bool isPlant = false;
    // The id is read before the question is asked, so the plant unlocked is the one that was
    // selected at the click.
    const int anlId = asgAnlagen->cellText(row, kIdColumn).toInt(&isPlant);
    // Row 0 is the header and -1 means that no cell is current. The number check also catches the
    // blank row of an empty list, which has no id.
    if (row < 1 || !isPlant) {
        ShowDialog(QStringLiteral("Keine Anlage ausgewählt"),
                   QStringLiteral("Bitte wählen Sie in der Liste die Anlage aus, die entsperrt werden soll."),
                   kOkButton);
        return;
    }
    if (!confirmed(QStringLiteral("Anlage entsperren"),
                   QStringLiteral("Wollen Sie diese Anlage wirklich entsperren?"),
                   QStringLiteral("Ausgewählte Anlage entsperren"),
                   QStringLiteral("Ausgewählte Anlage gesperrt lassen")))
        return;
    ClearPlantLock(anlId);
    Reload();
}

void TfrmDatensperrung::agbAAlleKEntsperrenClick() {
    if (!confirmed(QStringLiteral("Anlagen entsperren"),
                   QStringLiteral("Wollen Sie wirklich ALLE Anlagen entsperren?"),
                   QStringLiteral("ALLE Anlagen entsperren"),
                   QStringLiteral("ALLE Anlagen nicht entsperren")))
        return;
    // No ids are passed, so what gets cleared does not depend on the rows on show, which date from
    // the last reading.
    ClearAllCustomerLocks();
    Reload();
}

void TfrmDatensperrung::agbEEntsperrenClick() {
    if (!confirmed(QStringLiteral("Einstellungen entsperren"),
                   QStringLiteral("Wollen Sie die Einstellungen wirklich entsperren?"),
                   QStringLiteral("Einstellungen entsperren"),
                   QStringLiteral("Einstellungen nicht entsperren")))
        return;
    // A settings window that still held this lock finds it gone in its WriteForm, where
    // ConfirmSettingsLock fails and nothing is saved.
    ClearSettingsLock();
    Reload();
}

void TfrmDatensperrung::showEvent(QShowEvent* event) {
    MdiChild::showEvent(event);
    // A window can be shown again, for instance after being minimised; the flag keeps the focus
    // where the user left it then. Starting on the close button means that a first press of the
    // space bar does not unlock anything.
    if (!m_focusSet) {
        m_focusSet = true;
        agbSchliessen->setFocus();
    }
}

} // namespace k4::core
