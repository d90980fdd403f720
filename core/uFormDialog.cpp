#include "uFormDialog.h"

#include "uMisc.h"

#include "platform/sys/ProgramFolder.h"
#include "platform/ui/WindowSize.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace k4::core {

namespace {

struct ResultButton {
    QPushButton* TfrmDialog::*button;
    int result;
};

// The three result buttons in the right column, first to third.
const std::array<ResultButton, 3> kResultButtons = {{
    {&TfrmDialog::agbJa, k4::sys::kDialogFirst},
    {&TfrmDialog::agbNein, k4::sys::kDialogSecond},
    {&TfrmDialog::agbAbbrechen, k4::sys::kDialogThird},
}};

// The dialog's size where the text and the captions fit into it; the message
// panel's width for wrapping the text.
constexpr QSize kClientSize(404, 176);
constexpr int kMessageWidth = 281;
constexpr int kButtonWidth = 97;

} // namespace

TfrmDialog::TfrmDialog(const k4::sys::DialogRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(request.caption);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // The message on the left, the help button above the result buttons on the right.
    auto* apnDialog = new QFrame(this);
    apnDialog->setFrameShape(QFrame::StyledPanel);
    auto* message = new QVBoxLayout(apnDialog);
    lblQuestion = new QLabel(request.text, apnDialog);
    lblQuestion->setAlignment(Qt::AlignCenter);
    lblQuestion->setWordWrap(true);
    lblQuestion->setMinimumWidth(kMessageWidth);
    lblQuestion->setMinimumHeight(lblQuestion->heightForWidth(kMessageWidth));
    QPalette navy = lblQuestion->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblQuestion->setPalette(navy);
    message->addWidget(lblQuestion, 1);
    layout->addWidget(apnDialog, 1);

    auto* column = new QVBoxLayout;
    agbHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    agbHilfe->setToolTip(QStringLiteral("Hilfe"));
    connect(agbHilfe, &QPushButton::clicked, this, &TfrmDialog::agbHilfeClick);
    column->addWidget(agbHilfe, 0, Qt::AlignRight);
    column->addStretch(1);
    for (std::size_t i = 0; i < kResultButtons.size(); ++i) {
        const ResultButton& place = kResultButtons[i];
        const k4::sys::DialogButton& wanted = request.buttons[i];
        auto* button = new QPushButton(wanted.caption, this);
        button->setMinimumWidth(kButtonWidth);
        // Enter presses the button that has the focus, the first one at the start.
        button->setAutoDefault(true);
        button->setToolTip(wanted.hint);
        // A hidden button keeps its place, so the others stay where they belong.
        QSizePolicy keepPlace = button->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        button->setSizePolicy(keepPlace);
        button->setVisible(wanted.visible);
        column->addWidget(button);
        this->*place.button = button;
        const int result = place.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    agbJa->setDefault(true);
    layout->addLayout(column);

    k4::ui::fixSizeAtLeast(*this, kClientSize);
}

void TfrmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    agbJa->setFocus();
}

void TfrmDialog::agbHilfeClick() {
    ShellOpen(k4::sys::programPath(QStringLiteral("daten/help/Klarion4.0_Benutzerhandbuch.htm")));
}

int RunDialog(const k4::sys::DialogRequest& request) {
    TfrmDialog dialog(request);
    const int result = dialog.exec();
    // Closing by Esc or the window manager rejects the dialog.
    return result == QDialog::Rejected ? k4::sys::kDialogThird : result;
}

} // namespace k4::core
