/*
 * Defines a hook with an empty body, so calling it changes nothing.
 */
#include "uImportSetTools_Klarion4.h"

void SpecialColumnHook(const k4::xml::XPathDocument&, QIODevice&, QIODevice&, const QString&, const QString&,
                       const QString&, const QString&, QStringList&, QStringList&) {
}
