#pragma once

// The chamber part of the plant window: the twelve chamber pages built from one
// page, their loading and saving, the derived volumes, the activation warning,
// the removal grids and the requests to add or delete a removal.

#include "ChamberPage.h"

#include <QObject>

#include <array>
#include <vector>

class QLineEdit;
class TfrmAnlagen;

namespace k4::db {
class Transaction;
}
namespace k4::ui {
class ColumnComboBox;
class PageControl;
} // namespace k4::ui

class ChamberPages : public QObject {
public:
    explicit ChamberPages(TfrmAnlagen& window);

    ChamberPage& chamber(int number) const { return *m_pages[static_cast<std::size_t>(number - 1)]; }

    // The operator list of chamber 1 from the operators of imported maintenances.
    void BuildForm();
    // The municipality and association lists of the twelve chambers for a state.
    void fillMunicipalities(const QString& stateId);
    void fillAssociations(const QString& stateId);
    // Empties every chamber field, key and removal grid.
    void clear();

    // Loading and saving; database errors throw DbError.
    void FillVKFields(int anlId, const QVariant& storedTotal);
    void WriteVKForm(k4::db::Transaction& transaction, int anlId);
    void FillVKFGrids();
    void WriteVKFGrids(k4::db::Transaction& transaction);

    void CalcVKGroessen();
    void SetBetreiberVisible();
    void cmbVK1AbscheiderChange();
    void VKAlert();

    void agbVK1FNeuClick();
    void agbFLoeschenClick(int number);

private:
    // The question before a removal is added or deleted: save first?
    // false when the user cancelled or the save was refused.
    bool askToSaveFirst(const QString& title, const QString& text);
    bool refusedWhileReadOnly();
    void showShownPlantAgain();
    void setTabCaption(int number, const QString& name);
    void fillStateLists(const std::vector<QStringList>& rows,
                        k4::ui::ColumnComboBox* (ChamberPage::*list)() const);

    TfrmAnlagen& m_window;
    std::array<ChamberPage*, 12> m_pages{};
    k4::ui::PageControl* m_tabs = nullptr;
    QLineEdit* m_total = nullptr;
};
