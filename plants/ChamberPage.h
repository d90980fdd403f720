#pragma once

// One chamber of the plant window: its controls on the three sub-pages
// " Allgemeine Daten ", " Standortdaten " and " Fäkalschlammabfuhr ", built
// from the chamber field table. The window builds twelve of them; the controls
// of chamber n carry the names of chamber 1 with n after "VK" (chkVK7IstAktiv).

#include "store/RowValues.h"

#include "platform/ui/FieldBinder.h"

#include <QHash>
#include <QObject>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace k4::ui {
class ColumnComboBox;
class NotesMemo;
class SpinEdit;
} // namespace k4::ui

namespace k4::plants {

class RemovalGrid;

class ChamberPage : public QObject {
    Q_OBJECT
public:
    // pages: the content widgets of the three sub-pages.
    ChamberPage(int number, const std::array<QWidget*, 3>& pages, QObject* parent);

    int number() const { return m_number; }
    // The chamber's key (AnlVKID); empty while no chamber row is shown.
    QString key() const;

    // Empties every field and the hidden keys.
    void clear();
    // Fills the controls from a chamber row, in the order of the field table.
    void fill(const store::RowValues& row);
    // The values a save writes, with the key; a municipality or association list
    // without entries leaves its column out.
    store::RowValues values() const;

    std::array<QString, 4> compartmentTexts() const;
    QString totalText() const;
    void setTotalText(const QString& text);

    // The household and commercial lists follow their boxes.
    void applySourceRule();
    // The nominal size is enabled only with a separator.
    void applySeparatorRule();
    // With the operator identical to the plant's, the operator list is hidden and
    // the hidden operator id takes the plant's customer id.
    void applyOperatorRule(const QString& plantCustomerId);
    void setDrainlessLabelVisible(bool visible);

    QCheckBox* active() const { return m_active; }
    ui::ColumnComboBox* municipalities() const { return m_municipalities; }
    ui::ColumnComboBox* associations() const { return m_associations; }
    ui::ColumnComboBox* operators() const { return m_operators; }
    QComboBox* separators() const;
    ui::NotesMemo* notes() const { return m_notes; }
    RemovalGrid* removals() const { return m_grid; }
    const ui::FieldBinder& fields() const { return m_binder; }
    QPushButton* newRemovalButton() const { return m_newRemoval; }
    QPushButton* deleteRemovalButton() const { return m_deleteRemoval; }

Q_SIGNALS:
    void compartmentsChanged();
    void activeClicked();
    void operatorRuleChanged();

private:
    QString name(const char* pattern) const;
    QWidget* control(const char* pattern) const;
    // The caption label of a control ("aseVK%1Plaetze" → lblVK1Plaetze).
    QLabel* label(const char* controlPattern) const;
    void buildRemovalPage(QWidget* page);

    int m_number;
    ui::FieldBinder m_binder;
    QHash<QString, QLabel*> m_labels;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_operatorId = nullptr;
    QCheckBox* m_active = nullptr;
    QLabel* m_drainless = nullptr;
    QLabel* m_operatorLabel = nullptr;
    ui::ColumnComboBox* m_municipalities = nullptr;
    ui::ColumnComboBox* m_associations = nullptr;
    ui::ColumnComboBox* m_operators = nullptr;
    ui::NotesMemo* m_notes = nullptr;
    RemovalGrid* m_grid = nullptr;
    QPushButton* m_newRemoval = nullptr;
    QPushButton* m_deleteRemoval = nullptr;
};

} // namespace k4::plants
