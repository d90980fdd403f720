#include "LibXml.h"

#include <libxml/xmlIO.h>

#include <mutex>

namespace k4::xml::detail {

namespace {

void ignoreGenericMessage(void*, const char*, ...) {
}

} // namespace

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

void collectMessage(void* context, xmlErrorPtr error) {
    if (!context || !error || !error->message)
        return;
    QString message = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        message = QStringLiteral("line %1: %2").arg(error->line).arg(message);
    static_cast<QStringList*>(context)->append(message);
}

MessageCapture::MessageCapture(QStringList& messages)
    : m_structured(xmlStructuredError)
    , m_structuredContext(xmlStructuredErrorContext)
    , m_generic(xmlGenericError)
    , m_genericContext(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(&messages, collectMessage);
    xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
}

MessageCapture::~MessageCapture() {
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
}

} // namespace k4::xml::detail
