#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace k4::xml {

// What a document may hold that a SaxHandler has no operation for.
enum class SaxRefusal {
    NamespaceDeclaration,
    ProcessingInstruction,
    IgnorableWhitespace,
    DocumentType, // a DOCTYPE, with or without entity declarations
    EntityReference,
};

// Receives the events of a SaxReader. Every operation answers whether the
// parse goes on: false stops it at that point, and nothing follows.
class SaxHandler {
public:
    virtual ~SaxHandler() = default;
    // Element names are the qualified names ("prefix:local" or "local");
    // attributes are not passed on.
    virtual bool startElement(const QString& name);
    virtual bool endElement(const QString& name);
    // Character data (also of CDATA sections and character references), in
    // pieces as the reader delivers it.
    virtual bool characters(QStringView text);
    // The same events as the reader gets them: UTF-8 bytes, valid during the
    // call. By default decoded for the operations above; a handler that works
    // on the bytes themselves overrides these instead.
    virtual bool startElementUtf8(QByteArrayView name);
    virtual bool endElementUtf8(QByteArrayView name);
    virtual bool charactersUtf8(QByteArrayView text);
    // Anything else the document holds; refused unless a handler says otherwise.
    virtual bool refuse(SaxRefusal) { return false; }
};

struct SaxOutcome {
    enum class End { Completed, StoppedByHandler, Failed };
    End end = End::Failed;
    // The library's messages (not well-formed, unreadable file); never printed.
    QStringList messages;
};

// Streams one file through a handler: the file is read in blocks and decoded
// as its declaration says, so memory holds a block and the parser's state
// whatever its size. The reader never touches the network, loads no external
// DTD and expands no entity: a DOCTYPE ends the parse before its declarations
// could be used, so neither external entities nor nested entity expansion
// ever reach the handler. An exception of the handler stops the parse and
// leaves parseFile after the library has let go of the file.
SaxOutcome parseFile(const QString& path, SaxHandler& handler);

// The next bytes of a document: an empty block at its end, nothing when they
// cannot be read (the parse then fails).
using SaxBlocks = std::function<std::optional<QByteArray>()>;

// The same for a document whose bytes arrive in blocks (unpacked while they
// are read, for instance); name stands for it in the library's messages.
SaxOutcome parseBlocks(const SaxBlocks& nextBlock, const QString& name, SaxHandler& handler);

} // namespace k4::xml
