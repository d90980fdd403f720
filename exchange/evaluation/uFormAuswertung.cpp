/*
 * Shows the COD samples of one selected plant as bars and prints that chart. The constructor
 * builds the controls, then BuildForm styles the plant list, fills it and draws the first chart.
 * From then on a choice in the list or a step button ends in FillChart, which reads the samples
 * for the current entry and sets the visibility of the chart and the state of the print and step
 * buttons. The list's current entry is the only selection state, so nothing else has to be kept in
 * step. Both reads go through reading(), which turns a database error into a message.
 */
#include "uFormAuswertung.h"

#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/NumberText.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/BusyWindow.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/NamedWidgets.h"
#include "store/EvaluationStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace k4::exchange {

using core::ChildWindow;
using core::TfrmMain;

namespace {

constexpr QSize kClientSize(821, 564);
constexpr int kColumnWidth = 150;
// The last of the six values FillCombo puts into an entry: the plant's anlId, which FillChart gets
// back through currentId().
constexpr int kIdColumn = 5;
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kTeal(0x00, 0x80, 0x80);
const QString kNoBreakSpace = QString(QChar(0x00A0));

// A bar's COD value under its date; nothing for a sample without one.
QString codText(const std::optional<double>& cod) {
    return cod ? text::formatDecimalComma(*cod) : QString();
}

QFont titleFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

} // namespace

