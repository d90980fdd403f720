#pragma once

// The dialog that requests a new faecal-sludge removal for one chamber: the
// planned date and the compartments to empty. "&Neu" stores the removal with
// the compartments' volumes as the plant window shows them.

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

namespace k4::ui {
class DateEdit;
}

namespace k4::plants {

class TfrmFKSDialog : public QDialog {
    Q_OBJECT
public:
    // anlVkId: the chamber's key; volumes: its four compartment fields' texts.
    TfrmFKSDialog(int anlVkId, const std::array<QString, 4>& volumes, QWidget* parent);

    ui::DateEdit* dtpSolltermin;
    std::array<QCheckBox*, 4> chkKammer{};
    QPushButton* agbFKSNeu;
    QPushButton* agbAbbrechen;

    // Stores the removal in a transaction of its own and closes the dialog
    // (accepted); a volume that is no number keeps it open with a message.
    void agbFKSNeuClick();
    void agbAbbrechenClick() { reject(); }

private:
    int m_anlVkId;
    std::array<QString, 4> m_volumes;
};

} // namespace k4::plants
