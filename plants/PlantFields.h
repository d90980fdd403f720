#pragma once

// The fields of the plant window's general pages as data: which column of which
// plant table a control shows, what kind of control it is, its caption and the
// page it sits on. The window binds its controls to this table and moves
// values through the binding in FillForm and WriteForm.

#include "store/PlantStore.h"

#include "platform/ui/FieldBinder.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace k4::plants {

// Every field of the general pages, in the order the pages show them.
const std::vector<ui::Field>& plantFields();
// The part table whose column a field of plantFields() shows.
const store::PlantTable& plantTableOf(const ui::Field& field);

// The fifteen kind pages of a biological stage and the five of a further
// treatment, in page order, and the five destinations of the discharge.
const QStringList& stageKindPages();
const QStringList& treatmentKindPages();
const QStringList& dischargeKindPages();

// The read-only fields of the sub-page " Betreiber ": the control and the
// column of the operator recorded with the plant's latest maintenance.
struct OperatorField {
    const char* control;
    const char* column;
};
const std::vector<OperatorField>& operatorFields();

} // namespace k4::plants