// BuildForm must stay last: it fills the list and draws the chart, and so touches the list, the
// chart, the print button and all four step buttons, which have to exist by then.
TfrmAuswertung::TfrmAuswertung(TfrmMain& main)
    : ui::MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Auswertung")),
                          .positionName = QStringLiteral("Auswertung"),
                          .helpPage = QStringLiteral("auswertung.html"),
                          .helpHint = QStringLiteral("Hilfe zur Suche"),
                          .clientSize = kClientSize})
    , m_main(main) {
    setObjectName(QStringLiteral("frmAuswertung"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ui::boldHeadline(QStringLiteral("Auswertung"), body()));

    auto* choice = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Auswahl"), body());
    choice->addWidget(caption);
    auto* list = new QVBoxLayout;
    list->addWidget(
        new QLabel(QStringLiteral("Erlaubnis-Nr., Kenn-Nr. Gemeinde, Ort, Straße, Hausnr."), body()));
    cmbAuswahl = new ui::ColumnComboBox(body());
    cmbAuswahl->setObjectName(QStringLiteral("cmbAuswahl"));
    cmbAuswahl->setToolTip(QStringLiteral("Anlage auswählen"));
    cmbAuswahl->setMinimumWidth(300);
    QFont listFont = cmbAuswahl->font();
    listFont.setFamily(QStringLiteral("Tahoma")); // the plant list's font, at the window's size
    cmbAuswahl->setFont(listFont);
    list->addWidget(cmbAuswahl);
    choice->addLayout(list);
    choice->addWidget(buildNavigation(body()));
    choice->addStretch(1);
    layout->addLayout(choice);

    apnSuche = new QWidget(body());
    apnSuche->setObjectName(QStringLiteral("apnSuche"));
    auto* panel = new QVBoxLayout(apnSuche);
    panel->setContentsMargins(0, 0, 0, 0);
    chtAuswertung = new ui::BarChart(apnSuche);
    chtAuswertung->setObjectName(QStringLiteral("chtAuswertung"));
    chtAuswertung->setTitleStyle(titleFont(), kTeal);
    chtAuswertung->setTitle(QStringLiteral("Erlaubnisnummer der Anlage\r") + kNoBreakSpace);
    chtAuswertung->setValueAxisTitle(QStringLiteral("CSB- Wert (mg/l)"));
    panel->addWidget(chtAuswertung);
    layout->addWidget(apnSuche, 1);
    buildButtons();

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so
    // selectEntry has to call cmbAuswahlChange itself. A switch to currentIndexChanged would draw
    // the chart twice for each step to another entry.
    connect(cmbAuswahl, &QComboBox::activated, this, db::silently([this](int) { cmbAuswahlChange(); }));
    m_main.AuswertungOpen = true;
    BuildForm();
}

// Builds the four step buttons from one table. Each row pairs the member that receives the button
// with the member function its click runs, so a further button needs a row here besides its
// declarations.
QWidget* TfrmAuswertung::buildNavigation(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    struct ButtonSpec {
        QPushButton* TfrmAuswertung::*button;
        const char* name;
        ui::Step step;
        const char* hint;
        void (TfrmAuswertung::*click)();
    };
    const ButtonSpec buttons[] = {
        {&TfrmAuswertung::agbFirstAnlage, "agbFirstAnlage", ui::Step::First, "Erste Anlage",
         &TfrmAuswertung::agbFirstAnlageClick},
        {&TfrmAuswertung::agbPreviousAnlage, "agbPreviousAnlage", ui::Step::Previous, "Vorherige Anlage",
         &TfrmAuswertung::agbPreviousAnlageClick},
        {&TfrmAuswertung::agbNextAnlage, "agbNextAnlage", ui::Step::Next, "Nächste Anlage",
         &TfrmAuswertung::agbNextAnlageClick},
        {&TfrmAuswertung::agbLastAnlage, "agbLastAnlage", ui::Step::Last, "Letzte Anlage",
         &TfrmAuswertung::agbLastAnlageClick},
    };
    for (const ButtonSpec& spec : buttons) {
        QPushButton* button =
            ui::stepButton(QString::fromLatin1(spec.name), spec.step, QString::fromUtf8(spec.hint), holder);
        row->addWidget(button);
        this->*spec.button = button;
        // The lambda outlives the loop, so it takes its own copy of the member function pointer
        // and not a reference to spec.
        const auto click = spec.click;
        connect(button, &QPushButton::clicked, this, db::silently([this, click](bool) { (this->*click)(); }));
    }
    // A starting state only: BuildForm reaches setNavigationButtons through FillChart and sets all
    // four buttons anew.
    agbFirstAnlage->setEnabled(false);
    agbPreviousAnlage->setEnabled(false);
    return holder;
}

void TfrmAuswertung::buildButtons() {
    agbAnlagenDrucken = ui::namedButton(QStringLiteral("agbAnlagenDrucken"), QStringLiteral("Drucken"),
                                        QStringLiteral("Auswertung drucken"), this);
    agbSchliessen = ui::namedButton(QStringLiteral("agbSchliessen"), QStringLiteral("&Schließen"),
                                    QStringLiteral("Fenster schließen"), this);
    buttonBar()->insertWidget(0, agbAnlagenDrucken);
    buttonBar()->insertWidget(1, agbSchliessen);
    connect(agbAnlagenDrucken, &QPushButton::clicked, this,
            db::silently([this](bool) { agbAnlagenDruckenClick(); }));
    connect(agbSchliessen, &QPushButton::clicked, this, [this] { close(); });
}

// The base class handles the event first; the focus then goes to the close button each time the
// window is shown, not to the plant list.
void TfrmAuswertung::showEvent(QShowEvent* event) {
    ui::MdiChild::showEvent(event);
    agbSchliessen->setFocus();
}

// Counterpart to the constructor, which sets the flag to true; the main window's flag would
// otherwise still report an open evaluation window.
void TfrmAuswertung::FormClose() {
    m_main.AuswertungOpen = false;
}

// FillCombo has to come before FillChart, because the chart is read for whichever entry the list
// has selected after filling.
void TfrmAuswertung::BuildForm() {
    chtAuswertung->setToolTip(
        QStringLiteral("Rechte Maustaste: Bereich verschieben\rLinke Maustaste: Bereich zoomen"));
    cmbAuswahl->setEditColumn(0);
    // One width for each value of an entry, in FillCombo's order. The sixth is 0, so the id takes
    // up no room in the list.
    cmbAuswahl->setColumns({kColumnWidth, kColumnWidth, kColumnWidth, kColumnWidth, kColumnWidth, 0});
    cmbAuswahl->setIdColumn(kIdColumn);
    cmbAuswahl->setColumnBold(0, true);
    QFont font(QStringLiteral("Tahoma"));
    cmbAuswahl->setFont(font);
    QPalette colours = cmbAuswahl->palette();
    colours.setColor(QPalette::Base, kSkyBlue);
    colours.setColor(QPalette::Button, kSkyBlue);
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::ButtonText, Qt::black);
    cmbAuswahl->setPalette(colours);
    FillCombo();
    FillChart();
}

