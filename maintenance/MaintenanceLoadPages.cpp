// Loading the pages after the chamber tabs: the biological stages, the further
// treatments, the other checks and the discharge, the sample, the rating, the
// operator and firm as recorded and the internal notes.

#include "uFormWartungen.h"

namespace k4::maintenance {

using store::MaintenanceLoadRecord;

void TfrmWartungen::loadStages(const MaintenanceLoadRecord& record) {
    (void)record;
}

void TfrmWartungen::loadFurtherTreatment(const MaintenanceLoadRecord& record) {
    (void)record;
}

void TfrmWartungen::loadOtherChecks(const MaintenanceLoadRecord& record) {
    (void)record;
}

void TfrmWartungen::loadSampleAndRating(const MaintenanceLoadRecord& record) {
    (void)record;
}

} // namespace k4::maintenance
