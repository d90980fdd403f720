// The chamber tabs build their controls when first shown, and so do the grids
// of the pages " Weitergehende Behandlungen " and " Sonstiges ": a maintenance
// loaded before shows in a page built later exactly as in a page built at once,
// also after another maintenance was loaded first, and a save with pages never
// shown keeps every stored value of their rows.

#include "maintenance/MaintenanceWriteValues.h"
#include "maintenance/uFormWartungen.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include "MaintenanceWindowFixture.h"
#include "support/FilledMaintenance.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;

namespace {

// Everything a chamber tab shows, by "VKn/what": the tab's caption and
// visibility, every field as a save would write it with its enabled and
// hidden state, every grid cell and row height, and the grids' order.
using Shown = std::map<QString, QString>;

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

Shown chamberTabsShown(const TfrmWartungen& window) {
    Shown shown;
    for (int number = 1; number <= 12; ++number) {
        const ChamberTab& tab = window.chamber(number);
        const QString prefix = QStringLiteral("VK%1/").arg(number);
        shown[prefix + "caption"] = window.apcVKs->tabText(number - 1);
        shown[prefix + "tab shown"] = flag(window.apcVKs->isPageVisible(number - 1));
        for (const BoundMaintenanceField& bound : tab.fields()) {
            const QString name = prefix + bound.control->objectName();
            if (bound.isBound()) {
                const std::optional<QVariant> value = maintenanceFieldValue(bound);
                shown[name] = !value            ? QStringLiteral("<none>")
                              : value->isNull() ? QStringLiteral("<NULL>")
                                                : value->toString();
            }
            shown[name + "/enabled"] = flag(bound.control->isEnabled());
            shown[name + "/hidden"] = flag(bound.control->isHidden());
        }
        shown[prefix + "remarks"] = tab.remarks()->text();
        const ui::StringGrid& grid = *tab.grid().grid;
        for (int row = 0; row < grid.rowCount(); ++row) {
            shown[prefix + QStringLiteral("row %1 height").arg(row)] =
                QString::number(grid.gridRowHeight(row));
            for (int column = 0; column < grid.columnCount(); ++column)
                shown[prefix + QStringLiteral("cell %1/%2").arg(row).arg(column)] =
                    grid.hasCheckBox(row, column) ? flag(grid.isChecked(row, column))
                                                  : grid.cellText(row, column);
        }
    }
    QStringList grids;
    for (const ChecklistGrid& grid : window.checklistGrids())
        grids << grid.grid->objectName();
    shown[QStringLiteral("grids")] = grids.join(QLatin1Char(','));
    return shown;
}

void addGridShown(Shown& shown, const QString& prefix, const ui::StringGrid& grid) {
    for (int column = 0; column < grid.columnCount(); ++column)
        shown[prefix + QStringLiteral("column %1 width").arg(column)] =
            QString::number(grid.gridColumnWidth(column));
    for (int row = 0; row < grid.rowCount(); ++row) {
        shown[prefix + QStringLiteral("row %1 height").arg(row)] = QString::number(grid.gridRowHeight(row));
        for (int column = 0; column < grid.columnCount(); ++column)
            shown[prefix + QStringLiteral("cell %1/%2").arg(row).arg(column)] =
                (grid.hasCheckBox(row, column) ? flag(grid.isChecked(row, column))
                                               : grid.cellText(row, column)) +
                QLatin1Char('|') + grid.cellColor(row, column).name() + QLatin1Char('|') +
                grid.cellHint(row, column);
    }
}

void addPagesShown(Shown& shown, const QString& prefix, const ui::PageControl& pages) {
    shown[prefix + "current"] = QString::number(pages.currentIndex());
    for (int page = 0; page < pages.count(); ++page)
        shown[prefix + QStringLiteral("page %1 shown").arg(page)] = flag(pages.isPageVisible(page));
}

// Everything the pages " Weitergehende Behandlungen " and " Sonstiges " show:
// their tabs, the treatments' keys and every cell, colour, hint, row height
// and column width of their grids, and the order of all grids.
Shown treatmentPagesShown(TfrmWartungen& window) {
    Shown shown;
    const QWidget& root = *window.apcWartungen->window();
    addPagesShown(shown, "main/", *window.apcWartungen);
    addPagesShown(shown, "treatments/", *window.apcWeitgb);
    addPagesShown(shown, "other checks/", *window.apcSonstiges);
    for (int number = 1; number <= 3; ++number) {
        addPagesShown(shown, QStringLiteral("kinds %1/").arg(number),
                      *root.findChild<ui::PageControl*>(QStringLiteral("apcWB%1").arg(number)));
        shown[QStringLiteral("key %1").arg(number)] =
            root.findChild<QLineEdit*>(QStringLiteral("aedWrtWeitgbID%1").arg(number))->text();
    }
    window.buildAllPages();
    QStringList grids;
    for (const ChecklistGrid& grid : window.checklistGrids()) {
        grids << grid.grid->objectName();
        const auto family = grid.family->Family;
        if (family != ChecklistFamily::VK && family != ChecklistFamily::Bio &&
            family != ChecklistFamily::Proben)
            addGridShown(shown, grid.grid->objectName() + "/", *grid.grid);
    }
    shown[QStringLiteral("grids")] = grids.join(QLatin1Char(','));
    return shown;
}

class ChamberTabsOnFirstShowTest : public test::MaintenanceWindowFixture {
protected:
    void SetUp() override {
        startMainWindow(QStringLiteral("192.0.2.10"));
        anlId = test::valueOf(*admin, "SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" "
                                      "HAVING COUNT(*) > 1 ORDER BY \"AnlID\"")
                    .toInt();
        filled = test::valueOf(*admin, "SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId})
                     .toInt();
        sibling = test::valueOf(*admin, "SELECT MAX(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" = ?", {anlId})
                      .toInt();
        otherPlant =
            test::valueOf(*admin, "SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"AnlID\" <> ?", {anlId})
                .toInt();
        fillCompletely(filled);
    }
    void TearDown() override { closeWindow(); }

    // Every checklist column ticked or given a number, every chamber active
    // with measurements, removal requests and last removals that differ
    // from chamber to chamber, and a remark.
    void fillCompletely(int wrtId) {
        db::Transaction transaction(*admin);
        test::fillEveryChecklistColumn(transaction, wrtId);
        db::exec(
            transaction,
            "UPDATE \"tblwrt_vk\" SET \"IstAktiv\" = 1, \"SchlSpiegelMessgK1_WT\" = 100 + \"VKNummer\", "
            "\"SchlSpiegelMessgK1_BodSchl\" = 20 + \"VKNummer\", \"SchlSpiegelMessgK2_WT\" = 90, "
            "\"SchlSpiegelMessgK2_SchwSchl\" = \"VKNummer\", \"SchlSpiegelMessgK3_nE\" = 1, "
            "\"FaekalSchlAbfErf_sofort\" = 1 - MOD(\"VKNummer\", 2), "
            "\"FaekalSchlAbfErf_Termin\" = MOD(\"VKNummer\", 2), "
            "\"FaekalSchlAbfErf_TermQuartal\" = 1 + MOD(\"VKNummer\", 4), "
            "\"FaekalSchlAbfErf_TermJahr\" = 2020 + \"VKNummer\", "
            "\"FaekalSchlAbfErf_K2\" = IIF(\"VKNummer\" > 6, 1, 0), "
            "\"LetzteFaekalSchlAbfMonat\" = \"VKNummer\", \"LetzteFaekalSchlAbfJahr\" = 2010 + \"VKNummer\", "
            "\"AnzahlAngschlEinw\" = 4 * \"VKNummer\" WHERE \"WrtID\" = ?",
            {wrtId});
        db::exec(transaction,
                 "UPDATE \"tblwrt\" SET \"BehobeneMaengel\" = 'Deckel erneuert' WHERE \"WrtID\" = ?",
                 {wrtId});
        transaction.commit();
    }

    // The window on `wrtId` as "Öffnen" shows it: only the tabs shown are built.
    TfrmWartungen& open(int wrtId) {
        main->SelectedWrtID = QString::number(wrtId);
        auto* window = dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen));
        QApplication::processEvents();
        EXPECT_NE(window, nullptr);
        EXPECT_FALSE(ReadOnlyMode);
        return *window;
    }
    void closeWindow() {
        ReadOnlyMode = true; // the window goes without saving
        delete frmWartungen();
        ReadOnlyMode = false;
    }
    // How the window comes to show the filled maintenance.
    enum class Before { Nothing, SiblingThenNavigation, OtherPlantThenRebuild, NumberPassAfterTheLoad };
    TfrmWartungen& reachFilled(Before before) {
        TfrmWartungen& window = open(before == Before::SiblingThenNavigation   ? sibling
                                     : before == Before::OtherPlantThenRebuild ? otherPlant
                                                                               : filled);
        if (before == Before::SiblingThenNavigation) {
            window.aedWartungenID->setText(QString::number(filled));
            window.FillForm();
        } else if (before == Before::OtherPlantThenRebuild) {
            window.setRatingIndex(1); // the save gate before another maintenance
            main->SelectedWrtID = QString::number(filled);
            window.ReBuildForm();
            window.showFirstPages(); // as the plant window's opener does
        } else if (before == Before::NumberPassAfterTheLoad) {
            window.DBuildGrids(); // as an edit in any grid runs it
        }
        return window;
    }
    // What the chamber tabs show for `wrtId` when every tab is built before the load.
    Shown builtBeforeTheLoad(int wrtId) {
        const Shown shown = chamberTabsShown(*test::withEveryPage(&open(wrtId)));
        closeWindow();
        return shown;
    }

