#pragma once

// The pages " Probenahme ", " Bewertung ", " Betreiber ", " Wartungsfirma "
// and " Interne Vermerke ": loading whether the plant takes samples, the
// sample settings, values and findings, the rating, the operator and firm as
// recorded with the maintenance, and the internal notes; writing the sample
// row with its findings, the rating, the operator and the firm. The controls
// and their columns come from the window's field tables.

#include "ChecklistGrids.h"
#include "MaintenanceFields.h"

#include "store/RowValues.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace k4::ui {
class ColumnComboBox;
class PageControl;
} // namespace k4::ui

namespace k4::store {
class MaintenanceWriteStore;
}

namespace k4::maintenance {

// The controls of the pages, as both the load and the save use them.
struct SamplePageControls {
    k4::ui::PageControl* mainPages = nullptr;       // apcWartungen
    k4::ui::PageControl* stageTabs = nullptr;       // apcBiologisch, as the stage steps left it
    k4::ui::PageControl* sampleStageTabs = nullptr; // apcProbeBio
    QLineEdit* firstStageType = nullptr;            // aedDefAnlTyp1
    ChecklistGrid findings;                         // asgProben
    k4::ui::ColumnComboBox* federalState = nullptr; // ccbWFBundesland
    std::array<QWidget*, 3> taxNumber = {};         // aseWFSteuernr1..3
    QGroupBox* rating = nullptr;                    // rgrSonstigesMaengel
    // The bound fields of the pages' field tables that show a column, in table order.
    std::vector<BoundMaintenanceField> fields;

    static SamplePageControls of(const QWidget& root, const std::vector<ChecklistGrid>& grids);
};

// What the steps read, as the load fetched it.
struct SampleRows {
    const store::RowValues& maintenance; // "tblwrt"
    const store::RowValues& otherChecks; // "tblwrt_sonst"
    const store::RowValues& sample;      // "tblwrt_probe"
    const store::RowValues& operatorRow; // "tblwrt_anl_betreiber"
    const store::RowValues& firm;        // "tblwrt_firmen"
};

void loadSamplePages(const SamplePageControls& controls, const SampleRows& rows);

// Writes the sample row with its findings grid in one statement, the rating
// (only when one is chosen), then the operator and the firm rows with the tax
// number `taxNumber`, each by the maintenance `wrtId`.
void writeSamplePages(const SamplePageControls& controls, store::MaintenanceWriteStore& writer, int wrtId,
                      const QVariant& taxNumber);

// The item of the rating group (`items` items) for the stored rating: none
// (-1) for NULL and for values below 0, the last item for values above it.
int ratingItemOf(const QVariant& rating, int items);

} // namespace k4::maintenance
