#pragma once

// The maintenance protocol layouts: script functions that the protocol
// templates call while they are prepared. A run reads the current record of
// the template's datasets and adds the checklist rows of the maintenance to
// the template's bands (item caption, boxes "n.E." and "i.O.", one box per
// defect option, readings), and sets the ticks of the template's own
// pictures. Three flags choose the empty form (boolData false), the short
// form without the grid (boolShort) and the part that is built in this call:
// the current chamber (boolchdVK_1_only) or everything else.

#include "core/uReports.h"

namespace k4::maintenance {

// The current protocol template ("R10_QX4.fr3").
void BuildR10_Q4(report::Report& report, bool boolData, bool boolShort, bool boolchdVK_1_only);
// The older protocol template (a name ending in "R10.fr3").
void BuildR10(report::Report& report, bool boolData, bool boolShort, bool boolchdVK_1_only);

// Both layouts, for the runner that prepares a protocol (TReports::Layouts).
core::ReportLayoutRuns ProtocolLayouts();

} // namespace k4::maintenance
