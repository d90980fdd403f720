/*
 * Keeps one remarks text equal across the chamber memos and the page memos. The active kinds still
 * name the page being left when a change arrives, so its memo is the source that is copied to the
 * others, and only then do the kinds move on. Chamber memos may be attached later; until then
 * their slots are null and m_shared holds the text they will receive.
 */
#include "SharedRemarks.h"

#include "uFormWartungen.h"

#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace k4::maintenance {

namespace {

constexpr int kChamberPageKind = 1;
// Kinds are page index plus one, so kinds 2 to 5 stand for entries 0 to 3 of the page memos, which
// must all be present.
constexpr int kLastRemarksPageKind = 5;

// Every memo of `group` but the source takes the source's text.
void copyRemarks(const ui::NotesMemo* source, const std::vector<ui::NotesMemo*>& group) {
    const QString text = source->text();
    for (ui::NotesMemo* memo : group)
        if (memo && memo != source)
            memo->setText(text);
}

} // namespace

SharedRemarks::SharedRemarks(ui::PageControl& mainPages, ui::PageControl& chamberTabs,
                             std::vector<ui::NotesMemo*> chamberMemos, std::vector<ui::NotesMemo*> pageMemos)
    : m_mainPages(mainPages)
    , m_chamberTabs(chamberTabs)
    , m_chamberMemos(std::move(chamberMemos))
    , m_pageMemos(std::move(pageMemos)) {
    // The kinds must be known before the first change, as they tell which memo was left.
    takeKindsFromPagesShown();
    // Every change, by the user or by code: the user's handlers of the window
    // run first (the page control raises its user event before this), after
    // them this finds the kinds already following and copies equal texts.
    QObject::connect(&m_mainPages, &QTabWidget::currentChanged, &m_mainPages, [this] { followMainPage(); });
    QObject::connect(&m_chamberTabs, &QTabWidget::currentChanged, &m_chamberTabs,
                     [this] { followChamberTab(); });
}

std::vector<ui::NotesMemo*> SharedRemarks::memos() const {
    std::vector<ui::NotesMemo*> all;
    std::copy_if(m_chamberMemos.begin(), m_chamberMemos.end(), std::back_inserter(all),
                 [](const ui::NotesMemo* memo) { return memo != nullptr; });
    all.insert(all.end(), m_pageMemos.begin(), m_pageMemos.end());
    return all;
}

// Chambers count from 1, and a number outside the slots throws. The new memo starts with the text
// of the last fill or page change.
void SharedRemarks::attachChamberMemo(int chamber, ui::NotesMemo* memo) {
    m_chamberMemos.at(static_cast<std::size_t>(chamber - 1)) = memo;
    memo->setText(m_shared);
}

// Goes by the tracked kinds, not by the pages shown: kind 1 with chamber 2 gives chamber slot 1,
// kind 3 gives page memo 1. Null means no remarks page or a chamber memo not yet attached.
ui::NotesMemo* SharedRemarks::memoOfKinds() const {
    if (ActivePageKind == kChamberPageKind) {
        const int chamber = ActiveVKPageKind;
        if (chamber >= 1 && chamber <= static_cast<int>(m_chamberMemos.size()))
            return m_chamberMemos[static_cast<std::size_t>(chamber - 1)];
        return nullptr;
    }
    if (ActivePageKind > kChamberPageKind && ActivePageKind <= kLastRemarksPageKind)
        return m_pageMemos[static_cast<std::size_t>(ActivePageKind - 2)];
    return nullptr;
}

void SharedRemarks::takeKindsFromPagesShown() {
    // Without a current page the index is -1 and the kind 0, which matches no memo.
    ActivePageKind = m_mainPages.currentIndex() + 1;
    ActiveVKPageKind = m_chamberTabs.currentIndex() + 1;
}

void SharedRemarks::followMainPage() {
    if (const ui::NotesMemo* source = memoOfKinds()) {
        m_shared = source->text();
        copyRemarks(source, memos());
    }
    // Must come after the copy; earlier, the memo just entered would overwrite the edited text.
    takeKindsFromPagesShown();
}

void SharedRemarks::followChamberTab() {
    const int chamber = ActiveVKPageKind;
    if (chamber >= 1 && chamber <= static_cast<int>(m_chamberMemos.size()))
        if (const ui::NotesMemo* source = m_chamberMemos[static_cast<std::size_t>(chamber - 1)]) {
            m_shared = source->text();
            // The page memos wait until the main page is left, when followMainPage copies to all.
            copyRemarks(source, m_chamberMemos);
        }
    takeKindsFromPagesShown();
}

void SharedRemarks::fill(const QVariant& stored) {
    m_storedNull = stored.isNull();
    const QString text = m_storedNull ? QString() : stored.toString();
    m_shared = text;
    for (ui::NotesMemo* memo : memos())
        memo->setText(text);
}

QVariant SharedRemarks::value() const {
    const QString shown = text();
    // A stored NULL stays NULL while nothing is entered, whereas a stored text that the user
    // clears comes back as an empty string.
    if (m_storedNull && shown.isEmpty())
        return QVariant();
    return shown;
}

QString SharedRemarks::text() const {
    // The active memo is read first because edits reach the others only on a page change.
    if (const ui::NotesMemo* memo = memoOfKinds())
        return memo->text();
    if (ActivePageKind == kChamberPageKind) {
        // A tab index of -1 becomes 0 and one past the end the last slot; this needs at least one
        // chamber slot.
        const int tab =
            std::clamp(m_chamberTabs.currentIndex(), 0, static_cast<int>(m_chamberMemos.size()) - 1);
        const ui::NotesMemo* memo = m_chamberMemos[static_cast<std::size_t>(tab)];
        return memo ? memo->text() : m_shared;
    }
    return m_pageMemos.back()->text();
}

} // namespace k4::maintenance
