/*
 * Builds the common frame of a child window and takes it through opening and closing. The
 * constructor creates the content area, its empty body and the button row. Size and position wait
 * for the first show, when a derived window has had the chance to fill the body. Each close ends
 * in closeEvent, which asks the close check unless CloseChecked has waived it, runs the window's
 * closing work, stores the position through the host and only then lets the base class close. The
 * host is kept by reference and must outlive the window.
 */
#include "MdiChild.h"

#include "platform/db/EventGuard.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace k4::ui {

namespace {

// The system menu's entries: restore, move, size, minimise, maximise, ...
constexpr int kMaximizeEntry = 4;

} // namespace

MdiChild::MdiChild(MdiChildHost& host, MdiChildOptions options)
    : m_host(host)
    , m_options(std::move(options)) {
    // Qt deletes the window once a close is accepted, so a pointer kept elsewhere dangles after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_options.caption);

    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    m_body = new QWidget(m_content);
    m_body->setObjectName(QStringLiteral("body"));
    layout->addWidget(m_body, 1);
    m_buttonBar = new QHBoxLayout;
    layout->addLayout(m_buttonBar);
    // The stretch comes first and takes the spare width, so buttons added after it, also by
    // derived windows, line up at the right edge.
    m_buttonBar->addStretch(1);
    if (!m_options.helpPage.isEmpty()) {
        agbHilfe = new QPushButton(QStringLiteral("Hilfe"), m_content);
        agbHilfe->setObjectName(QStringLiteral("agbHilfe"));
        agbHilfe->setToolTip(m_options.helpHint);
        m_buttonBar->addWidget(agbHilfe);
        connect(agbHilfe, &QPushButton::clicked, this, db::silently([this](bool) { agbHilfeClick(); }));
    }
    agbDrucken = new QPushButton(QStringLiteral("Drucken"), m_content);
    agbDrucken->setObjectName(QStringLiteral("agbDrucken"));
    agbDrucken->setToolTip(QStringLiteral("Formular drucken"));
    m_buttonBar->addWidget(agbDrucken);
    connect(agbDrucken, &QPushButton::clicked, this, db::silently([this](bool) { agbDruckenClick(); }));
    setWidget(m_content);
    removeMaximizeEntry();
}

void MdiChild::removeMaximizeEntry() {
    QMenu* menu = systemMenu();
    if (!menu)
        return;
    const QList<QAction*> entries = menu->actions();
    // The entry is found by its place in the menu, so this must run before anything inserts or
    // removes entries.
    if (entries.size() > kMaximizeEntry)
        menu->removeAction(entries[kMaximizeEntry]);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void MdiChild::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    QPalette palette = m_content->palette();
    // Leaving the read-only state takes the window colour from the application's default palette,
    // not from what was set here before.
    palette.setColor(QPalette::Window, readOnly ? readOnlyColour() : QPalette().color(QPalette::Window));
    m_content->setPalette(palette);
    // A plain child widget does not fill its background by default, so the colour would not show
    // without this.
    m_content->setAutoFillBackground(readOnly);
}

void MdiChild::showEvent(QShowEvent* event) {
    QMdiSubWindow::showEvent(event);
    if (m_placed)
        return;
    // A show event comes again after each hiding; the flag keeps the size and place the user has
    // chosen since.
    m_placed = true;
    resizeToStartingSize();
    const std::optional<QPoint> stored =
        m_options.positionName.isEmpty() ? std::nullopt : m_host.storedChildPosition(m_options.positionName);
    move(stored.value_or(QPoint(0, 0)));
}

void MdiChild::resizeToStartingSize() {
    // The frame around the client area (border and title bar) is what the
    // window asks for beyond its client area.
    const QSize frame = QMdiSubWindow::sizeHint() - m_content->sizeHint();
    const QSize needed = m_content->minimumSizeHint();
    // expandedTo takes the larger value of each dimension: a wanted 400 x 300 with controls
    // needing 450 x 200 gives 450 x 300, and the frame is added on top.
    const QSize client = m_options.clientSize ? m_options.clientSize->expandedTo(needed)
                                              : m_content->sizeHint().expandedTo(needed);
    resize(client + frame);
}

bool MdiChild::CloseQuery() {
    // Starts as false, so the window stays open if FormCloseQuery does not get as far as returning
    // an answer.
    bool mayClose = false;
    db::guarded([this, &mayClose] { mayClose = FormCloseQuery(); });
    return mayClose;
}

void MdiChild::CloseChecked() {
    m_closeChecked = true;
    close();
}

void MdiChild::closeEvent(QCloseEvent* event) {
    // The exchange clears the flag as it reads it, so CloseChecked waives the question for one
    // close only.
    if (!std::exchange(m_closeChecked, false) && !CloseQuery()) {
        event->ignore();
        return;
    }
    db::guarded([this] { FormClose(); });
    if (!m_options.positionName.isEmpty())
        m_host.storeChildPosition(m_options.positionName, pos());
    QMdiSubWindow::closeEvent(event);
}

void MdiChild::agbHilfeClick() {
    sys::services().shellOpen(sys::programPath(QStringLiteral("daten/help/") + m_options.helpPage));
}

void MdiChild::agbDruckenClick() {
    m_host.printScreenShot(this);
}

} // namespace k4::ui
