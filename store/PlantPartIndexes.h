#pragma once

// The indexes that find one stage or chamber of a plant by its number. The
// import and the windows look a chamber up by plant and number; with an index
// on the number alone beside the plant's index, Firebird combines both and
// reads every entry of that number, one per plant of the database, as long as
// the index statistics are those of the empty tables a new database starts
// with (the server never recomputes them). An index over both columns is the
// one it takes for both conditions, whatever the statistics say. The stages
// have no index on their number, so the plant's index alone finds them.

#include "ReadDates.h"

#include <vector>

namespace k4::store {

// Each statement with the index it creates, in the form the read dates use:
// scripts/create-db runs them for a new database, the update tool for an
// existing one that lacks the index.
std::vector<SchemaStatement> PlantPartIndexStatements();

} // namespace k4::store
