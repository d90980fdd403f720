#include "SchemaValidator.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <mutex>

namespace k4::xml {

namespace {

void initLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        // Whatever a document or schema names, nothing is fetched over the network.
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    });
}

const char* encodingName(text::Charset charset) {
    switch (charset) {
    case text::Charset::Win1252:
        return "WINDOWS-1252";
    case text::Charset::Win1251:
        return "WINDOWS-1251";
    case text::Charset::Iso8859_15:
        break;
    }
    return "ISO-8859-15";
}

void collectMessage(void* context, xmlErrorPtr error) {
    if (!context || !error || !error->message)
        return;
    QString message = QString::fromUtf8(error->message).trimmed();
    if (error->line > 0)
        message = QStringLiteral("line %1: %2").arg(error->line).arg(message);
    static_cast<QStringList*>(context)->append(message);
}

void ignoreGenericMessage(void*, const char*, ...) {
}

// Sends every message of the library on this thread into a list while it lives,
// so nothing reaches the terminal, and restores the previous handlers after.
class MessageCapture {
public:
    explicit MessageCapture(QStringList& messages)
        : m_structured(xmlStructuredError)
        , m_structuredContext(xmlStructuredErrorContext)
        , m_generic(xmlGenericError)
        , m_genericContext(xmlGenericErrorContext) {
        xmlSetStructuredErrorFunc(&messages, collectMessage);
        xmlSetGenericErrorFunc(nullptr, ignoreGenericMessage);
    }
    ~MessageCapture() {
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
    }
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
struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ParserContextFree {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct ValidContextFree {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// No network, no external DTD, no entity substitution: the defaults of the
// parser apart from the network, which NONET switches off.
constexpr int kParseOptions = XML_PARSE_NONET;

DocPtr readDocument(const QString& file, text::Charset charset, QStringList& messages) {
    const QByteArray path = QFile::encodeName(file);
    DocPtr doc(xmlReadFile(path.constData(), encodingName(charset), kParseOptions));
    if (!doc && messages.isEmpty())
        messages << QStringLiteral("%1 cannot be read").arg(file);
    return doc;
}

} // namespace

struct SchemaValidator::Schema {
    // The schema points into its document, so the document lives as long.
    DocPtr document;
    std::unique_ptr<xmlSchema, SchemaFree> schema;
};

SchemaValidator::SchemaValidator(const QString& schemaFile, text::Charset charset)
    : m_charset(charset) {
    initLibrary();
    MessageCapture capture(m_messages);
    DocPtr document = readDocument(schemaFile, charset, m_messages);
    if (!document)
        return;
    std::unique_ptr<xmlSchemaParserCtxt, ParserContextFree> parser(xmlSchemaNewDocParserCtxt(document.get()));
    if (!parser)
        return;
    xmlSchemaSetParserStructuredErrors(parser.get(), collectMessage, &m_messages);
    std::unique_ptr<xmlSchema, SchemaFree> schema(xmlSchemaParse(parser.get()));
    if (!schema)
        return;
    m_schema = std::make_unique<Schema>();
    m_schema->document = std::move(document);
    m_schema->schema = std::move(schema);
}

SchemaValidator::~SchemaValidator() = default;

ValidationResult SchemaValidator::validateFile(const QString& xmlFile) const {
    ValidationResult result;
    if (!m_schema) {
        result.messages = m_messages;
        if (result.messages.isEmpty())
            result.messages << QStringLiteral("the schema is not usable");
        return result;
    }
    MessageCapture capture(result.messages);
    const DocPtr document = readDocument(xmlFile, m_charset, result.messages);
    if (!document)
        return result;
    std::unique_ptr<xmlSchemaValidCtxt, ValidContextFree> context(
        xmlSchemaNewValidCtxt(m_schema->schema.get()));
    if (!context)
        return result;
    xmlSchemaSetValidStructuredErrors(context.get(), collectMessage, &result.messages);
    result.valid = xmlSchemaValidateDoc(context.get(), document.get()) == 0;
    return result;
}

ValidationResult validateFile(const QString& xmlFile, const QString& schemaFile, text::Charset charset) {
    return SchemaValidator(schemaFile, charset).validateFile(xmlFile);
}

} // namespace k4::xml
