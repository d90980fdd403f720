/*
 * Shows the about window and produces the printed system report, both from largely the same value
 * functions. The constructor builds the labels with a placeholder and registers them by name in
 * m_values; the first showEvent then calls FormShow, which fills them through setValue.
 * PrepareSystemReport puts the values into a one-record dataset for a report template instead and
 * needs no window. Either way takes over half a second on the calling thread, because the clock is
 * measured each time.
 */
#include "uFormAbout.h"

#include "SystemInformation.h"
#include "uConfig.h"
#include "uMain.h"
#include "uMisc.h"
#include "uReports.h"
#include "uSystemSettings.h"

#include "platform/db/EventGuard.h"
#include "platform/sys/ProgramFolder.h"
#include "uWebLinks.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <array>
#include <stdexcept>

namespace k4::core {

namespace {

// Stays visible in a label that FormShow does not reach.
const QString kPlaceholder = QStringLiteral("XX");
const QString kNotInstalled = QStringLiteral("ist nicht installiert");

// label is both the object name and the key under which setValue finds the label, so it has to be
// unique; captions such as vom may repeat.
struct ValueRow {
    const char* caption;
    const char* label;
};
// The value labels as the window shows them, top to bottom.
constexpr std::array<ValueRow, 19> kValueRows{{
    {"Version", "lblVersion"},
    {"vom", "lblDate"},
    {"Datenbank-Version", "lblDBVersion"},
    {"vom", "lblDBDate"},
    {"Firebird-Version", "lblFirebirdVersion"},
    {"IP-Adresse", "lblServerIP"},
    {"Port", "lblServerPort"},
    {"Betriebsystem", "lblOS"},
    {"Taktfrequenz", "lblHertz"},
    {"CPU", "lblProcessor"},
    {"Arbeitsspeicher", "lblRAM"},
    {"freier Arbeitsspeicher", "lblFreeRAM"},
    {"TCP / IP", "lblTCPIP"},
    {"Hostname", "lblHostname"},
    {"IP-Adresse", "lblIPAdresse"},
    {"Bildschirmauflösung", "lblScreenDimensions"},
    {"Farbtiefe", "lblColorDepth"},
    {"Schriftgröße", "lblPPI"},
    {"Letzter Sicherungshinweis", "lblSicherungshinweis"},
}};

QString pixelsPerInchText() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the text is 0 PPI.
    return QString::number(screen ? qRound(screen->logicalDotsPerInch()) : 0) + QStringLiteral(" PPI");
}

// "TCP / IP", "Hostname" and "IP-Adresse": the workstation's address is the
// one that identifies it in record locks.
struct NetworkTexts {
    QString tcpIp, hostName, address;
};
// Throws std::runtime_error when TCP/IP is installed but no address is found. FormShow catches it
// itself; for PrepareSystemReport, PrintSystemReport does.
NetworkTexts networkTexts() {
    if (!TcpIpInstalled())
        return {kNotInstalled, kNotInstalled, kNotInstalled};
    const QString address = k4::sys::services().workstationAddress();
    if (address.isEmpty())
        throw std::runtime_error("Error reading the IP address.");
    return {QStringLiteral("ist installiert"), LocalComputerName(), address};
}

void showPlatformError(const std::exception& error) {
    k4::sys::MessageBoxRequest request;
    request.title = QStringLiteral("Klarion 4.0");
    request.text = QString::fromLocal8Bit(error.what());
    request.icon = k4::sys::MessageIcon::Critical;
    k4::sys::services().messageBox(request);
}

struct ReportOriginData {
    const char* templateName;
    const char* footer;
};
// Chooses template and footer by origin; an origin other than AboutWindow gets the second pair.
// The footer ends in a blank because the version is appended to it.
ReportOriginData originData(SystemReportOrigin origin) {
    return origin == SystemReportOrigin::AboutWindow
               ? ReportOriginData{"R18_Q4.fr3", "Erstellt mit Ravek Version "}
               : ReportOriginData{"R18_QX4.fr3", "Erstellt mit Klarion Version "};
}

} // namespace

