#pragma once

// The rows that the maintenance protocol prints: for each band of the
// protocol, the items in drawing order with their captions, the stem of
// their columns and the options or readings of columns 3 to 6. The column
// of an option is stem + "_" + suffix, as in the checklist catalogue; every
// item row also has the boxes "nE" and "iO" in columns 1 and 2. The captions
// are the protocol's own, often shorter than the maintenance window's.

#include <QString>

#include <vector>

namespace k4::maintenance {

enum class TLayoutCellKind { Empty, Box, Reading };

struct TLayoutCell {
    TLayoutCellKind Kind = TLayoutCellKind::Empty;
    QString Suffix;
    QString Caption; // a box's caption may be empty; '\n' breaks the line
    QString Mask;    // number mask of a reading: "0" or "0.0"
};

// When a row of an other-parts band is drawn; read from the plant's datasets.
enum class TLayoutCondition {
    Always,
    AnyPumpShaft,
    PumpShaft1,
    PumpShaft2,
    PumpShaft3,
    BufferTank,
    SludgeComposting,
    Groundwater,        // the discharge is none of 0 to 3
    InfiltrationTrench, // groundwater, infiltration neither shaft nor basin
    InfiltrationShaft,  // groundwater, infiltration neither trench nor basin
    InfiltrationBasin,  // groundwater, infiltration neither trench nor shaft
    NotGroundwater,     // the discharge is not 4
    DischargeNot0,
    Discharge0,
};

struct TLayoutRow {
    QString Caption; // empty: the row continues the item above it
    QString Stem;    // empty with a caption: a section heading without boxes
    QString Key;     // biological rows: the key the plant type's list must name
    TLayoutCondition When = TLayoutCondition::Always;
    std::vector<TLayoutCell> Cells; // columns 3 to 6

    bool continues() const { return Caption.isEmpty(); }
    bool isHeading() const { return !Caption.isEmpty() && Stem.isEmpty(); }
};

// The rows of one kind of further treatment and the title its band shows.
struct TFurtherTreatmentLayout {
    int Verfahren = 0;
    QString Title;
    std::vector<TLayoutRow> Rows;
};

// The current protocol.
const std::vector<TLayoutRow>& ProtocolChamberRows(); // the last row is the separator's
const std::vector<TLayoutRow>& ProtocolBioRows();
// In the order the kinds are tested: 1, 4, 2, 3.
const std::vector<TFurtherTreatmentLayout>& ProtocolFurtherTreatmentLayouts();
const std::vector<TLayoutRow>& ProtocolOtherRows();

// The older protocol, which reads the column set of earlier versions.
const std::vector<TLayoutRow>& OlderProtocolChamberRows();
const std::vector<TLayoutRow>& OlderProtocolBioRows();
const std::vector<TLayoutRow>& OlderProtocolOtherRows();

} // namespace k4::maintenance