    int anlId = 0;
    int filled = 0;
    int sibling = 0;
    int otherPlant = 0;
};

} // namespace

TEST_F(ChamberTabsOnFirstShowTest, ALoadedMaintenanceShowsInTabsBuiltLaterAsInTabsBuiltAtOnce) {
    const Shown expected = builtBeforeTheLoad(filled);
    ASSERT_EQ(expected.at("VK7/tab shown"), "1");

    for (const Before before :
         {Before::Nothing, Before::SiblingThenNavigation, Before::OtherPlantThenRebuild}) {
        const int where = static_cast<int>(before);
        TfrmWartungen& window = reachFilled(before);
        ASSERT_EQ(window.shownMaintenanceId(), filled) << where;
        EXPECT_TRUE(window.chamber(1).isBuilt()) << where;
        EXPECT_FALSE(window.chamber(7).isBuilt()) << where;

        // Chamber 7 shown by the user, the rest built as showing them would.
        window.apcVKs->setCurrentIndex(6);
        EXPECT_TRUE(window.chamber(7).isBuilt()) << where;
        window.buildAllPages();
        const Shown shown = chamberTabsShown(window);
        EXPECT_EQ(shown, expected) << where;
        closeWindow();
    }
}

TEST_F(ChamberTabsOnFirstShowTest, ASaveWithTabsNeverShownKeepsEveryStoredValue) {
    // The maintenance as the window stores it, saved once with every tab built.
    TfrmWartungen& first = *test::withEveryPage(&open(filled));
    first.setRatingIndex(1);
    ASSERT_EQ(first.WriteForm().outcome, SaveResult::Outcome::Written);
    closeWindow();
    const test::MaintenanceDump stored = test::dumpMaintenance(*admin, filled);

    TfrmWartungen& window = open(filled);
    ASSERT_FALSE(window.chamber(2).isBuilt());
    ASSERT_EQ(window.checklistGrid("asgWB1Filt"), nullptr);
    ASSERT_EQ(window.WriteForm().outcome, SaveResult::Outcome::Written);
    EXPECT_EQ(test::differences(stored, test::dumpMaintenance(*admin, filled)), "");
}