// Runs read() inside an inner block so that the busy window is gone before any message opens. Only
// db::DbError is caught, logged and shown; other exceptions pass to the caller. The caller gets no
// result back: after a failure it simply continues, so read() must record its own success, as
// FillChart does with drawn. The text in what begins the message and has to be a plural subject,
// as in "Die Anlagen konnten nicht gelesen werden".
template <typename Read> void TfrmAuswertung::reading(const QString& what, Read read) {
    std::optional<QString> failure;
    {
        ui::BusyWindow busy(this);
        try {
            read();
        } catch (const db::DbError& error) {
            db::logDbError(error);
            failure = error.message();
        }
    }
    if (failure) {
        core::ShowDialog(QStringLiteral("Auswertung fehlgeschlagen"),
                         what + QStringLiteral(" konnten nicht gelesen werden. Grund: ") + *failure,
                         core::kOkButton);
    }
}

void TfrmAuswertung::FillCombo() {
    reading(QStringLiteral("Die Anlagen"), [this] {
        db::Transaction transaction(core::dbMain());
        std::vector<QStringList> entries;
        // The order of the values fixes the columns: permit number in column 0, which is the edit
        // column and supplies the chart title, and the id in column kIdColumn.
        for (const store::ChartPlant& plant : store::EvaluationStore::plants(transaction))
            entries.push_back({plant.permitNumber, plant.municipalityCode, plant.place, plant.street,
                               plant.houseNumber, QString::number(plant.anlId)});
        cmbAuswahl->setUpdatesEnabled(false);
        cmbAuswahl->fillEntries(entries, ui::ColumnComboBox::WhenEmpty::NoEntry);
        cmbAuswahl->setUpdatesEnabled(true);
    });
}

