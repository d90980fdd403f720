/*
 * Reads an XML schema once and checks documents against it with libxml2. The constructor parses
 * the schema file into a tree and then into a compiled schema; if a step fails, m_schema stays
 * null and m_messages keeps what was collected. validateFile and validateBytes differ only in how
 * they get the document: each hands a reader to the template validate, which returns the schema's
 * failure at once or reads, validates and collects messages in the result.
 */
#include "SchemaValidator.h"

#include "LibXml.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

namespace k4::xml {

using namespace detail;

namespace {

// libxml2 gets this name with each read, where it takes precedence over the document's own
// declaration. The return after the switch serves Iso8859_15 and also gives a value outside the
// listed cases a defined result.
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

struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};
struct ParserContextFree {
    void operator()(xmlSchemaParserCtxt* context) const { xmlSchemaFreeParserCtxt(context); }
};
struct ValidContextFree {
    void operator()(xmlSchemaValidCtxt* context) const { xmlSchemaFreeValidCtxt(context); }
};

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
    // Members are destroyed in reverse order, so the schema is freed before the document it points
    // into. Swapping the two declarations would break that.
    std::unique_ptr<xmlSchema, SchemaFree> schema;
};

SchemaValidator::SchemaValidator(const QString& schemaFile, text::Charset charset)
    : m_charset(charset) {
    initLibrary();
    MessageCapture capture(m_messages);
    DocPtr document = readDocument(schemaFile, charset, m_messages);
    if (!document)
        return;
    // The parser context does not own the document. It is declared later and so freed first, and
    // the document can still be moved into m_schema.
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

// Defaulted here because std::unique_ptr can delete Schema only where the type is complete, and
// the header merely declares it.
SchemaValidator::~SchemaValidator() = default;

template <typename Read> ValidationResult SchemaValidator::validate(Read&& read) const {
    ValidationResult result;
    if (!m_schema) {
        result.messages = m_messages;
        if (result.messages.isEmpty())
            result.messages << QStringLiteral("the schema is not usable");
        return result;
    }
    MessageCapture capture(result.messages);
    const DocPtr document = read(result.messages);
    if (!document)
        return result;
    std::unique_ptr<xmlSchemaValidCtxt, ValidContextFree> context(
        xmlSchemaNewValidCtxt(m_schema->schema.get()));
    if (!context)
        return result;
    xmlSchemaSetValidStructuredErrors(context.get(), collectMessage, &result.messages);
    // The library gives 0 for a valid document, a positive code for an invalid one and -1 for an
    // internal error, so nothing but 0 counts as valid.
    result.valid = xmlSchemaValidateDoc(context.get(), document.get()) == 0;
    return result;
}

ValidationResult SchemaValidator::validateFile(const QString& xmlFile) const {
    return validate([&](QStringList& messages) { return readDocument(xmlFile, m_charset, messages); });
}

ValidationResult SchemaValidator::validateBytes(const QByteArray& document) const {
    return validate([&](QStringList& messages) {
        DocPtr doc(xmlReadMemory(document.constData(), static_cast<int>(document.size()), nullptr,
                                 encodingName(m_charset), kParseOptions));
        if (!doc && messages.isEmpty())
            messages << QStringLiteral("the document cannot be read");
        return doc;
    });
}

ValidationResult validateFile(const QString& xmlFile, const QString& schemaFile, text::Charset charset) {
    return SchemaValidator(schemaFile, charset).validateFile(xmlFile);
}

} // namespace k4::xml