TfrmAbout::TfrmAbout(TfrmMain& main)
    : MdiChild(main, {.caption = main.ChildCaption(QStringLiteral("Über Klarion 4.0")),
                      .clientSize = QSize(517, 453)}) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowOpacity(240.0 / 255.0);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(body());
    // Fits the picture into 160 by 50 while keeping its proportions: 400 by 100 becomes 160 by 40.
    picture->setPixmap(QPixmap(k4::sys::programPath(QStringLiteral("daten/img/logo.jpeg")))
                           .scaled(160, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(picture);
    layout->addWidget(new QLabel(QStringLiteral("Auswertungsmodul für die Kommunen"), body()));
    layout->addWidget(new QLabel(QStringLiteral("- Bundesdeutsche Version -"), body()));
    lblMervo = new QLabel(QStringLiteral("<a href=\"#\">Ingenieurbüro Klarion</a>"), body());
    lblMervo->setObjectName(QStringLiteral("lblMervo"));
    connect(lblMervo, &QLabel::linkActivated, this, [this] { lblMervoClick(); });
    layout->addWidget(lblMervo);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    int row = 0;
    for (const ValueRow& value : kValueRows) {
        grid->addWidget(new QLabel(QString::fromUtf8(value.caption), body()), row, 0);
        auto* label = new QLabel(kPlaceholder, body());
        label->setObjectName(QString::fromLatin1(value.label));
        grid->addWidget(label, row++, 1);
        m_values.insert(label->objectName(), label);
    }
    layout->addLayout(grid);

    agbSystembericht = new QPushButton(QStringLiteral("S&ystembericht"), body());
    agbSystembericht->setToolTip(QStringLiteral("Allgemeinen Systembericht anzeigen"));
    agbSchliessen = new QPushButton(QStringLiteral("&Schließen"), body());
    agbSchliessen->setToolTip(QStringLiteral("Dieses Fenster schließen"));
    buttonBar()->insertWidget(0, agbSystembericht);
    buttonBar()->addWidget(agbSchliessen);
    connect(agbSystembericht, &QPushButton::clicked, this,
            k4::db::silently([](bool) { PrintSystemReport(SystemReportOrigin::AboutWindow); }));
    connect(agbSchliessen, &QPushButton::clicked, this, &QWidget::close);
}

QString TfrmAbout::GetWindowsVersion() {
    return sysinfo::OperatingSystemName();
}

// Blocks the caller for about 510 ms, 10 of them before the count starts.
QString TfrmAbout::GetHertz() {
    return sysinfo::HertzText(sysinfo::MeasureClockTicks());
}

QString TfrmAbout::GetProcesssorType() {
    return sysinfo::ProcessorNameOfThisMachine();
}

QString TfrmAbout::GetRAM() {
    return sysinfo::MebiByteText(sysinfo::TotalMemoryBytes());
}

QString TfrmAbout::GetFreeRAM() {
    return sysinfo::MebiByteText(sysinfo::AvailableMemoryBytes());
}

// The name must be one from kValueRows; for an unknown one the map gives a null pointer and there
// is no label to write to.
void TfrmAbout::setValue(const char* label, const QString& text) {
    m_values.value(QString::fromLatin1(label))->setText(text);
}

// Fills the network and screen values last, so that a network error leaves the thirteen values
// before them in place.
void TfrmAbout::FormShow() {
    TConfiguration configuration;
    configuration.Load();
    setValue("lblVersion", configuration.ProgramVersion);
    setValue("lblDate", configuration.VersionComment);
    setValue("lblFirebirdVersion", ServerVersionText());
    // Address and port come from the configuration file, not from the open connection.
    setValue("lblServerIP", configuration.ServerIP);
    setValue("lblServerPort", configuration.ServerPort);
    setValue("lblOS", GetWindowsVersion());
    setValue("lblHertz", GetHertz());
    setValue("lblProcessor", GetProcesssorType());
    setValue("lblRAM", GetRAM());
    setValue("lblFreeRAM", GetFreeRAM());
    setValue("lblDBVersion", SystemIniValue(QStringLiteral("General"), QStringLiteral("DatabaseVersion")));
    setValue("lblDBDate", SystemIniValue(QStringLiteral("General"), QStringLiteral("DatabaseDate")));
    setValue("lblSicherungshinweis",
             SystemIniValue(QStringLiteral("Settings"), QStringLiteral("SaveAlertLastSave")));
    try {
        const NetworkTexts network = networkTexts();
        setValue("lblTCPIP", network.tcpIp);
        setValue("lblHostname", network.hostName);
        setValue("lblIPAdresse", network.address);
    } catch (const std::runtime_error& error) {
        showPlatformError(error);
        // Leaves the three network labels and the three screen labels at XX.
        return;
    }
    setValue("lblScreenDimensions", ScreenSizeText());
    setValue("lblColorDepth", ColorDepthText());
    setValue("lblPPI", pixelsPerInchText());
}

void TfrmAbout::showEvent(QShowEvent* event) {
    MdiChild::showEvent(event);
    if (m_filled)
        return;
    // Set before the filling, so that a later show event, for instance after hiding, neither
    // measures again nor repeats a failed attempt.
    m_filled = true;
    if (const QMdiArea* area = mdiArea()) {
        const QSize free = area->viewport()->size() - size();
        // Centres the window: 500 by 400 in a viewport of 1200 by 800 goes to (350, 200). When the
        // window is larger, the 0 keeps its top left corner visible.
        move(std::max(free.width() / 2, 0), std::max(free.height() / 2, 0));
    }
    k4::db::guarded([this] { FormShow(); });
}

void TfrmAbout::lblMervoClick() {
    ShellOpen(TWebLinks::Load().FirmSite);
}

// Returns 0 when there is no logo rule or the template does not load, otherwise the result of
// PrepareReport, of which only 1 leads to showing. A missing network address leaves as an
// exception.
int PrepareSystemReport(TReports& runner, SystemReportOrigin origin) {
    TConfiguration configuration;
    configuration.Load();
    runner.DatabaseName = DatabaseConnectString();
    // The order of these names is the order of the values in appendRecord below: a value added in
    // one list needs its partner at the same place in the other.
    for (const char* field :
         {"Version", "Date", "DB_ServerVersion", "WindowsVersion", "Hertz", "RAM", "FreeRAM",
          "ScreenDimensions", "ColorDepth", "PixelsPerInch", "TCPIP", "Hostname", "IPAdresse"})
        runner.MainDataSet->addField(QString::fromLatin1(field));
    runner.MainDataSet->createDataSet();
    // Read before the record is built, so that a missing address throws before the half second of
    // clock measurement.
    const NetworkTexts network = networkTexts();
    runner.MainDataSet->appendRecord({configuration.ProgramVersion, configuration.VersionComment,
                                      ServerVersionText(), TfrmAbout::GetWindowsVersion(),
                                      TfrmAbout::GetHertz(), TfrmAbout::GetRAM(), TfrmAbout::GetFreeRAM(),
                                      ScreenSizeText(), ColorDepthText(), pixelsPerInchText(), network.tcpIp,
                                      network.hostName, network.address});
    const std::optional<bool> logo = ReportLogoRule();
    // Tests whether there is an answer at all; an answer of false goes on and is passed to
    // PrepareReport.
    if (!logo)
        return 0;
    const ReportOriginData data = originData(origin);
    if (!runner.LoadReport(QString::fromLatin1(data.templateName)))
        return 0;
    return runner.PrepareReport(true, 1, true, true, *logo, QStringLiteral("logo.jpeg"),
                                QString::fromLatin1(data.footer) + configuration.ProgramVersion,
                                QStringLiteral("normal.fs3"));
}

// Catches std::runtime_error around the whole report, so such a failure ends in a message box and
// not in the caller.
void PrintSystemReport(SystemReportOrigin origin) {
    try {
        TReports runner;
        if (PrepareSystemReport(runner, origin) == 1)
            runner.ShowReport();
    } catch (const std::runtime_error& error) {
        showPlatformError(error);
    }
}

} // namespace k4::core