// Rounds to the nearest whole number, with ties going to the even neighbour. Halving first makes
// this work: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4, whereas std::round
// alone would give 3 and 4. Other values such as 2.6 take the plain result, 3.
double TfrmAuswertung::BarValue(double value) {
    const double whole = std::round(value); // halves away from zero
    // The exact comparison is sound here: 0.5 has an exact binary form and taking off the whole
    // part adds no rounding error. The absolute value lets negative ties through as well, so -2.5
    // becomes -2.
    if (std::abs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return whole;
}

// Empties the chart before reading, so bars of the previous plant cannot remain. The flag drawn
// turns true only after every sample has been added; with no samples, or after a failed read, the
// chart is hidden and printing is disabled. The step buttons are updated in either case, so the
// user can move on to another plant.
void TfrmAuswertung::FillChart() {
    chtAuswertung->clear();
    // An empty list has no current id; the query then runs with -1.
    const int anlId = cmbAuswahl->entryCount() > 0 ? core::StrToIntDef0(cmbAuswahl->currentId()) : -1;
    bool drawn = false;
    reading(QStringLiteral("Die Werte der Anlage"), [&] {
        db::Transaction transaction(core::dbMain());
        const std::vector<store::CodSample> samples = store::EvaluationStore::codSamples(transaction, anlId);
        for (const store::CodSample& sample : samples) {
            // A sample without a COD value still gets a bar, of height 0 and with empty brackets
            // under its date, which tells it apart from a measured 0. The label shows the
            // unrounded value; only the bar height is rounded.
            chtAuswertung->addPoint(BarValue(sample.cod.value_or(0.0)),
                                    sample.maintenanceDate + QStringLiteral("\n\r[") + codText(sample.cod) +
                                        QLatin1Char(']'));
        }
        if (samples.empty())
            return;
        drawn = true;
        chtAuswertung->setTitle(QStringLiteral("Erlaubnisnummer: ") + cmbAuswahl->currentColumnText(0) +
                                QStringLiteral("\r "));
    });
    chtAuswertung->setVisible(drawn);
    agbAnlagenDrucken->setEnabled(drawn);
    setNavigationButtons();
}

// Positions count from 0, so the last of 5 entries is 4 and the test reads 5 == 4 + 1. With a
// single entry both conditions hold and all four buttons are off.
void TfrmAuswertung::setNavigationButtons() {
    const int selected = cmbAuswahl->currentIndex();
    const bool last = cmbAuswahl->entryCount() == selected + 1;
    agbFirstAnlage->setEnabled(selected != 0);
    agbPreviousAnlage->setEnabled(selected != 0);
    agbNextAnlage->setEnabled(!last);
    agbLastAnlage->setEnabled(!last);
}

void TfrmAuswertung::cmbAuswahlChange() {
    FillChart();
}

// Common end of the four step buttons: moves the selection, then redraws explicitly. The redraw
// happens even if the entry did not change.
void TfrmAuswertung::selectEntry(int entry) {
    cmbAuswahl->setCurrentIndex(entry);
    cmbAuswahlChange();
}

void TfrmAuswertung::agbFirstAnlageClick() {
    selectEntry(0);
}

// At the first entry the index stays as it is, so a click there never turns into -1, which would
// clear the selection. agbNextAnlageClick guards the upper end in the same way.
void TfrmAuswertung::agbPreviousAnlageClick() {
    const int selected = cmbAuswahl->currentIndex();
    selectEntry(selected > 0 ? selected - 1 : selected);
}

void TfrmAuswertung::agbNextAnlageClick() {
    const int selected = cmbAuswahl->currentIndex();
    selectEntry(selected < cmbAuswahl->entryCount() - 1 ? selected + 1 : selected);
}

void TfrmAuswertung::agbLastAnlageClick() {
    selectEntry(cmbAuswahl->entryCount() - 1);
}

// Prints without a print dialog, on the default printer and in landscape. Both failures, no
// default printer and a printer that cannot be opened, end in a message before anything is drawn.
void TfrmAuswertung::agbAnlagenDruckenClick() {
    QPrinter printer(QPrinter::ScreenResolution);
    if (!sys::services().defaultPrinter(printer)) {
        core::ShowDialog(QStringLiteral("Drucken nicht möglich"),
                         QStringLiteral("Es ist kein Standarddrucker eingerichtet."), core::kOkButton);
        return;
    }
    printer.setDocName(windowTitle());
    // The orientation has to be set before painter.begin, and the page rectangle below is read
    // afterwards so that it reflects landscape.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&printer)) {
        core::ShowDialog(QStringLiteral("Drucken nicht möglich"),
                         QStringLiteral("Der Drucker konnte nicht angesprochen werden."), core::kOkButton);
        return;
    }
    // Only the size of the printable area is used: the painter's origin already lies at its top
    // left corner, so adding the rectangle's own offset would push the chart off the page by the
    // margin.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    chtAuswertung->render(painter, QRectF(QPointF(0, 0), QSizeF(page.size())));
    painter.end();
}

void RegisterEvaluationWindow(TfrmMain& main) {
    main.RegisterChildWindow(ChildWindow::Auswertung,
                             [](TfrmMain& host) -> QWidget* { return new TfrmAuswertung(host); });
}

} // namespace k4::exchange
