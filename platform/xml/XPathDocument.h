#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace k4::xml {

// An XPath expression the library cannot evaluate (a programming fault of the
// caller: the expressions are the program's own).
class XPathError : public std::runtime_error {
public:
    explicit XPathError(const QString& expression);
};

// One document read whole for XPath queries. It is decoded as its
// declaration says, without network access, DTD loading or entity
// substitution; a document with a DOCTYPE is not read at all, so no entity
// can be expanded by a query. Elements are numbered once for fast
// document-order queries. Plain location paths ("/A/B[3]/C": child steps by
// name with an optional position) are answered from an index of each node's
// children, built as the queries reach them, with the XPath engine's result;
// every other expression goes to the engine.
class XPathDocument {
public:
    explicit XPathDocument(const QString& file);
    ~XPathDocument();
    XPathDocument(const XPathDocument&) = delete;
    XPathDocument& operator=(const XPathDocument&) = delete;

    // False when the file could not be read or parsed, or carries a DOCTYPE.
    bool isLoaded() const { return m_state != nullptr; }
    const QStringList& messages() const { return m_messages; }

    // Number of nodes the expression selects (0 for a result that is no node set).
    int count(const QString& expression) const;
    // The expression's XPath string value: for a node set the text of its first
    // node in document order, empty for an empty set.
    QString stringValue(const QString& expression) const;
    // The texts of the child elements of the node a plain location path selects
    // first, read in one pass: for each name the string value of its first
    // child of that name, as stringValue(expression + "/" + name) gives it for
    // an expression that selects one node.
    // Empty when nothing is selected; none when the expression is no plain path.
    std::optional<QHash<QString, QString>> childTexts(const QString& expression) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    mutable QStringList m_messages;
};

} // namespace k4::xml
