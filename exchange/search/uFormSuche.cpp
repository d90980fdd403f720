/*
 * Builds the search window with one criteria page per kind of search, turns the active page into a
 * criteria record and hands it to SearchEngine, which fills the results and the details grid. The
 * tab index doubles as the kind number: it picks the record, sets up the grids and decides which
 * buttons are on. The constructor has to create pages, grids and buttons first, then connect the
 * criteria and point the engine at connection and grids, and only then run BuildForm, which fills
 * the lists through dbSuche and sets the dates. Changing the page drops the shown results, so
 * opening and exporting rows can rely on the active page's kind. A database error during the list
 * filling or a search is logged and the window stays open.
 */
#include "uFormSuche.h"

#include "exchange/export/uTransvoys_Klarion4.h"

#include "core/PlantWindowInterface.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/BusyWindow.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NamedWidgets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"
#include "store/LookupStore.h"
#include "store/ReadDates.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>

namespace k4::exchange {

using namespace k4;
using core::ChildWindow;
using core::TfrmMain;

namespace {

const QString kFilterHint = QStringLiteral("Diesen Filter aktivieren/deaktivieren");
const QString kListHint = QStringLiteral("Eintrag auswählen");
const QString kDateHint = QStringLiteral("Datum auswählen");
const QString kNumberHint = QStringLiteral("Wert eingeben");
const QString kTextHint = QStringLiteral("Text eingeben (Wildcards mit \"*\" werden unterstützt)");
const QString kNoResults = QStringLiteral("Keine Ergebnisse");
// First entry of the year list and also the offset between list index and year. Filling,
// preselecting and reading the list all count from it, so index 24 stands for 2024 in each of
// them.
constexpr int kFirstYear = 2000;
constexpr int kTextLimit = 255; // what a text criterion compares at most

// The client area when the window opens, where the criteria fit into it.
constexpr QSize kClientSize(925, 564);

// The position in this list is the status number: the criteria record takes the index of the
// chosen entry, and periodOn compares the same index with kStatusFuenfJahre. Reordering or
// inserting texts therefore changes what is searched, not just what is shown.
const QStringList kStatusTexts = {
    QStringLiteral("Zu Bestellen"),
    QStringLiteral("Abfuhr bestellt"),
    QStringLiteral("Abfuhr erfolgt"),
    QStringLiteral("Gebührenbescheid versendet"),
    QStringLiteral("Gebührenbescheid eingegangen"),
    QStringLiteral("Abfuhr liegt mehr als 5 Jahre zurück"),
};

using ui::BusyWindow;

// The box starts unticked, as a new QCheckBox does, so a criterion takes no part in the search
// until the user switches it on.
QCheckBox* filterBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setToolTip(kFilterHint);
    return box;
}

// Returns the widget with its own type, so a call can wrap the new expression and its result can
// still be used as the concrete control, or be passed on to wholeEntries.
template <typename Widget> Widget* named(Widget* widget, const QString& name, const QString& hint) {
    widget->setObjectName(name);
    widget->setToolTip(hint);
    return widget;
}

QLineEdit* textField(const QString& name, QWidget* parent) {
    auto* edit = named(new QLineEdit(parent), name, kTextHint);
    edit->setMaxLength(kTextLimit);
    return edit;
}

ui::SpinEdit* numberField(const QString& name, int maximum, int value, QWidget* parent) {
    auto* edit = named(new ui::SpinEdit(parent), name, kNumberHint);
    // An empty field is not allowed, so the number criteria have a value whenever their box is
    // ticked. The value_or(0) in criteriaOfActivePage is just the fallback that the optional
    // return type asks for.
    edit->setAllowEmpty(false);
    edit->setRange(0, maximum);
    edit->setValue(value);
    return edit;
}

// A list is as wide as its widest entry, also after it was filled anew.
template <typename List> List* wholeEntries(List* list) {
    // AdjustToContents makes the size hint follow the entries when they change, and the Minimum
    // policy keeps the layout from squeezing the list below that hint. Both are needed for lists
    // that BuildForm fills long after the page was laid out.
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return list;
}

QComboBox* listField(const QString& name, const QStringList& entries, QWidget* parent) {
    auto* list = wholeEntries(named(new QComboBox(parent), name, kListHint));
    // Adding to an empty QComboBox selects the first entry, so a list built with entries starts at
    // index 0 unless the caller sets another one. A list built without entries stays at -1.
    list->addItems(entries);
    return list;
}

ui::ColumnComboBox* idListField(const QString& name, QWidget* parent) {
    auto* list = wholeEntries(named(new ui::ColumnComboBox(parent), name, kListHint));
    // Entries are pairs of text and id. The id column has width 0 and stays out of sight, while
    // currentId reads it and currentColumnText(0) gives the text, so whoever fills such a list
    // must keep this order.
    list->setColumns({250, 0});
    list->setIdColumn(1);
    list->setEditColumn(0);
    return list;
}

ui::DateEdit* dateField(const QString& name, QWidget* parent) {
    return named(new ui::DateEdit(parent), name, kDateHint);
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    return shown;
}

// A row of controls in one cell of a grid layout.
QWidget* row(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        // The controls were created as children of the page; here they move to the holder, which
        // then owns them and sits in the grid cell as one widget.
        widget->setParent(holder);
        layout->addWidget(widget);
    }
    // The stretch at the end takes the spare width of the cell, so the controls stay together at
    // the left instead of being spread over it.
    layout->addStretch(1);
    return holder;
}

// A check box that enables its controls while it is ticked.
void enables(QCheckBox* box, std::initializer_list<QWidget*> controls) {
    // The connected lambda outlives this call, but the array behind an initializer_list does not,
    // so the pointers are copied into a vector that the lambda can keep.
    const std::vector<QWidget*> list(controls);
    // The signal toggled comes on a change alone. Without this first pass the controls of an
    // unticked box would stay enabled until the box was clicked for the first time.
    for (QWidget* control : list)
        control->setEnabled(box->isChecked());
    QObject::connect(box, &QCheckBox::toggled, box, [list](bool on) {
        for (QWidget* control : list)
            control->setEnabled(on);
    });
}

// The five lines of a hint of page 2 (the fourth empty).
QString removalHint(const QString& column, const QString& rule) {
    return QStringList{QStringLiteral("Sucht nach dem Datum \"") + column + QLatin1Char('"'),
                       QStringLiteral("aus der Fäkalschlammabfuhr im Anlagenformular,"), rule, QString(),
                       QStringLiteral("Es wird nur der Status \"zu bestellen\" beachtet.")}
        .join(QLatin1Char('\r'));
}

} // namespace

