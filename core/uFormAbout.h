#pragma once

// The about window: what the program is, which version runs against which
// database, and the data of the workstation. From it, and from the main menu,
// the system report prints the same data on one page.

#include "platform/ui/MdiChild.h"

#include <QHash>

class QLabel;
class QPushButton;

namespace k4::core {

class TfrmMain;
class TReports;

class TfrmAbout : public k4::ui::MdiChild {
public:
    explicit TfrmAbout(TfrmMain& main);

    // The system information; they use nothing of the window.
    static QString GetWindowsVersion();
    static QString GetHertz(); // measures the clock for half a second
    static QString GetProcesssorType();
    static QString GetRAM();
    static QString GetFreeRAM();

    // Fills the value labels in their order; a workstation address that
    // cannot be determined ends the filling there with the platform's
    // message, and the labels after it keep "XX".
    void FormShow();

    QLabel* valueLabel(const QString& name) const { return m_values.value(name); }

    QLabel* lblMervo;
    QPushButton* agbSystembericht;
    QPushButton* agbSchliessen;

protected:
    // FormShow once, centred on the main window's client area.
    void showEvent(QShowEvent* event) override;

private:
    void lblMervoClick();
    void setValue(const char* label, const QString& text);

    QHash<QString, QLabel*> m_values;
    bool m_filled = false;
};

// The two system reports: from the about window and from the main menu.
enum class SystemReportOrigin { AboutWindow, MainMenu };

// Fills the runner's main table with the one record of system data and
// prepares the origin's template; the runner's result. Throws
// std::runtime_error when the workstation address or the logo file cannot be
// read.
int PrepareSystemReport(TReports& runner, SystemReportOrigin origin);
// The command: prepares and shows the report; a failure of the address or
// of the logo file shows the platform's message and no report.
void PrintSystemReport(SystemReportOrigin origin);

} // namespace k4::core
