#pragma once

// How the general pages of the plant window react to the user: the undo buttons
// of the notes fields, the internal file links, the pump run times, the
// closed-cesspit rule, the infiltration fields of the discharge page and the
// stage-1 process type that gives up the closed cesspit. None of them writes to
// the database; the pages are written when the plant is saved.

#include <QObject>

class QButtonGroup;
class QLineEdit;
class TfrmAnlagen;

class PageReactions : public QObject {
public:
    explicit PageReactions(TfrmAnlagen& window);

    // File link n (1 to 5).
    void agbIntSelectClick(int link);
    void agbIntOpenClick(int link);
    void agbIntDeleteClick(int link);

    void CalcPSLaufzeit();
    void chkBio1ASGClick(bool ticked);
    void ChangeEinleitungGrundwasser();

private:
    void buildUndoButtons();
    void buildLinkButtons();
    QLineEdit* linkField(const char* pattern, int link) const;

    TfrmAnlagen& m_window;
    QButtonGroup* m_infiltration = nullptr;
};
