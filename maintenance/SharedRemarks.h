#pragma once

// The one remarks text of a maintenance, shown in sixteen memos: the twelve
// chamber memos and the memos of the pages " Biologische Reinigungen ",
// " Weitergehende Behandlungen ", " Sonstiges " and " Probenahme ". It owns
// the two page kinds (ActivePageKind, ActiveVKPageKind) and keeps them equal
// to the pages shown: whenever the main page or the chamber tab changes, by
// the user or by code (a load hiding the tab shown, the plant window turning
// the pages), the memo of the page left gives its text to the others of its
// group first. So the memo the user typed in is never overwritten by an older
// text, and the save always takes the text the user sees. A chamber memo
// comes with its tab's controls and starts with the text the group last agreed on.

#include <QString>
#include <QVariant>

#include <vector>

namespace k4::ui {
class NotesMemo;
class PageControl;
} // namespace k4::ui

namespace k4::maintenance {

class SharedRemarks {
public:
    // chamberMemos: the twelve chamber memos, chamber 1 first, nullptr for a
    // memo not built yet (attachChamberMemo); pageMemos: the
    // memos of the page kinds 2 to 5. Follows every change of both page
    // controls from now on; the kinds start as the pages shown.
    SharedRemarks(k4::ui::PageControl& mainPages, k4::ui::PageControl& chamberTabs,
                  std::vector<k4::ui::NotesMemo*> chamberMemos, std::vector<k4::ui::NotesMemo*> pageMemos);

    // The main page changed: the memo of the page left (the chamber memo of the
    // chamber tab shown, for the chamber page) gives its text to the other
    // fifteen; then both kinds follow the pages shown.
    void followMainPage();
    // The chamber tab changed: the memo of the tab left gives its text to the
    // other chamber memos; then both kinds follow the pages shown.
    void followChamberTab();
    // The memo of chamber `chamber` (1 to 12), built now; it shows the shared text.
    void attachChamberMemo(int chamber, k4::ui::NotesMemo* memo);
    // Every memo shows the stored remarks (NULL as no text).
    void fill(const QVariant& stored);
    // The text the user sees: the memo of the page shown (page kinds 6 to 9,
    // which have none, the sample page's memo; all memos agree there).
    QString text() const;
    // What a save writes: the text, or NULL while a stored NULL shows unchanged.
    QVariant value() const;
    // The memos built, the chamber memos first (sixteen once all are built).
    std::vector<k4::ui::NotesMemo*> memos() const;

private:
    k4::ui::NotesMemo* memoOfKinds() const;
    void takeKindsFromPagesShown();

    k4::ui::PageControl& m_mainPages;
    k4::ui::PageControl& m_chamberTabs;
    std::vector<k4::ui::NotesMemo*> m_chamberMemos;
    std::vector<k4::ui::NotesMemo*> m_pageMemos;
    bool m_storedNull = false;
    // The text the chamber memos last agreed on, which a chamber memo built later starts with.
    QString m_shared;
};

} // namespace k4::maintenance
