/*
 * Loads one XML document and answers XPath queries on it by two routes. plainPath turns a simple
 * path into steps, which State::select walks over an index of children that childrenNamed fills as
 * nodes are reached. When plainPath gives nothing, count and stringValue pass the expression to
 * libxml2's engine through evaluate, which throws XPathError on failure, while childTexts returns
 * none. Without a loaded document m_state is null, and count and stringValue give 0 and an empty
 * string. Queries are const but may write the index and the messages, so one document must not be
 * queried from two threads at once.
 */
#include "XPathDocument.h"

#include "LibXml.h"

#include <QFile>

#include <libxml/xpath.h>

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

// One step of a plain location path: an element name and, optionally, its
// position among the same-named children of each parent (0: all of them).
struct Step {
    // Held as UTF-8, the form in which libxml2 keeps element names, so the index can be searched
    // without converting.
    std::string name;
    int position = 0;
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// "/A/B[3]/C": absolute child steps of plain names with an optional position.
// Anything else is left to the XPath engine.
std::optional<std::vector<Step>> plainPath(const QString& expression) {
    if (!expression.startsWith(QLatin1Char('/')))
        return std::nullopt;
    std::vector<Step> steps;
    // "/A/B[3]/C" splits into A, B[3] and C. "//A" starts with an empty part, and "@id" or
    // "text()" contains characters isNameChar refuses, so these go to the engine.
    for (const QStringView part : QStringView(expression).mid(1).split(QLatin1Char('/'))) {
        const qsizetype bracket = part.indexOf(QLatin1Char('['));
        const QStringView name = bracket < 0 ? part : part.left(bracket);
        if (name.isEmpty() || name.front().isDigit() || !std::all_of(name.begin(), name.end(), isNameChar))
            return std::nullopt;
        Step step{name.toUtf8().toStdString(), 0};
        if (bracket >= 0) {
            const QStringView predicate = part.mid(bracket);
            bool number = false;
            // For B[3] the predicate is "[3]" and the text between the brackets converts to 3.
            // "[]" is too short and "[last()]" is no number, so both end in nullopt.
            step.position = predicate.size() > 2 && predicate.back() == QLatin1Char(']')
                                ? predicate.mid(1, predicate.size() - 2).toInt(&number)
                                : 0;
            // "[0]" must not get through: a position of 0 stands for all children in Step, whereas
            // in XPath it selects none.
            if (!number || step.position < 1)
                return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

} // namespace

XPathError::XPathError(const QString& expression)
    : std::runtime_error("invalid XPath expression: " + expression.toStdString()) {
}

// The context refers to the document and is declared after it, so it is freed first. The index
// holds plain pointers into the document's tree and owns no nodes; the tree must not be changed
// while it is in use.
struct XPathDocument::State {
    DocPtr document;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context;
    // The element children of each node asked for, by name, in document order.
    std::unordered_map<const xmlNode*, std::unordered_map<std::string, std::vector<xmlNode*>>> children;

    const std::vector<xmlNode*>& childrenNamed(xmlNode* parent, const std::string& name) {
        static const std::vector<xmlNode*> none;
        // try_emplace makes an entry even for a node without children, so each parent is scanned
        // only once. Elements in a namespace are left out because an unprefixed name in XPath 1.0
        // matches only elements without one. The reference returned stays good when other parents
        // are added, since unordered_map does not move its elements.
        auto [entry, added] = children.try_emplace(parent);
        if (added)
            for (xmlNode* child = parent->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE && !child->ns)
                    entry->second[reinterpret_cast<const char*>(child->name)].push_back(child);
        const auto found = entry->second.find(name);
        return found == entry->second.end() ? none : found->second;
    }

    // The nodes a plain location path selects, in document order, as the
    // XPath engine would select them.
    std::vector<xmlNode*> select(const std::vector<Step>& steps) {
        // The walk starts at the document node, whose structure begins with the same fields as
        // xmlNode, so its children list can be read through the cast. The first step thereby finds
        // the root element.
        std::vector<xmlNode*> nodes{reinterpret_cast<xmlNode*>(document.get())};
        for (const Step& step : steps) {
            std::vector<xmlNode*> next;
            for (xmlNode* node : nodes) {
                const std::vector<xmlNode*>& named = childrenNamed(node, step.name);
                // A position counts within each parent, not over the whole result: with two A
                // elements of two B children each, "/A/B[2]" gives two nodes. A parent with fewer
                // children than the position adds none.
                if (step.position == 0)
                    next.insert(next.end(), named.begin(), named.end());
                else if (static_cast<std::size_t>(step.position) <= named.size())
                    next.push_back(named[static_cast<std::size_t>(step.position) - 1]);
            }
            nodes = std::move(next);
        }
        return nodes;
    }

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
    // With either subset present the document is dropped before m_state is set, so isLoaded()
    // stays false and the message tells why.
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
    if (const auto steps = plainPath(expression))
        return static_cast<int>(m_state->select(*steps).size());
    MessageCapture capture(m_messages);
    const XPathObjectPtr result = m_state->evaluate(expression);
    // An empty node set may come with a null nodesetval, so the pointer is checked along with the
    // type before it is read.
    if (result->type != XPATH_NODESET || !result->nodesetval)
        return 0;
    return result->nodesetval->nodeNr;
}

QString XPathDocument::stringValue(const QString& expression) const {
    if (!m_state)
        return {};
    if (const auto steps = plainPath(expression)) {
        const std::vector<xmlNode*> nodes = m_state->select(*steps);
        if (nodes.empty())
            return {};
        // For an element this joins the text of all its descendants, which is its XPath string
        // value. The library allocates the buffer, so it is copied into the QString and released
        // with xmlFree.
        xmlChar* text = xmlNodeGetContent(nodes.front());
        const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text));
        xmlFree(text);
        return value;
    }
    MessageCapture capture(m_messages);
    const XPathObjectPtr result = m_state->evaluate(expression);
    xmlChar* text = xmlXPathCastToString(result.get());
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

// The path is checked before m_state, so an expression that is not plain gives none even when no
// document is loaded. Namespaced children are passed over as in childrenNamed, and the first child
// of a name wins.
std::optional<QHash<QString, QString>> XPathDocument::childTexts(const QString& expression) const {
    const auto steps = plainPath(expression);
    if (!steps)
        return std::nullopt;
    QHash<QString, QString> texts;
    if (!m_state)
        return texts;
    const std::vector<xmlNode*> nodes = m_state->select(*steps);
    if (nodes.empty())
        return texts;
    for (xmlNode* child = nodes.front()->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || child->ns)
            continue;
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(child->name));
        if (texts.contains(name))
            continue;
        // An element that holds no more than one text node is read without a copy.
        const xmlNode* only = child->children;
        // An empty element is entered with an empty text, which lets the caller tell it from a
        // missing one. Content such as x, a comment and y has three nodes and takes the longer way
        // below, giving "xy".
        if (!only || (!only->next && only->type == XML_TEXT_NODE && only->content)) {
            texts.insert(name, QString::fromUtf8(only ? reinterpret_cast<const char*>(only->content) : ""));
            continue;
        }
        xmlChar* text = xmlNodeGetContent(child);
        texts.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(text)));
        xmlFree(text);
    }
    return texts;
}

} // namespace k4::xml
