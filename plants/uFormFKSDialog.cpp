/*
 * Asks for the planned date and the compartments of a new removal and stores it for one chamber.
 * The constructor builds the controls, with today as the preset date. The "Neu" button collects
 * the ticks, has RemovalAmountsOf work out the amounts from them and the volumes given at
 * construction, and inserts the removal in its own transaction; the dialog is accepted after the
 * commit.
 */
#include "uFormFKSDialog.h"

#include "DerivedValues.h"

#include "core/uMisc.h"

#include "store/ChamberStore.h"

#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NamedWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace k4::plants {

using core::dbMain;

using store::ChamberStore;

TfrmFKSDialog::TfrmFKSDialog(int anlVkId, const std::array<QString, 4>& volumes, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_anlVkId(anlVkId)
    , m_volumes(volumes) {
    setObjectName(QStringLiteral("frmFKSDialog"));
    setModal(true);
    // The widgets below are created without a parent; they become children of the dialog once
    // their layout is attached to it, so it deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui::boldHeadline(QStringLiteral("Neue Fäkalschlammabfuhr"), nullptr, 6));

    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("Solltermin")));
    dtpSolltermin = new ui::DateEdit;
    dtpSolltermin->setObjectName(QStringLiteral("dtpSolltermin"));
    dtpSolltermin->setToolTip(QStringLiteral("Solltermin auswählen"));
    dtpSolltermin->setDateSilently(sys::services().today());
    date->addWidget(dtpSolltermin);
    layout->addLayout(date);

    auto* compartments = new QGroupBox;
    auto* grid = new QGridLayout(compartments);
    for (int k = 0; k < 4; ++k) {
        auto* box = new QCheckBox(QStringLiteral("Kammer %1").arg(k + 1));
        box->setObjectName(QStringLiteral("chkKammer%1").arg(k + 1));
        // Two boxes per row: k = 2 goes to row 1, column 0. The same k indexes chkKammer and, on
        // "Neu", the ticks, so the order must stay that of the volumes.
        grid->addWidget(box, k / 2, k % 2);
        chkKammer[static_cast<std::size_t>(k)] = box;
    }
    layout->addWidget(compartments);

    auto* buttons = new QHBoxLayout;
    agbFKSNeu = new QPushButton(QStringLiteral("&Neu"));
    agbFKSNeu->setObjectName(QStringLiteral("agbFKSNeu"));
    agbFKSNeu->setToolTip(QStringLiteral("Neue Fäkalschlammabfuhr erstellen"));
    agbAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"));
    agbAbbrechen->setObjectName(QStringLiteral("agbAbbrechen"));
    agbAbbrechen->setToolTip(QStringLiteral("Abbrechen"));
    buttons->addWidget(agbFKSNeu);
    buttons->addWidget(agbAbbrechen);
    layout->addLayout(buttons);

    connect(agbFKSNeu, &QPushButton::clicked, this, db::silently([this](bool) { agbFKSNeuClick(); }));
    connect(agbAbbrechen, &QPushButton::clicked, this, [this] { agbAbbrechenClick(); });
}

void TfrmFKSDialog::agbFKSNeuClick() {
    std::array<bool, 4> ticked{};
    for (std::size_t k = 0; k < ticked.size(); ++k)
        ticked[k] = chkKammer[k]->isChecked();
    RemovalAmounts amounts;
    try {
        // Done before the transaction opens, so refused input leaves the database untouched and
        // the dialog stays open with its entries.
        amounts = RemovalAmountsOf(ticked, m_volumes);
    } catch (const std::invalid_argument& error) {
        sys::MessageBoxRequest request;
        request.title = windowTitle();
        request.text = QString::fromUtf8(error.what());
        request.icon = sys::MessageIcon::Critical;
        sys::services().messageBox(request);
        return;
    }
    db::Transaction transaction(dbMain());
    ChamberStore::insertRemoval(transaction, m_anlVkId, dtpSolltermin->dateText(), amounts.compartments,
                                amounts.total);
    transaction.commit();
    // Reached only when neither the insert nor the commit has thrown, so an accepted dialog means
    // the removal was committed.
    accept();
}

} // namespace k4::plants
