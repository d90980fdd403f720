#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace k4::xml {
class XPathDocument;
}

namespace k4::exchange {

// The hook of the mapping engine for a source that begins with "#": a place
// for columns whose value needs code of its own. None does so far, so the hook
// adds neither a column nor a value.
void SpecialColumnHook(const k4::xml::XPathDocument& document, QIODevice& sqlFile, QIODevice& logFile,
                       const QString& column, const QString& source, const QString& elementName,
                       const QString& elementPath, QStringList& values, QStringList& columns);

} // namespace k4::exchange
