// The one remarks text of a maintenance, shown in sixteen memos: the twelve
// chamber memos and the memos of the pages " Biologische Reinigungen ",
// " Weitergehende Behandlungen ", " Sonstiges " and " Probenahme ". When the
// user leaves a page or a chamber tab, the memo left behind gives its text to
// the others; pages selected by code change nothing.

#include "uFormWartungen.h"

#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"

namespace k4::maintenance {

namespace {

constexpr int kChamberPageKind = 1;
constexpr int kLastRemarksPageKind = 5;

// The memos of the page kinds 2 to 5.
const char* const kPageMemos[] = {"memBiologischSonstige", "memWBSonstige", "memSonstigesBemerkungen",
                                  "memProbeBemerkungen"};

// Every memo of `group` but the source takes the source's text.
void copyRemarks(const ui::NotesMemo* source, const std::vector<ui::NotesMemo*>& group) {
    const QString text = source->text();
    for (ui::NotesMemo* memo : group)
        if (memo != source)
            memo->setText(text);
}

} // namespace

std::vector<ui::NotesMemo*> TfrmWartungen::remarksMemos() const {
    std::vector<ui::NotesMemo*> memos;
    for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
        memos.push_back(chamber->remarks());
    for (const char* name : kPageMemos)
        memos.push_back(control<ui::NotesMemo>(name));
    return memos;
}

void TfrmWartungen::connectRemarksPages() {
    connect(apcWartungen, &ui::PageControl::pageChangedByUser, this, [this] { apcWartungenChange(); });
    connect(apcVKs, &ui::PageControl::pageChangedByUser, this, [this] { apcVKsChange(); });
}

void TfrmWartungen::apcWartungenChange() {
    const std::vector<ui::NotesMemo*> memos = remarksMemos();
    const ui::NotesMemo* source = nullptr;
    if (ActivePageKind == kChamberPageKind) {
        const int tab = apcVKs->currentIndex();
        if (tab >= 0 && tab < static_cast<int>(m_chambers.size()))
            source = memos[static_cast<std::size_t>(tab)];
    } else if (ActivePageKind > kChamberPageKind && ActivePageKind <= kLastRemarksPageKind) {
        source = memos[m_chambers.size() + static_cast<std::size_t>(ActivePageKind - 2)];
    }
    if (source)
        copyRemarks(source, memos);
    ActivePageKind = apcWartungen->currentIndex() + 1;
}

void TfrmWartungen::apcVKsChange() {
    if (ActiveVKPageKind >= 1 && ActiveVKPageKind <= static_cast<int>(m_chambers.size())) {
        std::vector<ui::NotesMemo*> chamberMemos;
        for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
            chamberMemos.push_back(chamber->remarks());
        copyRemarks(chamber(ActiveVKPageKind).remarks(), chamberMemos);
    }
    ActiveVKPageKind = apcVKs->currentIndex() + 1;
    CalcSchlammWasser();
}

} // namespace k4::maintenance
