#include "XPathDocument.h"

#include "LibXml.h"

#include <QFile>

#include <libxml/xpath.h>

namespace k4::xml {

using namespace detail;

namespace {

struct XPathContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using XPathObjectPtr = std::unique_ptr<xmlXPathObject, XPathObjectFree>;

} // namespace

XPathError::XPathError(const QString& expression)
    : std::runtime_error("invalid XPath expression: " + expression.toStdString()) {
}

struct XPathDocument::State {
    DocPtr document;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context;

    XPathObjectPtr evaluate(const QString& expression) const {
        const QByteArray utf8 = expression.toUtf8();
        XPathObjectPtr result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(utf8.constData()), context.get()));
        if (!result)
            throw XPathError(expression);
        return result;
    }
};

XPathDocument::XPathDocument(const QString& file) {
    initLibrary();
    MessageCapture capture(m_messages);
    const QByteArray path = QFile::encodeName(file);
    DocPtr document(xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET));
    if (!document) {
        if (m_messages.isEmpty())
            m_messages << QStringLiteral("%1 cannot be read").arg(file);
        return;
    }
    if (document->intSubset || document->extSubset) {
        m_messages << QStringLiteral("%1 carries a document type declaration").arg(file);
        return;
    }
    xmlXPathOrderDocElems(document.get());
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(document.get()));
    if (!context)
        return;
    m_state = std::make_unique<State>();
    m_state->document = std::move(document);
    m_state->context = std::move(context);
}

XPathDocument::~XPathDocument() = default;

int XPathDocument::count(const QString& expression) const {
    if (!m_state)
        return 0;
    MessageCapture capture(m_messages);
    const XPathObjectPtr result = m_state->evaluate(expression);
    if (result->type != XPATH_NODESET || !result->nodesetval)
        return 0;
    return result->nodesetval->nodeNr;
}

QString XPathDocument::stringValue(const QString& expression) const {
    if (!m_state)
        return {};
    MessageCapture capture(m_messages);
    const XPathObjectPtr result = m_state->evaluate(expression);
    xmlChar* text = xmlXPathCastToString(result.get());
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

} // namespace k4::xml
