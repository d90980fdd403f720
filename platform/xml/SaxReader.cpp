/*
 * Feeds a document block by block to libxml2's push parser and passes its events to a SaxHandler.
 * parseFile wraps a QFile as a source of blocks; parseBlocks owns the parser and drives it.
 * Callbacks that ask the handler find the shared ParseState through their user data and go through
 * its answer(), which stops the parser once the handler says false or throws. After freeing the
 * parser, parseBlocks rethrows a kept exception or derives the outcome from how the loop ended.
 */
#include "SaxReader.h"

#include "LibXml.h"

#include <QFile>

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace k4::xml {

using namespace detail;

namespace {

QByteArrayView bytesOf(const xmlChar* text) {
    return QByteArrayView(reinterpret_cast<const char*>(text));
}

// One per parse, handed to the library as user data. context has to be set before the first chunk
// is parsed, because stop() passes it on.
struct ParseState {
    SaxHandler& handler;
    xmlParserCtxtPtr context = nullptr;
    bool stopped = false;
    QStringList* messages = nullptr;
    // An exception of the handler never crosses the library's C frames: it
    // stops the parse and is thrown again once the library has returned.
    std::exception_ptr error;
    QByteArray name; // a qualified name with its prefix

    void stop() {
        if (stopped)
            return;
        // Set before the library is told, so that answer() drops events that still arrive and the
        // handler hears nothing more.
        stopped = true;
        xmlStopParser(context);
    }

    // "prefix:local" or "local"; the view lives until the next call.
    QByteArrayView qualifiedName(const xmlChar* prefix, const xmlChar* localName) {
        if (!prefix)
            return bytesOf(localName);
        name = bytesOf(prefix).toByteArray() + ':' + bytesOf(localName).toByteArray();
        return name;
    }

    template <typename Call> void answer(Call call) {
        if (stopped)
            return;
        try {
            if (!call())
                stop();
        } catch (...) {
            error = std::current_exception();
            stop();
        }
    }
};

ParseState& stateOf(void* userData) {
    return *static_cast<ParseState*>(userData);
}

void onStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar**, int, int, const xmlChar**) {
    ParseState& state = stateOf(userData);
    if (state.stopped)
        return;
    // The declaration is put to the handler before the element. If it refuses, the second answer()
    // finds the parse stopped and the element is not reported; if it accepts, the element follows
    // as usual.
    if (namespaceCount > 0)
        state.answer([&] { return state.handler.refuse(SaxRefusal::NamespaceDeclaration); });
    state.answer([&] { return state.handler.startElementUtf8(state.qualifiedName(prefix, localName)); });
}

void onEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
    ParseState& state = stateOf(userData);
    state.answer([&] { return state.handler.endElementUtf8(state.qualifiedName(prefix, localName)); });
}

void onCharacters(void* userData, const xmlChar* text, int length) {
    ParseState& state = stateOf(userData);
    state.answer([&] {
        return state.handler.charactersUtf8(QByteArrayView(reinterpret_cast<const char*>(text), length));
    });
}

void refuse(void* userData, SaxRefusal what) {
    ParseState& state = stateOf(userData);
    state.answer([&] { return state.handler.refuse(what); });
}

void onProcessingInstruction(void* userData, const xmlChar*, const xmlChar*) {
    refuse(userData, SaxRefusal::ProcessingInstruction);
}

void onIgnorableWhitespace(void* userData, const xmlChar*, int) {
    refuse(userData, SaxRefusal::IgnorableWhitespace);
}

// The DOCTYPE's name is read before its declarations: stopping here keeps
// every entity declaration unused.
void onInternalSubset(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    ParseState& state = stateOf(userData);
    // A handler cannot take a DTD: the declarations would be used unchecked.
    state.answer([&] {
        // The handler is told, but its answer is dropped: the parse stops even if it returns true.
        state.handler.refuse(SaxRefusal::DocumentType);
        return false;
    });
}

void onEntityDecl(void* userData, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    stateOf(userData).stop();
}

void onReference(void* userData, const xmlChar*) {
    refuse(userData, SaxRefusal::EntityReference);
}

// No name resolves to an entity here, so the parser gets no replacement text to expand.
xmlEntityPtr noEntity(void*, const xmlChar*) {
    return nullptr;
}

void onError(void* userData, xmlErrorPtr error) {
    collectMessage(stateOf(userData).messages, error);
}