// A database made before the search read its dates once when written lacks
// their tables; the search's administrator connection adds them (once, as the
// update tool does), so no search fails on such a database.
void TfrmSuche::AddMissingReadDates() {
    // A failure is logged and goes no further, because the constructor calls this and an exception
    // would keep the window from opening at all.
    try {
        store::EnsureReadDates(dbSuche.Database);
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
}

TfrmSuche::TfrmSuche(TfrmMain& main)
    : ui::MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Suche")),
                          .positionName = QStringLiteral("Suche"),
                          .helpPage = QStringLiteral("suche.html"),
                          .helpHint = QStringLiteral("Hilfe zur Suche"),
                          .clientSize = kClientSize})
    , m_main(main) {
    // The connection comes before the widgets because BuildForm, at the end of this constructor,
    // reads its lists through it. If it fails, the window still opens and agbSucheStartenClick
    // tries to connect again.
    setObjectName(QStringLiteral("frmSuche"));
    // A connection that fails is not reported here: the first query says so.
    if (dbSuche.Connect(4, core::DatabaseConnectString()))
        AddMissingReadDates();

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui::boldHeadline(QStringLiteral("Suche"), body()));
    auto* panel = new QWidget(body());
    panel->setObjectName(QStringLiteral("pnlSuche"));
    layout->addWidget(panel, 1);
    // Criteria at the top left, details at the top right, results below; the
    // results and details take the room the window has beyond the criteria.
    m_panelLayout = new QGridLayout(panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setColumnStretch(0, 2);
    m_panelLayout->setColumnStretch(1, 1);
    m_panelLayout->setRowStretch(1, 1);

    apcSuche = new ui::PageControl(panel);
    apcSuche->setObjectName(QStringLiteral("apcSuche"));
    // The tab row shows every kind of search at once.
    apcSuche->tabBar()->setUsesScrollButtons(false);
    apcSuche->tabBar()->setElideMode(Qt::ElideNone);
    m_panelLayout->addWidget(apcSuche, 0, 0);
    // The order of these calls fixes the kind numbers, from 0 for the plants to 5 for the
    // maintenance firms. The switch in criteriaOfActivePage and the calls into SearchEngine count
    // on it, so a tab cannot be moved or inserted here alone.
    apcSuche->addTab(buildAnlagenPage(), QStringLiteral(" Anlagen "));
    apcSuche->addTab(buildProtokollePage(), QStringLiteral(" Überfällige Protokolle "));
    apcSuche->addTab(buildSchlammabfuhrPage(), QStringLiteral(" Schlammabfuhr "));
    apcSuche->addTab(buildSchlammanteilePage(), QStringLiteral(" Schlammanteile "));
    apcSuche->addTab(buildSchlammentsorgungPage(), QStringLiteral(" Schlammentsorgung "));
    apcSuche->addTab(buildWartungsfirmenPage(), QStringLiteral(" Wartungsfirmen "));
    // One name per tab, in tab order. The loop below indexes this list by page number, so it must
    // have at least as many entries as there are tabs.
    const QStringList pageNames = {QStringLiteral("atsAnl"),  QStringLiteral("atsProt"),
                                   QStringLiteral("atsSAbf"), QStringLiteral("atsSAnt"),
                                   QStringLiteral("atsSEnt"), QStringLiteral("atsWFr")};
    for (int page = 0; page < apcSuche->count(); ++page)
        apcSuche->widget(page)->setObjectName(pageNames[page]);
    // The order matters: buildButtons connects signals of the results grid and of the expand
    // button that buildResults creates, and connectCriteria reads the check boxes the page
    // builders made.
    buildResults(panel);
    buildButtons();
    connectCriteria();

    // The engine is given plain pointers to the connection and the two grids. They have to be set
    // before BuildForm, which ends by having the engine set up the grids for the first page.
    SearchEngine.Connection = &dbSuche;
    SearchEngine.ResultsGrid = asgResults;
    SearchEngine.DetailsGrid = asgDetails;
    m_main.SucheOpen = true;
    BuildForm();
}

TfrmSuche::~TfrmSuche() {
    // FormClose clears the same flag. Doing it here as well covers a window that is destroyed
    // without having been closed first.
    m_main.SucheOpen = false;
    dbSuche.Disconnect();
}

void TfrmSuche::FormClose() {
    m_main.SucheOpen = false;
}

void TfrmSuche::showEvent(QShowEvent* event) {
    // The base class handles the event first; then the focus goes to the close button each time
    // the window is shown, so no criteria field has it at the start.
    ui::MdiChild::showEvent(event);
    agbSchliessen->setFocus();
}

// ---- Building ---------------------------------------------------------------

