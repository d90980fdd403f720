#pragma once

// How the general pages of the plant window react to the user: the undo buttons
// of the notes fields, the internal file links, the pump run times, the
// closed-cesspit rule, the infiltration fields of the discharge page and the
// stage-1 process type that gives up the closed cesspit. None of them writes to
// the database; the pages are written when the plant is saved.

#include <QObject>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace k4::ui {
class FieldBinder;
class PageControl;
} // namespace k4::ui

namespace k4::plants {

// The widgets of the plant window the rules act on.
struct PlantPageWidgets {
    QWidget* window = nullptr;               // holds every page; parent of the rules
    const ui::FieldBinder* fields = nullptr; // the controls of the general pages
    ui::PageControl* pages = nullptr;        // the window's top-level pages
    QCheckBox* closedCesspit = nullptr;      // stage 1 is a closed cesspit
    QComboBox* stageOneTypes = nullptr;      // the process types of stage 1
};

class PlantPageRules : public QObject {
public:
    explicit PlantPageRules(const PlantPageWidgets& widgets);

    // File link n (1 to 5).
    void agbIntSelectClick(int link);
    void agbIntOpenClick(int link);
    void agbIntDeleteClick(int link);

    void CalcPSLaufzeit();
    void chkBio1ASGClick(bool ticked);
    void ChangeEinleitungGrundwasser();

private:
    QWidget* control(const QString& name) const;
    void buildUndoButtons();
    void buildLinkButtons();
    QLineEdit* linkField(const char* pattern, int link) const;

    PlantPageWidgets m_widgets;
    QButtonGroup* m_infiltration = nullptr;
};

} // namespace k4::plants
