/*
 * Builds a frameless window that stays on top, fills it from the configuration and reports in its
 * status label whether the database server answered. The constructor already starts the closing
 * timer, so FormActivate has to run soon after it. On success the timer keeps running and closes
 * the window; on failure it is stopped first, and the user gets either a button to confirm or a
 * message box. That confirmation runs in a nested event loop, which closeEvent reaches through
 * m_confirmation.
 */
#include "uFormSplashScreen.h"

#include "uConfig.h"
#include "uMisc.h"

#include "platform/sys/ProgramFolder.h"
#include "platform/ui/WindowSize.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace k4::core {

namespace {

constexpr int kSplashMs = 2000;
// Has to stay well below kSplashMs: the closing timer is already running during this pause, and
// closing deletes the window.
constexpr int kFirstTextMs = 400;

QLabel* addPair(QGridLayout* grid, int row, const QString& caption) {
    grid->addWidget(new QLabel(caption), row, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* value = new QLabel;
    grid->addWidget(value, row, 1);
    return value;
}

// Lets the window paint for a moment without blocking the event loop.
void pause(int milliseconds) {
    // Input is held back while the loop runs, so no click or key press reaches the program before
    // the probe has finished.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfrmSplashScreen::TfrmSplashScreen(const QStringList& titleLines, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing deletes the window, so it has to be created with new, and its pointer is dead once
    // the timer has closed it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowOpacity(224.0 / 255.0);
    setCursor(Qt::WaitCursor);

    auto* layout = new QVBoxLayout(this);
    auto* logo = new QLabel;
    const QPixmap picture(k4::sys::programPath(QStringLiteral("daten/img/splash.png")));
    // A missing or unreadable picture leaves a null pixmap; the product name in large type takes
    // its place.
    if (picture.isNull()) {
        logo->setText(QStringLiteral("Klarion 4.0"));
        QFont big = logo->font();
        big.setPointSize(28);
        big.setBold(true);
        logo->setFont(big);
    } else {
        logo->setPixmap(picture);
    }
    layout->addWidget(logo, 1, Qt::AlignCenter);
    for (const QString& line : titleLines)
        layout->addWidget(new QLabel(line), 0, Qt::AlignCenter);

    auto* grid = new QGridLayout;
    lblVersion = addPair(grid, 0, QStringLiteral("Version"));
    lblDate = addPair(grid, 1, QStringLiteral("vom"));
    lblStatus = addPair(grid, 2, QStringLiteral("DB-Version"));
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    lblStatus->setWordWrap(true);
    // The labels from addPair have no parent until here; adding the grid to the window's layout
    // hands them to the window.
    layout->addLayout(grid);
    agbBeenden = new QPushButton(QStringLiteral("&Beenden"));
    agbBeenden->setToolTip(QStringLiteral("Programm beenden"));
    // Outside a dialog this is off by default; with it, Enter presses the focused button just as
    // the space bar does.
    agbBeenden->setAutoDefault(true);
    agbBeenden->hide();
    layout->addWidget(agbBeenden, 0, Qt::AlignRight);

    k4::ui::fixSizeAtLeast(*this, QSize(509, 301));
    // Needs the final size. A window of 509 x 301 has its centre at (254, 150); on a 1920 x 1080
    // screen with centre (959, 539) it moves to (705, 389).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    timSplash.setSingleShot(true);
    timSplash.setInterval(kSplashMs);
    connect(&timSplash, &QTimer::timeout, this, &TfrmSplashScreen::timSplashTimer);
    timSplash.start();
}

void TfrmSplashScreen::showStatus(const QString& text, const QColor& colour) {
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, colour);
    lblStatus->setPalette(palette);
    lblStatus->setText(text);
    // Paints at once, because the probe that follows blocks and no paint event would be handled
    // until it returns.
    lblStatus->repaint();
}

bool TfrmSplashScreen::FormActivate() {
    TConfiguration configuration;
    configuration.Load();
    lblVersion->setText(configuration.ProgramVersion);
    lblDate->setText(configuration.VersionComment);

    showStatus(QStringLiteral("(Verbindung wird hergestellt...)"), palette().color(QPalette::WindowText));
    pause(kFirstTextMs);

    const QColor red(255, 0, 0);
    try {
        showStatus(ServerVersionText(), QColor(0, 0, 128));
        // A failure can arrive as returned text as well as an exception, so the text itself
        // decides; it is then shown again in red.
        if (!lblStatus->text().contains(QLatin1String("Datenbankfehler")))
            return true;
        showStatus(lblStatus->text(), red);
        waitForConfirmation();
    } catch (const std::exception&) {
        timSplash.stop(); // the window stays behind the message
        showStatus(QStringLiteral("(Datenbank nicht gefunden!)"), red);
        k4::sys::services().messageBox(
            {QStringLiteral("Klarion 4.0"),
             QStringLiteral("Datenbank nicht gefunden oder gesperrt!\nAchtung: Programm kann bei Ablage auf "
                            "einem Netzlaufwerk nicht gestartet werden!"),
             k4::sys::MessageIcon::Critical});
    }
    return false;
}

// The program ends after the failed probe only once the user has read why.
void TfrmSplashScreen::waitForConfirmation() {
    // Otherwise the timer would close the window inside the loop below and end the wait before the
    // user has read the reason.
    timSplash.stop();
    setAttribute(Qt::WA_DeleteOnClose, false); // the window outlives the wait
    unsetCursor();
    agbBeenden->show();
    agbBeenden->setFocus();
    QEventLoop loop;
    connect(agbBeenden, &QPushButton::clicked, &loop, &QEventLoop::quit);
    m_confirmation = &loop;
    loop.exec();
    m_confirmation = nullptr;
}

// Closing the window by other means than the button also has to end the wait, or the nested loop
// would run on behind a closed window.
void TfrmSplashScreen::closeEvent(QCloseEvent* event) {
    if (m_confirmation)
        m_confirmation->quit();
    QWidget::closeEvent(event);
}

void TfrmSplashScreen::timSplashTimer() {
    close();
}

} // namespace k4::core
