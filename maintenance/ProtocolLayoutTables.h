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

enum class ProtocolCellKind { Empty, Box, Reading };

struct ProtocolCell {
    ProtocolCellKind Kind = ProtocolCellKind::Empty;
    QString Suffix;
    QString Caption; // a box's caption may be empty; '\n' breaks the line
    QString Mask;    // number mask of a reading: "0" or "0.0"
};

// When a row of an other-parts band is drawn; read from the plant's datasets.
enum class ProtocolRowCondition {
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

struct ProtocolRow {
    QString Caption; // empty: the row continues the item above it
    QString Stem;    // empty with a caption: a section heading without boxes
    QString Key;     // biological rows: the key the plant type's list must name
    ProtocolRowCondition When = ProtocolRowCondition::Always;
    std::vector<ProtocolCell> Cells; // columns 3 to 6

    bool continues() const { return Caption.isEmpty(); }
    bool isHeading() const { return !Caption.isEmpty() && Stem.isEmpty(); }
};

// The rows of one kind of further treatment and the title its band shows.
struct FurtherTreatmentProtocol {
    int Verfahren = 0;
    QString Title;
    std::vector<ProtocolRow> Rows;
};

// The current protocol.
const std::vector<ProtocolRow>& ProtocolChamberRows(); // the last row is the separator's
const std::vector<ProtocolRow>& ProtocolBioRows();
// In the order the kinds are tested: 1, 4, 2, 3.
const std::vector<FurtherTreatmentProtocol>& ProtocolFurtherTreatmentLayouts();
const std::vector<ProtocolRow>& ProtocolOtherRows();

// The older protocol, which reads the column set of earlier versions.
const std::vector<ProtocolRow>& OlderProtocolChamberRows();
const std::vector<ProtocolRow>& OlderProtocolBioRows();
const std::vector<ProtocolRow>& OlderProtocolOtherRows();

} // namespace k4::maintenance
