// Loading the pages after the chamber tabs: the biological stages, the further
// treatments, the other checks and the discharge, the sample, the rating, the
// operator and firm as recorded and the internal notes.

#include "uFormWartungen.h"

#include "PageLoadSupport.h"
#include "SamplePagesLoader.h"
#include "StagePagesLoader.h"
#include "TreatmentPagesLoader.h"

#include "platform/text/Utf8.h"

namespace k4::maintenance {

using store::MaintenanceLoadRecord;
using store::RowValues;
using text::s;

namespace {

// One text column of the maintenance row supplies the remarks for both the stage page and the
// treatment rows, so these pages start from the same text.
QString remarksOf(const MaintenanceLoadRecord& record) {
    return columnText(record.maintenance, QStringLiteral("BehobeneMaengel"));
}

// The values are listed by position, so their order has to follow the members of TreatmentRows.
// Further treatment and other checks are both loaded from this one bundle.
TreatmentRows treatmentRows(const MaintenanceLoadRecord& record) {
    return {record.plantTreatments, record.treatments, remarksOf(record),  record.otherChecks,
            record.pumpShafts,      record.bufferTank, record.plantStages, record.discharge};
}

// The stage replaces "%1": stage 2 gives "der biologischen Stufe 2".
QString noProcessTypeMessage(int stage) {
    return s("Die Wartung oder ihre Anlage ist in der Datenbank nicht vollständig vorhanden: der "
             "biologischen Stufe %1 ist kein Reinigungsverfahren zugeordnet.\r\r"
             "Das Formular ist schreibgeschützt; es wird nichts gespeichert.")
        .arg(stage);
}

} // namespace

void TfrmWartungen::loadStages(const MaintenanceLoadRecord& record) {
    // An absent process type gives nullopt, while a type whose BioFelder is empty still gives a
    // text. The loader can thus tell a missing type from one without listed rows.
    const auto rowListOf = [&record](int typeId) -> std::optional<QString> {
        const RowValues type = record.processType(typeId);
        if (type.isEmpty())
            return std::nullopt;
        return columnText(type, QStringLiteral("BioFelder"));
    };
    const std::optional<StageWithoutType> stopped =
        loadStagePages(StagePageControls::of(*body(), m_grids),
                       {record.plantStages, record.stages, remarksOf(record)}, rowListOf);
    // The exception leaves the load at this point, so the caller does not go on to the next page
    // as if the stages were complete.
    if (stopped)
        throw MaintenanceLoadStop(noProcessTypeMessage(stopped->stage));
}

void TfrmWartungen::loadFurtherTreatment(const MaintenanceLoadRecord& record) {
    loadFurtherTreatmentPage(TreatmentPageControls::of(*body(), m_grids), treatmentRows(record));
}

void TfrmWartungen::loadOtherChecks(const MaintenanceLoadRecord& record) {
    loadOtherChecksPage(TreatmentPageControls::of(*body(), m_grids), treatmentRows(record));
}

void TfrmWartungen::loadSampleAndRating(const MaintenanceLoadRecord& record) {
    loadSamplePages(
        SamplePageControls::of(*body(), m_grids),
        {record.maintenance, record.otherChecks, record.sample, record.operatorSnapshot, record.firm});
    // The three tax number fields name no column, because the firm row keeps them as one text.
    // That text is therefore handed over separately here.
    m_taxNumber->remember(columnValue(record.firm, QStringLiteral("StNr")));
}

} // namespace k4::maintenance
