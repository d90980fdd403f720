#pragma once

#include "platform/sys/SystemServices.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace k4::core {

// The program's own message dialog: a message on the left, up to three result
// buttons on the right and a help button. The first button returns 1, the
// second 7, the third 2; closing without a button returns 2.
class TfrmDialog : public QDialog {
public:
    explicit TfrmDialog(const k4::sys::DialogRequest& request, QWidget* parent = nullptr);

    QLabel* lblQuestion;
    QPushButton* agbJa;
    QPushButton* agbNein;
    QPushButton* agbAbbrechen;
    QPushButton* agbHilfe;

protected:
    void showEvent(QShowEvent* event) override; // FormShow

private:
    void agbHilfeClick();
};

// The one button of a plain message: "&Ok" with the hint "Okay".
inline const k4::sys::DialogButton kOkButton{true, QStringLiteral("&Ok"), QStringLiteral("Okay")};

// Shows the dialog modally and returns its result; the desktop services run
// every ShowDialog through this.
int RunDialog(const k4::sys::DialogRequest& request);

} // namespace k4::core