TEST_F(ChamberTabsOnFirstShowTest, TheTreatmentAndOtherCheckGridsBuiltLaterShowWhatGridsBuiltAtOnceShow) {
    // A one-decimal entry of whole value shows "12,0" when loaded and "12" after a number pass.
    for (const ChecklistFamily family : {ChecklistFamily::Filt, ChecklistFamily::KE})
        for (const auto& item : ChecklistCatalogue::family(family).Items)
            for (const auto& option : item.Options)
                if (option.isEntry() && option.EntryRule == store::ChecklistEntryRule::OneDecimal) {
                    db::Transaction transaction(*admin);
                    db::exec(transaction,
                             QStringLiteral("UPDATE \"%1\" SET \"%2\" = 12 WHERE \"WrtID\" = ?")
                                 .arg(ChecklistCatalogue::family(family).TableName, item.columnName(option)),
                             {filled});
                    transaction.commit();
                }
    for (const Before before : {Before::Nothing, Before::SiblingThenNavigation, Before::OtherPlantThenRebuild,
                                Before::NumberPassAfterTheLoad}) {
        const int where = static_cast<int>(before);
        const auto shownAfter = [&](bool everyPageFirst) {
            TfrmWartungen::BuildEveryPageFirst = everyPageFirst;
            TfrmWartungen& window = reachFilled(before);
            TfrmWartungen::BuildEveryPageFirst = false;
            EXPECT_EQ(window.shownMaintenanceId(), filled) << where;
            EXPECT_EQ(window.checklistGrid("asgSonstKE") != nullptr, everyPageFirst) << where;
            // The user opens " Sonstiges ": both pages' grids come.
            window.apcWartungen->setCurrentIndex(3);
            EXPECT_NE(window.checklistGrid("asgWB3Hyg"), nullptr) << where;
            Shown shown = treatmentPagesShown(window);
            closeWindow();
            return shown;
        };
        const Shown atOnce = shownAfter(true);
        // The filled maintenance ticks boxes on both pages.
        for (const char* grid : {"asgWB2STeich/", "asgSonstKE/"})
            ASSERT_TRUE(std::any_of(atOnce.begin(), atOnce.end(),
                                    [grid](const auto& entry) {
                                        return entry.first.startsWith(QLatin1String(grid)) &&
                                               entry.second.startsWith("1|");
                                    }))
                << where << grid;
        EXPECT_EQ(shownAfter(false), atOnce) << where;
    }
}