xmlSAXHandler saxHandler() {
    xmlSAXHandler sax;
    // Events left null, comments among them, are skipped without reaching the handler. The magic
    // number makes libxml2 use the namespace-aware element callbacks and serror.
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = onStartElement;
    sax.endElementNs = onEndElement;
    sax.characters = onCharacters;
    sax.cdataBlock = onCharacters;
    sax.processingInstruction = onProcessingInstruction;
    sax.ignorableWhitespace = onIgnorableWhitespace;
    sax.internalSubset = onInternalSubset;
    sax.entityDecl = onEntityDecl;
    sax.reference = onReference;
    sax.getEntity = noEntity;
    sax.getParameterEntity = noEntity;
    sax.serror = onError;
    return sax;
}

struct ParserFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// A file of 150000 bytes arrives as blocks of 65536, 65536 and 18928 bytes, then an empty one that
// marks the end.
constexpr qint64 kBlockSize = 64 * 1024;

} // namespace

bool SaxHandler::startElement(const QString&) {
    return true;
}

bool SaxHandler::endElement(const QString&) {
    return true;
}

bool SaxHandler::characters(QStringView) {
    return true;
}

bool SaxHandler::startElementUtf8(QByteArrayView name) {
    return startElement(QString::fromUtf8(name));
}

bool SaxHandler::endElementUtf8(QByteArrayView name) {
    return endElement(QString::fromUtf8(name));
}

bool SaxHandler::charactersUtf8(QByteArrayView text) {
    return characters(QString::fromUtf8(text));
}

SaxOutcome parseFile(const QString& path, SaxHandler& handler) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SaxOutcome outcome;
        outcome.messages << QStringLiteral("%1 cannot be read").arg(path);
        return outcome;
    }
    return parseBlocks(
        [&file]() -> std::optional<QByteArray> {
            QByteArray block = file.read(kBlockSize);
            // read() gives an empty array both at the end of the file and on an error; error()
            // tells them apart, so a broken read is not taken for the end.
            if (file.error() != QFileDevice::NoError)
                return std::nullopt;
            return block;
        },
        path, handler);
}

SaxOutcome parseBlocks(const SaxBlocks& nextBlock, const QString& name, SaxHandler& handler) {
    initLibrary();
    SaxOutcome outcome;
    MessageCapture capture(outcome.messages);
    xmlSAXHandler sax = saxHandler();
    ParseState state{handler, nullptr, false, &outcome.messages, {}, {}};

    // The first bytes tell the parser the encoding family before the declaration names it.
    constexpr qsizetype kFirstBytes = 4;
    bool unreadable = false;
    QByteArray block;
    // Short blocks are joined: 1, 2 and 5 bytes make 8, of which 4 start the parser and 4 wait in
    // block. If the document ends before that, the main loop asks nextBlock once more, so a source
    // has to keep answering empty at its end.
    while (block.size() < kFirstBytes) {
        const std::optional<QByteArray> more = nextBlock();
        if (!more) {
            unreadable = true;
            break;
        }
        if (more->isEmpty())
            break;
        block += *more;
    }
    const qsizetype first = std::min(block.size(), kFirstBytes);
    const QByteArray documentName = QFile::encodeName(name);
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlCreatePushParserCtxt(
        &sax, &state, block.constData(), static_cast<int>(first), documentName.constData()));
    if (!parser) {
        outcome.messages << QStringLiteral("%1 cannot be parsed").arg(name);
        return outcome;
    }
    state.context = parser.get();
    // No network, no DTD loading, no entity substitution, the library's limits
    // on sizes and expansion kept (no HUGE).
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET);

    block.remove(0, first);
    bool failed = unreadable;
    bool last = unreadable;
    while (!state.stopped && !failed) {
        // What is left over from the first bytes goes in before anything new is read. At the end,
        // or when reading fails, block is empty and the call below only tells the parser that the
        // document is over, which is when unclosed elements show up.
        if (block.isEmpty() && !last) {
            const std::optional<QByteArray> more = nextBlock();
            unreadable = !more;
            last = !more || more->isEmpty();
            if (more)
                block = *more;
        }
        if (xmlParseChunk(parser.get(), block.constData(), static_cast<int>(block.size()), last ? 1 : 0) != 0)
            failed = true;
        block.clear();
        if (last)
            break;
    }
    // Read before reset() frees the context.
    const bool wellFormed = parser->wellFormed != 0;
    parser.reset();
    if (state.error)
        std::rethrow_exception(state.error);
    // Tested first, since a stop can also leave an error code or an unfinished document behind,
    // which would otherwise count as Failed.
    if (state.stopped)
        outcome.end = SaxOutcome::End::StoppedByHandler;
    else if (failed || unreadable || !wellFormed)
        outcome.end = SaxOutcome::End::Failed;
    else
        outcome.end = SaxOutcome::End::Completed;
    return outcome;
}

} // namespace k4::xml
