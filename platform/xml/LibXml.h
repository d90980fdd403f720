#pragma once

// Internal to platform/xml: the library's one-time set-up, the capture of its
// messages and the owners of its objects.

#include <QString>
#include <QStringList>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <memory>

namespace k4::xml::detail {

// Initialises the library once per process. Whatever a document or schema
// names, nothing is fetched over the network afterwards.
void initLibrary();

// Appends a structured message of the library to the QStringList behind context.
void collectMessage(void* context, xmlErrorPtr error);

// Sends every message of the library on this thread into a list while it lives,
// so nothing reaches the terminal, and restores the previous handlers after.
class MessageCapture {
public:
    explicit MessageCapture(QStringList& messages);
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

private:
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
};

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

} // namespace k4::xml::detail