QWidget* TfrmSuche::buildAnlagenPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    chkAnlErlaubnisnummer =
        filterBox(QStringLiteral("chkAnlErlaubnisnummer"), QStringLiteral("Erlaubnisnummer"), page);
    aedAnlErlaubnisnummer = textField(QStringLiteral("aedAnlErlaubnisnummer"), page);
    chkAnlOrtsteil = filterBox(QStringLiteral("chkAnlOrtsteil"), QStringLiteral("Ort / Ortsteil"), page);
    aedAnlOrt = textField(QStringLiteral("aedAnlOrt"), page);
    aedAnlOrtsteil = textField(QStringLiteral("aedAnlOrtsteil"), page);
    // One check box switches both place and district on. With the district left at "*" the
    // comparison becomes LIKE "%", so a search by place alone is not narrowed by it; an empty
    // field would instead ask for an empty district.
    aedAnlOrtsteil->setText(QStringLiteral("*"));
    chkAnlBundesland = filterBox(QStringLiteral("chkAnlBundesland"), QStringLiteral("Bundesland"), page);
    cmbAnlBundesland = idListField(QStringLiteral("cmbAnlBundesland"), page);
    chkAnlVerband = filterBox(QStringLiteral("chkAnlVerband"), QStringLiteral("Verband"), page);
    cmbAnlVerband = idListField(QStringLiteral("cmbAnlVerband"), page);
    chkAnlVerfahren = filterBox(QStringLiteral("chkAnlVerfahren"), QStringLiteral("Verfahren"), page);
    cmbAnlVerfahren = idListField(QStringLiteral("cmbAnlVerfahren"), page);
    chkAnlWartungszeitraum =
        filterBox(QStringLiteral("chkAnlWartungszeitraum"), QStringLiteral("Wartungszeitraum"), page);
    dtpAnlWartungszeitraumVon = dateField(QStringLiteral("dtpAnlWartungszeitraumVon"), page);
    lblAnlWartungszeitraum = label(QStringLiteral("lblAnlWartungszeitraum"), QStringLiteral("-"), page);
    dtpAnlWartungszeitraumBis = dateField(QStringLiteral("dtpAnlWartungszeitraumBis"), page);
    chkAnlCSB = filterBox(QStringLiteral("chkAnlCSB"), QStringLiteral("Ablaufwert CSB größer als"), page);
    aseAnlCSB = numberField(QStringLiteral("aseAnlCSB"), 1000, 150, page);
    lblAnlCSB = label(QStringLiteral("lblAnlCSB"), QStringLiteral("mg/l"), page);
    chkAnlBSB5 = filterBox(QStringLiteral("chkAnlBSB5"), QStringLiteral("Ablaufwert BSB5 größer als"), page);
    aseAnlBSB5 = numberField(QStringLiteral("aseAnlBSB5"), 1000, 40, page);
    lblAnlBSB5 = label(QStringLiteral("lblAnlBSB5"), QStringLiteral("mg/l"), page);
    chkAnlEigenwartung =
        filterBox(QStringLiteral("chkAnlEigenwartung"), QStringLiteral("Mit Eigenwartung"), page);
    cmbAnlEigenwartung =
        listField(QStringLiteral("cmbAnlEigenwartung"), {QStringLiteral("Nein"), QStringLiteral("Ja")}, page);
    // Preselects "Ja", since somebody who ticks this box mostly wants the plants that have it. The
    // criteria carry the index, 0 for "Nein" and 1 for "Ja", so the order of the two entries
    // counts.
    cmbAnlEigenwartung->setCurrentIndex(1);
    chkAnlBewertung = filterBox(QStringLiteral("chkAnlBewertung"), QStringLiteral("Bewertung"), page);
    cmbAnlBewertung = listField(QStringLiteral("cmbAnlBewertung"),
                                {QStringLiteral("Anlage ohne sichtbare Mängel"),
                                 QStringLiteral("Anlage mit leichten Mängeln"),
                                 QStringLiteral("Anlage mit schweren Mängeln")},
                                page);

    const std::vector<std::pair<QCheckBox*, QWidget*>> left = {
        {chkAnlErlaubnisnummer, aedAnlErlaubnisnummer},
        {chkAnlOrtsteil, row({aedAnlOrt, aedAnlOrtsteil}, page)},
        {chkAnlBundesland, cmbAnlBundesland},
        {chkAnlVerband, cmbAnlVerband},
        {chkAnlVerfahren, cmbAnlVerfahren},
    };
    const std::vector<std::pair<QCheckBox*, QWidget*>> right = {
        {chkAnlWartungszeitraum,
         row({dtpAnlWartungszeitraumVon, lblAnlWartungszeitraum, dtpAnlWartungszeitraumBis}, page)},
        {chkAnlCSB, row({aseAnlCSB, lblAnlCSB}, page)},
        {chkAnlBSB5, row({aseAnlBSB5, lblAnlBSB5}, page)},
        {chkAnlEigenwartung, cmbAnlEigenwartung},
        {chkAnlBewertung, cmbAnlBewertung},
    };
    // Both lists are read with one index, and the left one sets the number of lines. They have to
    // stay equally long, five entries each at present: a shorter right list would be read past its
    // end, and surplus entries in a longer one would not be placed.
    for (int line = 0; line < static_cast<int>(left.size()); ++line) {
        grid->addWidget(left[static_cast<size_t>(line)].first, line, 0);
        grid->addWidget(left[static_cast<size_t>(line)].second, line, 1);
        grid->addWidget(right[static_cast<size_t>(line)].first, line, 2);
        grid->addWidget(right[static_cast<size_t>(line)].second, line, 3);
    }
    return page;
}

