#include "uFormDialog.h"

#include "uMisc.h"

#include "platform/sys/ProgramFolder.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <array>

namespace k4::core {

namespace {

struct ButtonPlace {
    QPushButton* TfrmDialog::*button;
    int result;
    int top;
};

// The three result buttons in the right column, first to third.
const std::array<ButtonPlace, 3> kResultButtons = {{
    {&TfrmDialog::agbJa, k4::sys::kDialogFirst, 86},
    {&TfrmDialog::agbNein, k4::sys::kDialogSecond, 116},
    {&TfrmDialog::agbAbbrechen, k4::sys::kDialogThird, 146},
}};

} // namespace

TfrmDialog::TfrmDialog(const k4::sys::DialogRequest& request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(request.caption);
    setFixedSize(404, 176);

    auto* apnDialog = new QFrame(this);
    apnDialog->setFrameShape(QFrame::StyledPanel);
    apnDialog->setGeometry(4, 4, 297, 169);
    lblQuestion = new QLabel(request.text, apnDialog);
    lblQuestion->setGeometry(8, 8, 281, 153);
    lblQuestion->setAlignment(Qt::AlignCenter);
    lblQuestion->setWordWrap(true);
    QPalette navy = lblQuestion->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblQuestion->setPalette(navy);

    for (std::size_t i = 0; i < kResultButtons.size(); ++i) {
        const ButtonPlace& place = kResultButtons[i];
        const k4::sys::DialogButton& wanted = request.buttons[i];
        auto* button = new QPushButton(wanted.caption, this);
        button->setGeometry(304, place.top, 97, 25);
        // Enter presses the button that has the focus, the first one at the start.
        button->setAutoDefault(true);
        button->setToolTip(wanted.hint);
        button->setVisible(wanted.visible);
        this->*place.button = button;
        const int result = place.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    }
    agbJa->setDefault(true);

    agbHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    agbHilfe->setGeometry(347, 4, 53, 25);
    agbHilfe->setToolTip(QStringLiteral("Hilfe"));
    connect(agbHilfe, &QPushButton::clicked, this, &TfrmDialog::agbHilfeClick);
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
