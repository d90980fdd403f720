#pragma once

// The field tables of the maintenance window's header and of its pages
// besides the chamber tabs. "%1" in a control name stands for the stage or
// treatment number of the tab the table is built on.

#include "MaintenanceFields.h"

#include <vector>

namespace k4::maintenance {

// The header: date, technician, operator and first process, the hidden
// identity of the record.
const std::vector<MaintenanceField>& headerFields();
// The hidden keys of biological stage %1.
const std::vector<MaintenanceField>& stageKeyFields();
// The hidden key of further treatment %1.
const std::vector<MaintenanceField>& treatmentKeyFields();
// The remarks memo and its undo button of the pages " Biologische Reinigungen ",
// " Weitergehende Behandlungen " and " Sonstiges ".
const std::vector<MaintenanceField>& stageRemarksFields();
const std::vector<MaintenanceField>& treatmentRemarksFields();
const std::vector<MaintenanceField>& otherChecksRemarksFields();
// The page " Probenahme ": sheet 0 the settings, handling and values, sheet 1 the remarks.
const std::vector<MaintenanceField>& sampleFields();
// The values of the four biological stages on the sample page, sheet n - 1 for stage n.
const std::vector<MaintenanceField>& sampleStageFields();
const std::vector<MaintenanceField>& ratingFields();
const std::vector<MaintenanceField>& operatorFields();
const std::vector<MaintenanceField>& firmFields();
const std::vector<MaintenanceField>& internalNotesFields();

} // namespace k4::maintenance
