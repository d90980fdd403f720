// The maintenance window's selector of the plant's maintenances, the four
// navigation buttons and the window's commands: save, reload, report, e-mail
// and homepage of the firm, and the rating button.

#include "ProtocolLayouts.h"
#include "uFormWartungen.h"

#include "core/uConfig.h"
#include "core/uFormDialog.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "store/MaintenanceStore.h"

#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/Utf8.h"
#include "platform/ui/ColumnComboBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace k4::maintenance {

using core::dbMain;
using core::kOkButton;
using core::ShowDialog;
using text::s;

namespace {

// Position of the maintenance ID within an entry. FillCombo puts wrtId first in each row, so the
// two have to change together.
constexpr int kIdColumn = 0;

QString homepageRefusal() {
    return s("Die Homepage kann nur als Adresse mit \"http://\" oder \"https://\" aufgerufen werden.");
}

// What the firm's homepage field holds as a web address: http and https only;
// an address without a scheme is taken as http. Empty when the text names
// another scheme or no host.
QUrl homepageUrl(const QString& text) {
    static const QRegularExpression withScheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    const QString address = text.trimmed();
    QString full = address;
    if (const QRegularExpressionMatch match = withScheme.match(address); match.hasMatch()) {
        const QString scheme = match.captured(1).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return {};
    } else if (otherScheme.match(address).hasMatch()) {
        return {};
    } else {
        // Without a scheme QUrl would take the text as a relative path and report no host, so the
        // check below would reject it.
        full = QStringLiteral("http://") + address;
    }
    const QUrl url(full, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

// The mail address as a mailto address, every character but letters, digits,
// "-._~" and "@" percent-encoded.
QString mailtoAddress(const QString& address) {
    // Encoding "?" and "&" keeps the typed text within the recipient part, so it cannot add a
    // subject or other mail headers: "a?b@c" becomes "a%3Fb@c".
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
}

} // namespace

void TfrmWartungen::connectCommands() {
    // A choice in the dropped-down list comes once the list has closed.
    connect(cmbAuswahl, &QComboBox::activated, this, db::silently([this](int) { cmbAuswahlChange(); }));
    // Each button is paired with its handler. The mail and homepage buttons are looked up by
    // control name, so those names have to match the rows in firmFields.
    const std::pair<QPushButton*, void (TfrmWartungen::*)()> commands[] = {
        {agbFirstWartung, &TfrmWartungen::agbFirstWartungClick},
        {agbPreviousWartung, &TfrmWartungen::agbPreviousWartungClick},
        {agbNextWartung, &TfrmWartungen::agbNextWartungClick},
        {agbLastWartung, &TfrmWartungen::agbLastWartungClick},
        {agbSpeichern, &TfrmWartungen::agbSpeichernClick},
        {agbEinlesen, &TfrmWartungen::agbEinlesenClick},
        {agbBerichtWartung, &TfrmWartungen::agbBerichtWartungClick},
        {control<QPushButton>("agbMail"), &TfrmWartungen::agbMailClick},
        {control<QPushButton>("agbHomepage"), &TfrmWartungen::agbHomepageClick},
        {agbSetBewertung, &TfrmWartungen::agbSetBewertungClick},
    };
    // The handler is captured by value because the table is local and gone when a click arrives.
    for (const auto& [button, handler] : commands)
        connect(button, &QPushButton::clicked, this,
                db::silently([this, handler](bool) { (this->*handler)(); }));
}

// ---- The selector -------------------------------------------------------------

void TfrmWartungen::FillCombo() {
    // Empty or non-numeric text gives 0 here, and the lookup then runs with that ID.
    const int wrtId = aedWartungenID->text().trimmed().toInt();
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    const std::optional<store::MaintenanceOwner> owner = store::MaintenanceStore::owner(transaction, wrtId);
    // Without an owner the plant field gets a single blank and no choices are read, so the row
    // list stays empty.
    aedAnlagenID->setText(owner ? QString::number(owner->anlId) : QStringLiteral(" "));
    std::vector<QStringList> rows;
    if (owner)
        for (const store::MaintenanceChoice& choice :
             store::MaintenanceStore::choices(transaction, owner->anlId))
            rows.push_back({QString::number(choice.wrtId), QString::number(choice.anlId), choice.date});
    transaction.commit();
    cmbAuswahl->setUpdatesEnabled(false);
    // With no rows the selector is asked for one empty entry, so that position 0 can still be
    // selected below.
    cmbAuswahl->fillEntries(rows, ui::ColumnComboBox::WhenEmpty::OneEmptyEntry);
    cmbAuswahl->setUpdatesEnabled(true);
    selectShownEntry();
}

// Brings the selector back to the maintenance named in aedWartungenID, or to entry 0 if the list
// does not hold it. Setting the index in code does not emit activated, so this neither saves nor
// loads.
void TfrmWartungen::selectShownEntry() {
    const QString shown = aedWartungenID->text().trimmed();
    int position = 0;
    for (int entry = 0; entry < cmbAuswahl->entryCount(); ++entry)
        if (cmbAuswahl->entryText(entry, kIdColumn) == shown)
            position = entry;
    cmbAuswahl->setCurrentIndex(position);
    setNavigationButtons();
}

// Entry 0 is the newest maintenance and the last entry the oldest. With a single entry, position 0
// equals count - 1, so all four buttons are disabled.
void TfrmWartungen::setNavigationButtons() {
    const int position = cmbAuswahl->currentIndex();
    const bool newest = position == 0;
    const bool oldest = position == cmbAuswahl->entryCount() - 1;
    agbFirstWartung->setEnabled(!newest);
    agbPreviousWartung->setEnabled(!newest);
    agbNextWartung->setEnabled(!oldest);
    agbLastWartung->setEnabled(!oldest);
}

void TfrmWartungen::cmbAuswahlChange() {
    if (cmbAuswahl->isDroppedDown())
        return;
    // The ID is taken before saving, so the choice is held even if the save touches the selector.
    const QString chosen = cmbAuswahl->currentColumnText(kIdColumn);
    // If the save does not go through, aedWartungenID still names the old maintenance. The
    // selector is put back to it and the form keeps its edits.
    if (!SaveShown()) {
        selectShownEntry();
        return;
    }
    // The ID changes only after a successful save, since selectShownEntry relies on it to find the
    // way back.
    aedWartungenID->setText(chosen);
    FillForm();
    setNavigationButtons();
}

// The selector emits activated only for a choice by the user, so the change handler is called
// directly. The buttons thus go through the same save and load as a choice in the list.
void TfrmWartungen::moveSelection(int position) {
    cmbAuswahl->setCurrentIndex(position);
    cmbAuswahlChange();
}

void TfrmWartungen::agbFirstWartungClick() {
    moveSelection(0);
}

// At entry 0 the position stays 0, but the current maintenance is still saved and loaded again.
void TfrmWartungen::agbPreviousWartungClick() {
    const int position = cmbAuswahl->currentIndex();
    moveSelection(position > 0 ? position - 1 : position);
}

// The position stops at the last entry: with five entries, 3 goes to 4 and 4 stays 4.
void TfrmWartungen::agbNextWartungClick() {
    const int position = cmbAuswahl->currentIndex();
    moveSelection(position < cmbAuswahl->entryCount() - 1 ? position + 1 : position);
}

void TfrmWartungen::agbLastWartungClick() {
    moveSelection(cmbAuswahl->entryCount() - 1);
}

// ---- Save and reload --------------------------------------------------------------

void TfrmWartungen::agbSpeichernClick() {
    if (!SaveShown())
        return;
    // Reads the entries again after a successful save and selects the shown maintenance in them.
    FillCombo();
}

// Discards the edits: the maintenance of the selected entry as it is stored.
void TfrmWartungen::agbEinlesenClick() {
    // The ID comes from the selector and SaveShown is left out on purpose: saving first would
    // store the very edits this command drops.
    aedWartungenID->setText(cmbAuswahl->currentColumnText(kIdColumn));
    FillForm();
    setNavigationButtons();
}

// ---- The maintenance protocol -------------------------------------------------------

std::unique_ptr<core::TReports> TfrmWartungen::prepareProtocol() const {
    core::TConfiguration configuration;
    configuration.Load();
    auto reports = std::make_unique<core::TReports>();
    reports->Layouts = ProtocolLayouts();
    reports->DatabaseName = core::DatabaseConnectString();
    const std::optional<bool> logo = core::ReportLogoRule();
    // Without a logo rule the report file is not even loaded, because the test stops at its first
    // half.
    if (!logo || !reports->LoadReport(QStringLiteral("R10_QX4.fr3")))
        return nullptr;
    // Only the result 1 counts as prepared.
    if (reports->PrepareReport(true, shownMaintenanceId(), true, true, *logo, QStringLiteral("logo.jpeg"),
                               QStringLiteral("Erstellt mit Klarion Version ") + configuration.ProgramVersion,
                               QStringLiteral("normal.fs3")) != 1)
        return nullptr;
    return reports;
}

void TfrmWartungen::agbBerichtWartungClick() {
    if (const std::unique_ptr<core::TReports> reports = prepareProtocol())
        reports->ShowReport();
}

// ---- The firm's e-mail and homepage --------------------------------------------------

void TfrmWartungen::agbMailClick() {
    // The address is read from the field, so one typed but not yet saved is used too.
    const QString address = control<QLineEdit>("edtWFEmail")->text();
    if (address.trimmed().isEmpty()) {
        ShowDialog(QStringLiteral("EMail kann nicht verfasst werden"),
                   QStringLiteral("Bitte geben Sie eine EMail-Adresse ein."), kOkButton);
        return;
    }
    sys::services().shellOpen(mailtoAddress(address));
}

void TfrmWartungen::agbHomepageClick() {
    const QString title = QStringLiteral("Homepage nicht aufrufbar");
    const QString address = control<QLineEdit>("edtWFHomepage")->text();
    if (address.trimmed().isEmpty()) {
        ShowDialog(title, s("Bitte geben Sie eine Adresse für die Homepage ein."), kOkButton);
        return;
    }
    const QUrl url = homepageUrl(address);
    // homepageUrl gives an empty address for a refused scheme or a missing host; both cases show
    // the same message.
    if (url.isEmpty()) {
        ShowDialog(title, homepageRefusal(), kOkButton);
        return;
    }
    // The encoded form is plain ASCII, so the Latin-1 conversion loses nothing.
    sys::services().shellOpen(QString::fromLatin1(url.toEncoded()));
}

// ---- The rating ---------------------------------------------------------------------

void TfrmWartungen::agbSetBewertungClick() {
    // Any answer but the first button leaves the rating untouched.
    if (ShowDialog(QStringLiteral("Automatische Bewertung"),
                   s("Möchten sie eine anhand Ihrer eingegebenen Wartungsdaten automatische Bewertung "
                     "durchführen lassen?\r(Sie können die vorgeschlagene Bewertung natürlich jederzeit "
                     "überschreiben)."),
                   {true, QStringLiteral("&Ja"), QStringLiteral("Ja")},
                   {true, QStringLiteral("&Nein"), QStringLiteral("Nein")}) == sys::kDialogFirst)
        SetBewertung();
}

// No rating rule: the first rating, "Anlage ohne sichtbare Mängel".
void TfrmWartungen::SetBewertung() {
    setRatingIndex(0);
}

} // namespace k4::maintenance
