#pragma once

#include <QString>

namespace k4::sys {

// The folder of the program file, where "daten/" lies. The environment variable
// KLARION4_PROGRAM_DIR replaces it (the tests give every suite a folder of its own).
QString programFolder();
// A path below the program folder, for example programPath("daten/Klarion4.ini").
QString programPath(const QString& relative);

} // namespace k4::sys
