#pragma once

// The field tables of the maintenance window's pages besides the chamber tabs.

#include "MaintenanceFields.h"

#include <vector>

namespace k4::maintenance {

// The hidden keys of biological stage {n}.
const std::vector<MaintenanceField>& stageKeyFields();
// The hidden key of further treatment {n}.
const std::vector<MaintenanceField>& treatmentKeyFields();
// The remarks memo and its undo button of the pages " Biologische Reinigungen ",
// " Weitergehende Behandlungen " and " Sonstiges ".
const std::vector<MaintenanceField>& stageRemarksFields();
const std::vector<MaintenanceField>& treatmentRemarksFields();
const std::vector<MaintenanceField>& otherChecksRemarksFields();
// The page " Probenahme ": sheet 0 the settings, handling and values, sheet 1 the remarks.
const std::vector<MaintenanceField>& sampleFields();
// The values of biological stage {n} on the sample page.
const std::vector<MaintenanceField>& sampleStageFields();
const std::vector<MaintenanceField>& operatorFields();
const std::vector<MaintenanceField>& firmFields();
const std::vector<MaintenanceField>& internalNotesFields();

} // namespace k4::maintenance
