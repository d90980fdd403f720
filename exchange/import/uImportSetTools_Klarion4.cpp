/*
 * An empty hook: the caller's lists and both files stay as they were.
 */
#include "uImportSetTools_Klarion4.h"

namespace k4::exchange {

// Parameters are unnamed because none is read.
void SpecialColumnHook(const k4::xml::XPathDocument&, QIODevice&, QIODevice&, const QString&, const QString&,
                       const QString&, const QString&, QStringList&, QStringList&) {
}

} // namespace k4::exchange
