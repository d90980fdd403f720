#pragma once

// The chamber part of the plant window: the twelve chamber pages built from one
// page, their loading and saving, the derived volumes, the activation warning,
// the removal grids and the requests to add or delete a removal.

#include "ChamberPage.h"
#include "PlantWindowContext.h"

#include <QObject>

#include <array>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace k4::db {
class Transaction;
}
namespace k4::ui {
class ColumnComboBox;
class PageControl;
} // namespace k4::ui

namespace k4::plants {

// The widgets of the plant window the chamber section builds into.
struct ChamberSectionWidgets {
    QWidget* window = nullptr;       // parent of the section and of the removal dialog
    ui::PageControl* tabs = nullptr; // the twelve chamber tabs
    // The three sub-pages of each chamber, chamber 1 first.
    std::array<std::array<QWidget*, 3>, 12> pages{};
    QCheckBox* closedCesspit = nullptr; // stage 1 is a closed cesspit
};

class ChamberSection : public QObject {
public:
    ChamberSection(PlantWindowContext& context, const ChamberSectionWidgets& widgets);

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
    void WriteVKForm(db::Transaction& transaction, int anlId);
    void FillVKFGrids();
    void WriteVKFGrids(db::Transaction& transaction);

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
    void setTabCaption(int number, const QString& name);
    void fillStateLists(const std::vector<QStringList>& rows,
                        ui::ColumnComboBox* (ChamberPage::*list)() const);

    PlantWindowContext& m_context;
    QWidget* m_window;
    QCheckBox* m_closedCesspit;
    std::array<ChamberPage*, 12> m_pages{};
    ui::PageControl* m_tabs;
    QLineEdit* m_total = nullptr;
};

} // namespace k4::plants
