#pragma once

#include <QTimer>
#include <QWidget>

class QEventLoop;
class QLabel;
class QPushButton;

namespace k4::core {

// The splash window: product lines, version and build date, and the result of
// a probe of the database server. It closes itself two seconds after it was
// created.
class TfrmSplashScreen : public QWidget {
public:
    // title lines: the main program shows "Auswertungsmodul für die Kommunen"
    // and "-  Bundesdeutsche Version  -", the update tool "Datenbank-Update".
    explicit TfrmSplashScreen(const QStringList& titleLines, QWidget* parent = nullptr);

    // Probes the database server with a short connection of its own and shows
    // the answer; false when the server cannot be reached or refuses the
    // login (the program then ends). The reason then stays on the window,
    // in red, until the user presses "Beenden".
    bool FormActivate();

    QLabel* lblVersion;
    QLabel* lblDate;
    QLabel* lblStatus;
    QPushButton* agbBeenden; // shown while the window waits for the user
    QTimer timSplash;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStatus(const QString& text, const QColor& colour);
    void waitForConfirmation();
    void timSplashTimer();

    QEventLoop* m_confirmation = nullptr;
};

} // namespace k4::core
