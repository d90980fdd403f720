#pragma once

// The evaluation window: the chemical oxygen demand of one plant's samples as
// a bar chart, one bar per maintenance with a sample row in the order of the
// maintenance dates. The plant is picked from a list of all plants or stepped
// to with four buttons; the chart prints on the default printer. The window
// reads through the shared connection and writes nothing.

#include "platform/ui/MdiChild.h"

#include <QString>

class QPushButton;
class QWidget;

namespace k4::core {
class TfrmMain;
}
namespace k4::ui {
class BarChart;
class ColumnComboBox;
} // namespace k4::ui

namespace k4::exchange {

class TfrmAuswertung : public ui::MdiChild {
public:
    // FormCreate: AuswertungOpen, BuildForm.
    explicit TfrmAuswertung(core::TfrmMain& main);

    void BuildForm();
    void FillCombo();
    void FillChart();

    // The handlers the controls run.
    void cmbAuswahlChange();
    void agbFirstAnlageClick();
    void agbPreviousAnlageClick();
    void agbNextAnlageClick();
    void agbLastAnlageClick();
    void agbAnlagenDruckenClick();

    // The whole-number height of a bar: halves go to the even number.
    static double BarValue(double value);

    ui::ColumnComboBox* cmbAuswahl;
    QWidget* apnSuche;
    ui::BarChart* chtAuswertung;
    QPushButton* agbFirstAnlage;
    QPushButton* agbPreviousAnlage;
    QPushButton* agbNextAnlage;
    QPushButton* agbLastAnlage;
    QPushButton* agbAnlagenDrucken;
    QPushButton* agbSchliessen;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildNavigation(QWidget* parent);
    void buildButtons();
    void setNavigationButtons();
    void selectEntry(int entry);
    // Runs a read under the hourglass; a failure is told and the window is usable again.
    template <typename Read> void reading(const QString& what, Read read);

    core::TfrmMain& m_main;
};

// Hands the evaluation window (command "&Anlagenspezifische Entwicklung") to the main window.
void RegisterEvaluationWindow(core::TfrmMain& main);

} // namespace k4::exchange