QWidget* TfrmSuche::buildProtokollePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // This page has no check box: its date is the whole criterion and goes into each search of
    // this kind.
    dtpProtWartungstermin = dateField(QStringLiteral("dtpProtWartungstermin"), page);
    grid->addWidget(new QLabel(QStringLiteral("Vorgesehener Wartungstermin"), page), 0, 0);
    grid->addWidget(dtpProtWartungstermin, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TfrmSuche::buildSchlammabfuhrPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    chkSAbfAbfuhrSofort = filterBox(QStringLiteral("chkSAbfAbfuhrSofort"),
                                    QStringLiteral("Schlammabfuhr sofort erforderlich"), page);
    cmbSAbfAbfuhrSofort = listField(QStringLiteral("cmbSAbfAbfuhrSofort"),
                                    {QStringLiteral("Nein"), QStringLiteral("Ja")}, page);
    cmbSAbfAbfuhrSofort->setCurrentIndex(1);
    chkSAbfQuartalJahr = filterBox(QStringLiteral("chkSAbfQuartalJahr"),
                                   QStringLiteral("Schlammabfuhr erforderlich in Quartal und Jahr"), page);
    cmbSAbfQuartal =
        listField(QStringLiteral("cmbSAbfQuartal"),
                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, page);
    QStringList years;
    // The list runs up to next year, so removals that are planned ahead can be found. In 2024 it
    // holds 2000 to 2025, which is 26 entries. It is built once and does not grow while the window
    // stays open over New Year.
    const int lastYear = sys::services().today().year() + 1;
    for (int year = kFirstYear; year <= lastYear; ++year)
        years.append(QString::number(year));
    cmbSAbfJahr = listField(QStringLiteral("cmbSAbfJahr"), years, page);
    lblSAbfQuartalJahr = label(QStringLiteral("lblSAbfQuartalJahr"), QStringLiteral(" / "), page);
    chkSAbfLetzte =
        filterBox(QStringLiteral("chkSAbfLetzte"), QStringLiteral("Letzte Schlammabfuhr vor"), page);
    dtpSAbfLetzte = dateField(QStringLiteral("dtpSAbfLetzte"), page);
    grid->addWidget(chkSAbfAbfuhrSofort, 0, 0);
    grid->addWidget(cmbSAbfAbfuhrSofort, 0, 1);
    grid->addWidget(chkSAbfQuartalJahr, 1, 0);
    grid->addWidget(row({cmbSAbfQuartal, lblSAbfQuartalJahr, cmbSAbfJahr}, page), 1, 1);
    grid->addWidget(chkSAbfLetzte, 2, 0);
    grid->addWidget(dtpSAbfLetzte, 2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TfrmSuche::buildSchlammanteilePage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    const QStringList names = {QStringLiteral("aseSSAntKammer1"), QStringLiteral("aseSSAntKammer2"),
                               QStringLiteral("aseSSAntKammer3"), QStringLiteral("aseSSAntKammer4"),
                               QStringLiteral("aseSSAntGesamt")};
    // Fields 0 to 3 are the chambers 1 to 4 and field 4 is the total. criteriaOfActivePage pairs
    // the same array with the minimums by position, so both orders must agree.
    for (int field = 0; field < static_cast<int>(aseSSAnt.size()); ++field) {
        const QString caption = field < 4 ? QStringLiteral("Kammer %1 min.").arg(field + 1)
                                          : QStringLiteral("Gesamte Vorklärung min.");
        // A reference to the array slot, so the assignment below stores the new field in the
        // member and not merely in a local pointer.
        auto*& edit = aseSSAnt[static_cast<size_t>(field)];
        edit = numberField(names[field], 100, 0, page);
        grid->addWidget(new QLabel(caption, page), field, 0);
        grid->addWidget(edit, field, 1);
        grid->addWidget(new QLabel(QStringLiteral("%"), page), field, 2);
    }
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* TfrmSuche::buildSchlammentsorgungPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int line = 0;
    // Both rows are built by the same code and differ just in their letter, which goes into the
    // object names: row A gets "chkSEntStatusA" and, through %1, "dtpSEntZeitraumAVon". Inside the
    // loop the name row means the StatusRow and hides the helper function row.
    for (auto [row, letter] :
         {std::pair{&SEntA, QStringLiteral("A")}, std::pair{&SEntB, QStringLiteral("B")}}) {
        row->chkStatus =
            filterBox(QStringLiteral("chkSEntStatus") + letter, QStringLiteral("Status (Zeitraum)"), page);
        row->cmbStatus = listField(QStringLiteral("cmbSEntStatus") + letter, kStatusTexts, page);
        row->dtpVon = dateField(QStringLiteral("dtpSEntZeitraum%1Von").arg(letter), page);
        row->lblZeitraum = label(QStringLiteral("lblSEntZeitraum") + letter, QStringLiteral("-"), page);
        row->dtpBis = dateField(QStringLiteral("dtpSEntZeitraum%1Bis").arg(letter), page);
        grid->addWidget(row->chkStatus, line, 0);
        grid->addWidget(row->cmbStatus, line, 1);
        grid->addWidget(row->dtpVon, line, 2);
        grid->addWidget(row->lblZeitraum, line, 3);
        grid->addWidget(row->dtpBis, line, 4);
        ++line;
    }
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(5, 1);
    return page;
}

QWidget* TfrmSuche::buildWartungsfirmenPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The list is empty here because the firms come from the database; BuildForm fills it and
    // selects the first one.
    cmblWFrWartungsfirma = listField(QStringLiteral("cmblWFrWartungsfirma"), {}, page);
    grid->addWidget(new QLabel(QStringLiteral("Wartungsfirma"), page), 0, 0);
    grid->addWidget(cmblWFrWartungsfirma, 0, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

void TfrmSuche::buildResults(QWidget* panel) {
    fraDetails = new QFrame(panel);
    fraDetails->setObjectName(QStringLiteral("fraDetails"));
    fraDetails->setFrameShape(QFrame::StyledPanel);
    auto* detailsLayout = new QVBoxLayout(fraDetails);
    detailsLayout->addWidget(new QLabel(QStringLiteral("Details"), fraDetails));
    // The grid starts as two columns without visible headers, a fixed one of 120 pixels and one
    // that takes the remaining width. The engine fills it later through its DetailsGrid pointer.
    asgDetails = new ui::StringGrid(2, 2, fraDetails);
    asgDetails->setObjectName(QStringLiteral("asgDetails"));
    asgDetails->setToolTip(QStringLiteral("Suchergebnisse"));
    asgDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    asgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    asgDetails->setColumnCaptionHints(true);
    asgDetails->setScrollHintsShown(true);
    asgDetails->setScrollHintCaptions(true);
    asgDetails->horizontalHeader()->hide();
    asgDetails->verticalHeader()->hide();
    asgDetails->setColumnWidth(0, 120);
    asgDetails->horizontalHeader()->setStretchLastSection(true);
    detailsLayout->addWidget(asgDetails, 1);
    agbExpandCollapse = ui::namedButton(QStringLiteral("agbExpandCollapse"), QStringLiteral("Details"),
                                        QStringLiteral("Detailansicht vergrößern / verkleinern"), fraDetails);
    detailsLayout->addWidget(agbExpandCollapse);

    fraResults = new QFrame(panel);
    fraResults->setObjectName(QStringLiteral("fraResults"));
    fraResults->setFrameShape(QFrame::StyledPanel);
    auto* resultsLayout = new QVBoxLayout(fraResults);
    lblResults = label(QStringLiteral("lblResults"), kNoResults, fraResults);
    resultsLayout->addWidget(lblResults);
    asgResults = new ui::ResultsGrid(fraResults);
    asgResults->setObjectName(QStringLiteral("asgResults"));
    asgResults->setToolTip(QStringLiteral("Suchergebnisse"));
    asgResults->viewport()->setCursor(Qt::PointingHandCursor);
    resultsLayout->addWidget(asgResults, 1);
    // Has to come after both frames exist, because it places them in the panel's grid. It also
    // gives m_expandImage its first value, which the toggle at the end of BuildForm then reads.
    showDetailsLayout(false);
}

// Enlarged, the details reach down beside the results; reduced, they stay
// beside the criteria and the results take the whole width.
void TfrmSuche::showDetailsLayout(bool enlarged) {
    // A grid layout takes the span of a widget when it is added and offers no way to change it
    // afterwards, so both frames are taken out and added again. On the first call neither is in
    // the layout yet, and removing them does nothing.
    m_panelLayout->removeWidget(fraDetails);
    m_panelLayout->removeWidget(fraResults);
    // Enlarged, the details span rows 0 and 1 in column 1 and leave the results column 0 alone.
    // Reduced, they keep to row 0 and the results span both columns of row 1. The two spans must
    // change together, or the frames would overlap in the lower right cell.
    m_panelLayout->addWidget(fraDetails, 0, 1, enlarged ? 2 : 1, 1);
    m_panelLayout->addWidget(fraResults, 1, 0, 1, enlarged ? 1 : 2);
    // The image also serves as the record of the current state: agbExpandCollapseClick decides by
    // it which way to switch.
    m_expandImage = enlarged ? kDetailsEnlarged : kDetailsReduced;
}

void TfrmSuche::buildButtons() {
    // Each entry names the member that receives the button, so one loop can create the buttons and
    // store them in their own fields. The order of the table is the order in the button bar.
    struct ButtonSpec {
        QPushButton* TfrmSuche::*button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const ButtonSpec buttons[] = {
        {&TfrmSuche::agbSucheStarten, "agbSucheStarten", "Suche starten",
         "Suche nach Daten, die den obigen Angaben entsprechen"},
        {&TfrmSuche::agbAuswahlOeffnen, "agbAuswahlOeffnen", "Auswahl öffnen",
         "Ausgewählten Datensatz öffnen"},
        {&TfrmSuche::agbReportResults, "agbReportResults", "Bericht Ergebn.",
         "Die Ergebnisse als Bericht anzeigen"},
        {&TfrmSuche::agbReportDetails, "agbReportDetails", "Bericht Details",
         "Die Details als Bericht anzeigen"},
        {&TfrmSuche::agbExportXML, "agbExportXML", "Export XML", "Suchergebnis nach XML exportieren"},
        {&TfrmSuche::agbExportExcel, "agbExportExcel", "Export XLS",
         "Suchergebnis nach Excel (.XLS) exportieren"},
        {&TfrmSuche::agbExportCSV, "agbExportCSV", "Export CSV",
         "Suchergebnis nach Comma Seperated Value (.CSV) exportieren"},
        {&TfrmSuche::agbSchliessen, "agbSchliessen", "&Schließen", "Fenster schließen"},
    };
    int position = 0;
    for (const ButtonSpec& spec : buttons) {
        // The object names are plain ASCII, whereas captions and hints hold umlauts and have to be
        // decoded as UTF-8; read as Latin-1, "öffnen" would show two wrong characters in place of
        // the "ö".
        QPushButton* button = ui::namedButton(QString::fromLatin1(spec.name), QString::fromUtf8(spec.caption),
                                              QString::fromUtf8(spec.hint), this);
        this->*spec.button = button;
        // Counting the position up from 0 puts these buttons in table order ahead of whatever the
        // bar already contains.
        buttonBar()->insertWidget(position++, button);
    }
    // There is no result yet, so the buttons that need one start disabled. The loop above must
    // have run, since this uses the buttons through their members.
    setResultButtons(false, 0);

    connect(agbSucheStarten, &QPushButton::clicked, this,
            db::silently([this](bool) { agbSucheStartenClick(); }));
    connect(agbAuswahlOeffnen, &QPushButton::clicked, this,
            db::silently([this](bool) { agbAuswahlOeffnenClick(); }));
    connect(agbExportXML, &QPushButton::clicked, this, db::silently([this](bool) { agbExportXMLClick(); }));
    connect(agbReportResults, &QPushButton::clicked, this,
            db::silently([this](bool) { agbReportResultsClick(); }));
    connect(agbReportDetails, &QPushButton::clicked, this,
            db::silently([this](bool) { agbReportDetailsClick(); }));
    connect(agbExportExcel, &QPushButton::clicked, this,
            db::silently([this](bool) { agbExportExcelClick(); }));
    connect(agbExportCSV, &QPushButton::clicked, this, db::silently([this](bool) { agbExportCSVClick(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, [this] { close(); });
    connect(agbExpandCollapse, &QPushButton::clicked, this, [this] { agbExpandCollapseClick(); });
    connect(apcSuche, &ui::PageControl::pageChangedByUser, this,
            db::silently([this](int) { apcSucheChange(); }));
    // After the click's own handling, so that a double click still finds the grid as it left it.
    connect(asgResults, &ui::ResultsGrid::currentCellChanged, this, [this](int, int) {
        // The queued call carries no row: when it runs, the engine looks at the state of that
        // moment, and asgResultsClick checks HasResults again in case the results have gone in
        // between. With this window as its context, Qt drops the call if the window is destroyed
        // first.
        QMetaObject::invokeMethod(this, db::silently([this] { asgResultsClick(); }), Qt::QueuedConnection);
    });
    connect(asgResults, &ui::ResultsGrid::rowDoubleClicked, this,
            db::silently([this](int row) { asgResultsDblClickCell(row); }));
}

void TfrmSuche::connectCriteria() {
    // Each call also sets the starting state from its check box, so the criteria begin disabled.
    // The labels are in the lists too, so that a unit or a dash is greyed together with its field.
    enables(chkAnlErlaubnisnummer, {aedAnlErlaubnisnummer});
    enables(chkAnlOrtsteil, {aedAnlOrt, aedAnlOrtsteil});
    enables(chkAnlBundesland, {cmbAnlBundesland});
    enables(chkAnlVerband, {cmbAnlVerband});
    enables(chkAnlVerfahren, {cmbAnlVerfahren});
    enables(chkAnlWartungszeitraum,
            {dtpAnlWartungszeitraumVon, dtpAnlWartungszeitraumBis, lblAnlWartungszeitraum});
    enables(chkAnlCSB, {aseAnlCSB, lblAnlCSB});
    enables(chkAnlBSB5, {aseAnlBSB5, lblAnlBSB5});
    enables(chkAnlEigenwartung, {cmbAnlEigenwartung});
    enables(chkAnlBewertung, {cmbAnlBewertung});
    enables(chkSAbfAbfuhrSofort, {cmbSAbfAbfuhrSofort});
    enables(chkSAbfQuartalJahr, {cmbSAbfQuartal, cmbSAbfJahr, lblSAbfQuartalJahr});
    enables(chkSAbfLetzte, {dtpSAbfLetzte});
    for (StatusRow* row : {&SEntA, &SEntB}) {
        // A status row has two rules. The status list depends on the check box alone, while the
        // period depends on the box and on the chosen status, so statusRowChange looks after it on
        // changes of either one.
        enables(row->chkStatus, {row->cmbStatus});
        statusRowChange(*row);
        // The lambdas keep a pointer to the row, which is safe to hold because the rows are
        // members and the connections end with the window that owns both.
        connect(row->chkStatus, &QCheckBox::toggled, this, [this, row](bool) { statusRowChange(*row); });
        connect(row->cmbStatus, &QComboBox::activated, this, [this, row](int) { statusRowChange(*row); });
    }
    // The signal activated reports a choice by the user and not a change made by the program.
    // Filling the states in BuildForm does not trigger it, which is why BuildForm calls
    // FillAnlVerbaende itself.
    connect(cmbAnlBundesland, &QComboBox::activated, this,
            db::silently([this](int) { cmbAnlBundeslandChange(); }));
}

// Tells whether the row's two dates count: the box must be ticked and the status must come before
// kStatusFuenfJahre, because from there on the status brings its own time limit. It serves both
// the enabling of the date fields and the criteria record, so what is greyed is also left out of
// the search.
bool TfrmSuche::periodOn(const StatusRow& row) {
    return row.chkStatus->isChecked() && row.cmbStatus->currentIndex() < kStatusFuenfJahre;
}

void TfrmSuche::statusRowChange(const StatusRow& row) {
    const bool period = periodOn(row);
    for (QWidget* control : std::initializer_list<QWidget*>{row.dtpVon, row.dtpBis, row.lblZeitraum})
        control->setEnabled(period);
}

void TfrmSuche::cmbSEntStatusAChange() {
    statusRowChange(SEntA);
}

void TfrmSuche::cmbSEntStatusBChange() {
    statusRowChange(SEntB);
}

void TfrmSuche::setPage2Hints() {
    // These texts replace the general hints that the builder functions gave the controls, so this
    // must run after the page is built. The check box and its input fields share one text.
    const QString now = removalHint(QStringLiteral("Solltermin der Abfuhr"),
                                    QStringLiteral("wenn dieses kleiner oder gleich dem Heutigen ist."));
    const QString quarter = removalHint(QStringLiteral("Solltermin der Abfuhr"),
                                        QStringLiteral("wenn dieses im jeweiligen Quartal liegt."));
    const QString ordered = removalHint(QStringLiteral("Abfuhr bestellt"),
                                        QStringLiteral("wenn dieses kleiner dem eingegebenen Datum ist."));
    for (QWidget* control : std::initializer_list<QWidget*>{cmbSAbfAbfuhrSofort, chkSAbfAbfuhrSofort})
        control->setToolTip(now);
    for (QWidget* control : std::initializer_list<QWidget*>{cmbSAbfQuartal, cmbSAbfJahr, chkSAbfQuartalJahr})
        control->setToolTip(quarter);
    for (QWidget* control : std::initializer_list<QWidget*>{dtpSAbfLetzte, chkSAbfLetzte})
        control->setToolTip(ordered);
}

// ---- Filling the choices -----------------------------------------------------

void TfrmSuche::BuildForm() {
    // One reading transaction covers states, processes and firms. If a read fails, the rest of the
    // block is skipped and those lists stay without entries; the error is logged, and the steps
    // after the block still run, so dates and grids are ready in any case.
    try {
        db::Transaction reading(dbSuche.Database, db::TransactionOptions::forReading());
        std::vector<QStringList> states;
        for (const SearchChoice& state : searchStates(reading))
            states.push_back({state.text, QString::number(state.id)});
        cmbAnlBundesland->fillEntries(states, ui::ColumnComboBox::WhenEmpty::NoEntry);

        std::vector<QStringList> processes;
        for (const store::ProcessType& process : store::LookupStore::processTypes(reading))
            processes.push_back({process.name, QString::number(process.id)});
        // The cesspit without outflow is added in code, with the fixed id kVerfahrenSammelgrube,
        // behind the processes read from the database. The statement for the plants receives that
        // id like any other process id.
        processes.push_back(
            {QStringLiteral("Abflusslose Sammelgrube"), QString::number(kVerfahrenSammelgrube)});
        cmbAnlVerfahren->fillEntries(processes, ui::ColumnComboBox::WhenEmpty::NoEntry);

        cmblWFrWartungsfirma->clear();
        cmblWFrWartungsfirma->addItems(searchFirms(reading));
        // Selects the first firm, or nothing when there is none. In the latter case currentText is
        // empty and the search runs with an empty firm name.
        cmblWFrWartungsfirma->setCurrentIndex(cmblWFrWartungsfirma->count() > 0 ? 0 : -1);
        reading.commit();

        // Needs the states to be filled, since it reads the selected one. It opens a transaction
        // of its own, so the reading above is committed first.
        FillAnlVerbaende();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }

    const QDate today = sys::services().today();
    for (ui::DateEdit* date : {dtpAnlWartungszeitraumVon, dtpAnlWartungszeitraumBis, dtpProtWartungstermin,
                               dtpSAbfLetzte, SEntA.dtpVon, SEntA.dtpBis, SEntB.dtpVon, SEntB.dtpBis})
        date->setDateSilently(today);
    // Integer division turns the month into a list index from 0 to 3: August gives (8 - 1) / 3 =
    // 2, the third entry, and criteriaOfActivePage adds 1 again to get quarter 3. January to March
    // give 0, December gives 11 / 3 = 3.
    cmbSAbfQuartal->setCurrentIndex((today.month() - 1) / 3);
    cmbSAbfJahr->setCurrentIndex(today.year() - kFirstYear);
    setPage2Hints();

    apcSuche->setCurrentIndex(0);
    // Selecting page 0 in code is no page change by the user, so the handler is called here to set
    // up the grids, the count and the buttons for the plants.
    db::guarded([this] { apcSucheChange(); });
    // buildResults left the details reduced, so this one toggle makes the window open with them
    // enlarged. A second call of BuildForm would switch them back.
    agbExpandCollapseClick();
}

void TfrmSuche::FillAnlVerbaende() {
    std::vector<QStringList> associations;
    const QString state = cmbAnlBundesland->currentId();
    // Without a selected state nothing is read, and the list is filled with no entries, so
    // associations of an earlier state cannot stay selectable.
    if (!state.isEmpty()) {
        db::Transaction reading(dbSuche.Database, db::TransactionOptions::forReading());
        for (const store::Association& association : store::LookupStore::associations(reading, state.toInt()))
            associations.push_back({association.name, QString::number(association.id)});
        reading.commit();
    }
    cmbAnlVerband->fillEntries(associations, ui::ColumnComboBox::WhenEmpty::NoEntry);
}

void TfrmSuche::cmbAnlBundeslandChange() {
    BusyWindow busy(this);
    FillAnlVerbaende();
}

// ---- Searching ----------------------------------------------------------------

int TfrmSuche::activeKind() const {
    return apcSuche->currentIndex();
}

SearchCriteria TfrmSuche::criteriaOfActivePage() const {
    switch (activeKind()) {
    case 0: {
        // Starts from the record of the last successful search of this kind and overwrites it with
        // what the page shows. A field of the record that has no control on the page would keep
        // its earlier value.
        TGetResultsSet_Anlagen c = GetResultsSet_Anlagen;
        c.UseErlaubnisNr = chkAnlErlaubnisnummer->isChecked();
        c.ErlaubnisNrText = aedAnlErlaubnisnummer->text();
        // Place and district hang on one check box, so they are on or off together; the same holds
        // for both ends of the maintenance period below.
        c.UseOrt = c.UseOrtsteil = chkAnlOrtsteil->isChecked();
        c.OrtText = aedAnlOrt->text();
        c.OrtsteilText = aedAnlOrtsteil->text();
        // A list without entries gives an id that no row has: the criterion then finds nothing.
        c.UseBundesland = chkAnlBundesland->isChecked();
        c.BundeslandID = cmbAnlBundesland->currentId().isEmpty() ? -1 : cmbAnlBundesland->currentId().toInt();
        c.BundeslandText = cmbAnlBundesland->currentColumnText(0);
        c.UseVerband = chkAnlVerband->isChecked();
        c.VerbandID = cmbAnlVerband->currentId().isEmpty() ? -1 : cmbAnlVerband->currentId().toInt();
        c.VerbandText = cmbAnlVerband->currentColumnText(0);
        c.UseVerfahren = chkAnlVerfahren->isChecked();
        c.VerfahrenID = cmbAnlVerfahren->currentId().isEmpty() ? -1 : cmbAnlVerfahren->currentId().toInt();
        c.VerfahrenText = cmbAnlVerfahren->currentColumnText(0);
        c.UseWartungVon = c.UseWartungBis = chkAnlWartungszeitraum->isChecked();
        c.WartungVon = dtpAnlWartungszeitraumVon->date();
        c.WartungBis = dtpAnlWartungszeitraumBis->date();
        c.UseCSB = chkAnlCSB->isChecked();
        c.CSBWert = static_cast<int>(aseAnlCSB->value().value_or(0));
        c.UseBSB5 = chkAnlBSB5->isChecked();
        c.BSB5Wert = static_cast<int>(aseAnlBSB5->value().value_or(0));
        c.UseEigenwartung = chkAnlEigenwartung->isChecked();
        c.EigenwartungIndex = cmbAnlEigenwartung->currentIndex();
        c.EigenwartungText = cmbAnlEigenwartung->currentText();
        c.UseBewertung = chkAnlBewertung->isChecked();
        c.BewertungIndex = cmbAnlBewertung->currentIndex();
        c.BewertungText = cmbAnlBewertung->currentText();
        return c;
    }
    case 1:
        return TGetResultsSet_Protokolle{dtpProtWartungstermin->date()};
    case 2: {
        TGetResultsSet_Schlammabfuhr c = GetResultsSet_Schlammabfuhr;
        c.UseSofort = chkSAbfAbfuhrSofort->isChecked();
        c.SofortIndex = cmbSAbfAbfuhrSofort->currentIndex();
        c.SofortText = cmbSAbfAbfuhrSofort->currentText();
        c.UseQuartal = c.UseJahr = chkSAbfQuartalJahr->isChecked();
        // The list counts from 0 and quarterPeriod expects 1 to 4. The year is recovered the same
        // way: index 24 plus 2000 is 2024.
        c.Quartal = cmbSAbfQuartal->currentIndex() + 1;
        c.Jahr = cmbSAbfJahr->currentIndex() + kFirstYear;
        c.UseLetzte = chkSAbfLetzte->isChecked();
        c.LetzteVor = dtpSAbfLetzte->date();
        return c;
    }
    case 3: {
        TGetResultsSet_Schlammanteile c = GetResultsSet_Schlammanteile;
        // The addresses stand in the order of aseSSAnt, chambers 1 to 4 and then the total, so
        // that one loop can copy all five values.
        std::array<int*, 5> minimums = {&c.MinKammer1, &c.MinKammer2, &c.MinKammer3, &c.MinKammer4,
                                        &c.MinGesamt};
        for (size_t field = 0; field < minimums.size(); ++field)
            *minimums[field] = static_cast<int>(aseSSAnt[field]->value().value_or(0));
        return c;
    }
    case 4: {
        TGetResultsSet_Schlammentsorgung c = GetResultsSet_Schlammentsorgung;
        c.UseStatusA = SEntA.chkStatus->isChecked();
        c.StatusA = SEntA.cmbStatus->currentIndex();
        c.StatusAText = SEntA.cmbStatus->currentText();
        // The dates are copied even when the period does not count; this flag alone says whether
        // they may be used. The same applies to row B.
        c.UsePeriodA = periodOn(SEntA);
        c.AVon = SEntA.dtpVon->date();
        c.ABis = SEntA.dtpBis->date();
        c.UseStatusB = SEntB.chkStatus->isChecked();
        c.StatusB = SEntB.cmbStatus->currentIndex();
        c.StatusBText = SEntB.cmbStatus->currentText();
        c.UsePeriodB = periodOn(SEntB);
        c.BVon = SEntB.dtpVon->date();
        c.BBis = SEntB.dtpBis->date();
        return c;
    }
    default:
        // Page 5 ends here, and so would any tab added later without a case of its own.
        return TGetResultsSet_Wartungsfirmen{cmblWFrWartungsfirma->currentText()};
    }
}

// Stores the record in the member that belongs to its type, where criteriaOfActivePage takes it up
// as its starting point next time. The visitor needs an overload for each type SearchCriteria can
// hold; if one is missing, std::visit does not compile.
void TfrmSuche::keepCriteria(const SearchCriteria& criteria) {
    struct Keep {
        TfrmSuche& window;
        void operator()(const TGetResultsSet_Anlagen& c) const { window.GetResultsSet_Anlagen = c; }
        void operator()(const TGetResultsSet_Protokolle& c) const { window.GetResultsSet_Protokolle = c; }
        void operator()(const TGetResultsSet_Schlammabfuhr& c) const {
            window.GetResultsSet_Schlammabfuhr = c;
        }
        void operator()(const TGetResultsSet_Schlammanteile& c) const {
            window.GetResultsSet_Schlammanteile = c;
        }
        void operator()(const TGetResultsSet_Schlammentsorgung& c) const {
            window.GetResultsSet_Schlammentsorgung = c;
        }
        void operator()(const TGetResultsSet_Wartungsfirmen& c) const {
            window.GetResultsSet_Wartungsfirmen = c;
        }
    };
    std::visit(Keep{*this}, criteria);
}

template <typename Fill> void TfrmSuche::fillGrids(Fill fill) {
    // Filling moves the current cell, and each move would queue asgResultsClick and load details
    // for rows still being written. The blocker silences the results grid for the duration of the
    // call and lifts the silence on leaving the function, also by an exception.
    const QSignalBlocker quiet(asgResults);
    fill();
}

void TfrmSuche::agbSucheStartenClick() {
    // Kind and criteria are read once, before anything runs, so the search, the clearing and the
    // buttons all refer to the same page.
    const int kind = activeKind();
    const SearchCriteria criteria = criteriaOfActivePage();
    std::optional<QString> failure;
    {
        // The inner block ends the busy display before the message box below opens. The reason for
        // a failure is therefore only noted here and shown after the block.
        BusyWindow busy(this);
        try {
            // A connection that failed when the window opened, or was lost since, is tried again
            // with each search. If that fails too, the engine is not asked at all.
            if (!dbSuche.Connected && !dbSuche.Connect(4, core::DatabaseConnectString()))
                failure = QStringLiteral("Die Datenbank ist nicht erreichbar.");
            else
                fillGrids([&] { SearchEngine.Search(criteria); });
        } catch (const db::DbError& error) {
            db::logDbError(error);
            failure = error.message();
        }
        if (failure) {
            // Nothing of an earlier search stays: no rows, no count, no buttons.
            fillGrids([&] { SearchEngine.ClearResults(kind); });
        } else {
            // Only a search that went through is kept. After a failure the records still hold the
            // criteria of the last successful search.
            keepCriteria(criteria);
        }
        setResultButtons(SearchEngine.HasResults, kind);
        // The grid counts its caption row too, so 13 rows are shown as "12 Ergebnisse". HasResults
        // is asked first, because an empty grid has rows as well.
        lblResults->setText(SearchEngine.HasResults
                                ? QString::number(asgResults->rowCount() - 1) + QStringLiteral(" Ergebnisse")
                                : kNoResults);
    }
    if (failure) {
        core::ShowDialog(QStringLiteral("Suche fehlgeschlagen"),
                         QStringLiteral("Die Suche konnte nicht ausgeführt werden. Grund: ") + *failure,
                         core::kOkButton);
    }
    apcSuche->setFocus();
}

void TfrmSuche::setResultButtons(bool hasResults, int kind) {
    agbAuswahlOeffnen->setEnabled(hasResults);
    agbExportExcel->setEnabled(hasResults);
    agbExportCSV->setEnabled(hasResults);
    // The XML export writes whole plants by their id, so it is offered for kind 0 alone;
    // agbExportXMLClick checks the same condition again.
    agbExportXML->setEnabled(hasResults && kind == 0);
    agbReportResults->setEnabled(hasResults);
    agbReportDetails->setEnabled(hasResults);
}

void TfrmSuche::apcSucheChange() {
    BusyWindow busy(this);
    // The results of the previous page are given up at once: count, grids and buttons are reset
    // for the new kind. Otherwise the later clicks, which pass activeKind() to the engine, would
    // read the old rows as if they belonged to the new page.
    lblResults->setText(kNoResults);
    fillGrids([this] { SearchEngine.SetupGrids(activeKind()); });
    setResultButtons(false, activeKind());
}

void TfrmSuche::asgResultsClick() {
    // Also reached when the current cell moves in a grid without results, and by a queued call
    // that arrives after the results were cleared; there are no details to load then.
    if (!SearchEngine.HasResults)
        return;
    BusyWindow busy(this);
    fillGrids([this] { SearchEngine.FillDetails(activeKind()); });
}

void TfrmSuche::asgResultsDblClickCell(int row) {
    // Row 0 holds the captions, so the data begins at 1. The open button comes through here with
    // the current row and is held to the same checks as a double click.
    if (row < 1 || !SearchEngine.HasResults)
        return;
    BusyWindow busy(this);
    // Not every kind of search leads to a plant. The engine says what a row of this kind opens,
    // and any answer other than 1 ends here without a message.
    if (SearchEngine.OpenTarget(activeKind()) != 1)
        return;
    const int anlId = SearchEngine.RowID(row);
    // A negative id marks a row without a plant to open.
    if (anlId < 0)
        return;
    // Must be set before the calls below: neither of them is passed an id, so the selection
    // travels through the main window.
    m_main.SelectedAnlID = QString::number(anlId);
    // A plant window that is already open is asked to change to the selected plant first. If it
    // declines, nothing more happens and it keeps its place. If none is open, the cast gives null
    // and OpenChildWindow is called directly.
    if (auto* plants = dynamic_cast<core::IPlantWindow*>(m_main.FindChildWindow(ChildWindow::Anlagen))) {
        if (!plants->ChangeToSelectedPlant())
            return;
    }
    m_main.OpenChildWindow(ChildWindow::Anlagen);
}

void TfrmSuche::agbAuswahlOeffnenClick() {
    asgResultsDblClickCell(asgResults->currentRow());
}

void TfrmSuche::agbExpandCollapseClick() {
    showDetailsLayout(m_expandImage == kDetailsReduced);
}

// ---- Exports ------------------------------------------------------------------

void TfrmSuche::agbExportXMLClick() {
    if (activeKind() != 0 || !SearchEngine.HasResults)
        return;
    TQuickExpID plants;
    // Goes through the rows as the grid shows them, from the first below the captions, so the
    // export follows their present order. Rows without a plant id are skipped.
    for (int row = 1; row < asgResults->rowCount(); ++row) {
        const int anlId = SearchEngine.RowID(row);
        if (anlId >= 0)
            plants.push_back({anlId});
    }
    QuickExport(0, plants);
}

void TfrmSuche::exportGrid(const QString& title, const QString& filter, bool excel) {
    sys::FileDialogRequest request;
    request.caption = title;
    // The general filter comes first in the list, but selectedFilter makes the dialog start with
    // the one for the chosen format.
    request.filter = QStringLiteral("Alle Dateien (*);;") + filter;
    request.selectedFilter = filter;
    const QString file = sys::services().saveFileName(request);
    // An empty name means that the user cancelled the dialog, so it ends without a message.
    if (file.isEmpty())
        return;
    // The flag decides the format, not the name or the filter picked in the dialog: a file named
    // "liste.txt" still gets the contents of the button that was pressed. Just the results grid is
    // written, not the details.
    const bool written = excel ? asgResults->saveToXlsx(file) : asgResults->saveToCsv(file);
    if (!written) {
        core::ShowDialog(QStringLiteral("Export fehlgeschlagen"),
                         QStringLiteral("Die Datei \"") + file +
                             QStringLiteral("\" konnte nicht geschrieben werden."),
                         core::kOkButton);
    }
}

void TfrmSuche::agbExportExcelClick() {
    exportGrid(QStringLiteral("Ravek 4.0 - Microsoft Excel-Export (Suchergebnisse | Schlammabfuhren)"),
               QStringLiteral("Microsoft Excel-Dateien (*.xlsx)"), true);
}

void TfrmSuche::agbExportCSVClick() {
    exportGrid(QStringLiteral("Ravek 4.0 - CSV-Export (Suchergebnisse | Schlammabfuhren)"),
               QStringLiteral("CSV-Dateien (\"Comma Seperated Values\") (*.csv)"), false);
}

void RegisterSearchWindow(TfrmMain& main) {
    // Hands over a factory instead of a window. Each call builds a new TfrmSuche, whose
    // constructor connects to the database and fills the lists, so none of that work is done
    // before the window is asked for.
    main.RegisterChildWindow(ChildWindow::Suche,
                             [](TfrmMain& host) -> QWidget* { return new TfrmSuche(host); });
}

} // namespace k4::exchange
