#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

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
    // login (the program then ends).
    bool FormActivate();

    QLabel* lblVersion;
    QLabel* lblDate;
    QLabel* lblStatus;
    QTimer timSplash;

private:
    void showStatus(const QString& text, const QColor& colour);
    void timSplashTimer();
};
