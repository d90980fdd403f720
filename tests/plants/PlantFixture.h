#pragma once

// Shared by the plant tests: the store fixture and a plant filled in every
// column the plant window edits.

#include "StoreFixture.h"

// Gives every column that the plant window edits a value of its own, one that
// its field can show and give back unchanged (non-ASCII text, decimals with the
// field's places, the last entry of every list, the two-yearly frequency of
// state 13), and keeps the maintenances' presence flags in step with the stages.
void fillEveryColumn(k4::db::Connection& admin, int anlId);
