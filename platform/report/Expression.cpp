/*
 * Evaluates the report expression language directly while parsing it, without building a tree.
 * Tokenizer cuts the source into tokens; Parser looks one token ahead and descends from "or" down
 * to single values, asking the ExpressionContext for names, fields and functions that are not
 * built in. evaluate() wants exactly one expression, runScript() takes several in turn, and
 * expandText() evaluates the bracketed parts of a text and prints them through displayText().
 * Because evaluation happens during parsing, context calls that stand before a syntax error have
 * already been made when the error is thrown.
 */
#include "Expression.h"

#include "ReportError.h"

#include "platform/db/Dataset.h"
#include "platform/text/NumberText.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace k4::report {

namespace {

enum class TokenKind { Number, Text, Name, Field, Operator, End };

// number is filled for Number tokens alone; a default-constructed Token is the End token.
struct Token {
    Token() = default;
    Token(TokenKind kind, QString text, QString field = {})
        : kind(kind)
        , text(std::move(text))
        , field(std::move(field)) {}
    TokenKind kind = TokenKind::End;
    QString text;
    QString field; // the field name of a Field token; text holds the dataset
    double number = 0.0;
};

// Holds a reference to the source, which must outlive it. At the end of the source next() keeps
// returning End, so asking again does no harm.
class Tokenizer {
public:
    explicit Tokenizer(const QString& source)
        : m_source(source) {}

    Token next() {
        while (m_pos < m_source.size() && m_source[m_pos].isSpace())
            ++m_pos;
        if (m_pos >= m_source.size())
            return {};
        const QChar c = m_source[m_pos];
        if (c.isDigit())
            return number();
        if (c == u'\'')
            return text();
        if (c.isLetter() || c == u'_')
            return name();
        if (c == u'<') {
            // \G ties the match to m_pos; without it a field further on in the source would match
            // here. <Plant."Name"> gives text Plant and field Name. If the pattern does not match,
            // the '<' is read as an operator below.
            static const QRegularExpression fieldPattern(
                QStringLiteral(R"re(\G<([A-Za-z_][A-Za-z0-9_]*)\."([^"]*)">)re"));
            const auto match = fieldPattern.match(m_source, m_pos);
            if (match.hasMatch()) {
                m_pos += match.capturedLength();
                return {TokenKind::Field, match.captured(1), match.captured(2)};
            }
        }
        // Two-character operators come first, otherwise "<=" would be read as "<" followed by "=".
        for (QStringView op : {u"<>", u"<=", u">="}) {
            if (QStringView(m_source).mid(m_pos, 2) == op) {
                m_pos += 2;
                return {TokenKind::Operator, op.toString()};
            }
        }
        if (QStringLiteral("+-*/=<>(),;").contains(c)) {
            ++m_pos;
            return {TokenKind::Operator, QString(c)};
        }
        throw ReportError(QStringLiteral("Unerwartetes Zeichen '%1' in \"%2\"").arg(c).arg(m_source));
    }

private:
    Token number() {
        const qsizetype start = m_pos;
        while (m_pos < m_source.size() && (m_source[m_pos].isDigit() || m_source[m_pos] == u'.'))
            ++m_pos;
        // The decimal sign is a point, since the comma separates arguments: 3.5 is one number,
        // while 3,5 is a number, a comma and a number.
        Token token{TokenKind::Number, m_source.mid(start, m_pos - start)};
        token.number = token.text.toDouble();
        return token;
    }

    Token text() {
        QString value;
        ++m_pos;
        while (true) {
            if (m_pos >= m_source.size())
                throw ReportError(QStringLiteral("Text ohne Ende in \"%1\"").arg(m_source));
            if (m_source[m_pos] == u'\'') {
                // A doubled quote stands for one quote within the text: 'a''b' gives a'b.
                if (m_pos + 1 < m_source.size() && m_source[m_pos + 1] == u'\'') {
                    value += u'\'';
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return {TokenKind::Text, value};
            }
            value += m_source[m_pos++];
        }
    }

    Token name() {
        const qsizetype start = m_pos;
        while (m_pos < m_source.size() && (m_source[m_pos].isLetterOrNumber() || m_source[m_pos] == u'_'))
            ++m_pos;
        return {TokenKind::Name, m_source.mid(start, m_pos - start)};
    }

    const QString& m_source;
    qsizetype m_pos = 0;
};

// Goes by the type alone, so the text '12' is not numeric here although numberOf() reads it as 12.
// Bool counts as a number, which makes True + 1 equal 2.
bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A number for arithmetic and comparison; texts that read as numbers count.
std::optional<double> numberOf(const QVariant& value) {
    if (isNumeric(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        // A decimal comma is accepted too: " 3,5 " gives 3.5. With a thousands point as well,
        // "1.234,5" becomes "1.234.5" and is no number.
        const double number = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

QVariant numberResult(double value) {
    // Whole results become integers, so 1.5 + 1.5 is the integer 3 and is printed without going
    // through the decimal formatting. Below 9e15 a double still holds every integer exactly;
    // larger values stay doubles.
    if (std::abs(value) < 9e15 && value == std::floor(value))
        return QVariant(static_cast<qint64>(value));
    return QVariant(value);
}

// In Delphi masks m is the month and n the minute, in Qt M is the month and m the minute:
// "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy hh:mm".
QString delphiDateMask(const QString& mask) {
    QString result;
    for (QChar c : mask) {
        if (c == u'm')
            result += u'M';
        else if (c == u'n')
            result += u'm';
        else
            result += c;
    }
    return result;
}

using Builtin = std::function<QVariant(const QVariantList&)>;

struct BuiltinFunction {
    QStringView name;
    int arguments;
    Builtin run;
};

// The functions index their arguments unchecked; nameOrCall() compares the argument count with the
// table before it runs one. Arguments arrive as finished values, so IIF picks between two results
// that have both been evaluated already.
const std::array<BuiltinFunction, 8>& builtins() {
    static const std::array<BuiltinFunction, 8> kBuiltins{{
        {u"IIF", 3, [](const QVariantList& a) { return isTrue(a[0]) ? a[1] : a[2]; }},
        {u"FormatFloat", 2,
         [](const QVariantList& a) {
             return QVariant(formatFloat(a[0].toString(), numberOf(a[1]).value_or(0.0)));
         }},
        {u"FormatDateTime", 2,
         [](const QVariantList& a) {
             // A plain date is taken as the start of its day; a value that gives no valid moment
             // is formatted as empty text.
             const QDateTime moment =
                 a[1].typeId() == QMetaType::QDate ? a[1].toDate().startOfDay() : a[1].toDateTime();
             return QVariant(moment.isValid() ? moment.toString(delphiDateMask(a[0].toString())) : QString());
         }},
        {u"Trim", 1, [](const QVariantList& a) { return QVariant(displayText(a[0]).trimmed()); }},
        {u"UpperCase", 1, [](const QVariantList& a) { return QVariant(displayText(a[0]).toUpper()); }},
        {u"Copy", 3,
         [](const QVariantList& a) {
             // Positions count from 1 in expressions and from 0 in Qt: Copy('Report', 2, 3)
             // becomes mid(1, 3) and gives "epo".
             return QVariant(displayText(a[0]).mid(a[1].toInt() - 1, a[2].toInt()));
         }},
        {u"Length", 1, [](const QVariantList& a) { return QVariant(displayText(a[0]).size()); }},
        {u"IntToStr", 1, [](const QVariantList& a) { return QVariant(QString::number(a[0].toLongLong())); }},
    }};
    return kBuiltins;
}

// Each level of precedence has its own method, which calls the next tighter one for its operands:
// or, and, not, comparison, sum, product, unary minus, primary. m_token is always the next token
// not yet consumed. The source string is held by reference and must outlive the parser.
class Parser {
public:
    Parser(const QString& source, ExpressionContext& context)
        : m_source(source)
        , m_tokens(source)
        , m_context(context) {
        // Reads the first token, so construction itself throws when the source starts with a
        // character the tokenizer does not know.
        advance();
    }

    QVariant expression() { return orExpression(); }
    bool atEnd() const { return m_token.kind == TokenKind::End; }
    bool takeOperator(QStringView op) {
        if (m_token.kind == TokenKind::Operator && m_token.text == op) {
            advance();
            return true;
        }
        return false;
    }
    [[noreturn]] void fail(const QString& what) const {
        throw ReportError(QStringLiteral("%1 in \"%2\"").arg(what, m_source));
    }

private:
    void advance() { m_token = m_tokens.next(); }

    bool takeWord(QStringView word) {
        if (m_token.kind == TokenKind::Name && m_token.text.compare(word, Qt::CaseInsensitive) == 0) {
            advance();
            return true;
        }
        return false;
    }

    QVariant orExpression() {
        QVariant left = andExpression();
        while (takeWord(u"or")) {
            // The right side is evaluated even if the left one already decides the result, because
            // parsing it is evaluating it; its context calls take place in any case. The same
            // holds for "and".
            const QVariant right = andExpression();
            left = isTrue(left) || isTrue(right);
        }
        return left;
    }

    QVariant andExpression() {
        QVariant left = notExpression();
        while (takeWord(u"and")) {
            const QVariant right = notExpression();
            left = isTrue(left) && isTrue(right);
        }
        return left;
    }

    // Binds looser than a comparison: not 1 = 2 is not (1 = 2), which is True.
    QVariant notExpression() {
        if (takeWord(u"not"))
            return !isTrue(notExpression());
        return comparison();
    }

    // Takes one comparison at most. In 1 < 2 < 3 the second "<" is left over, and evaluate()
    // rejects it as an unexpected rest.
    QVariant comparison() {
        const QVariant left = sum();
        for (QStringView op : {u"=", u"<>", u"<=", u">=", u"<", u">"}) {
            if (takeOperator(op))
                return compare(left, sum(), op);
        }
        return left;
    }

    static QVariant compare(const QVariant& left, const QVariant& right, QStringView op) {
        int order = 0;
        // Compares as numbers only when both sides read as numbers, so '10' > '9' is True;
        // otherwise the displayed texts are compared, case-sensitively.
        const auto a = numberOf(left);
        const auto b = numberOf(right);
        if (a && b)
            order = *a < *b ? -1 : (*a > *b ? 1 : 0);
        else
            order = QString::compare(displayText(left), displayText(right));
        if (op == u"=")
            return order == 0;
        if (op == u"<>")
            return order != 0;
        if (op == u"<")
            return order < 0;
        if (op == u">")
            return order > 0;
        if (op == u"<=")
            return order <= 0;
        return order >= 0;
    }

    QVariant sum() {
        QVariant left = product();
        while (true) {
            if (takeOperator(u"+")) {
                const QVariant right = product();
                // Adds only if both sides are numeric by type and joins their displayed texts
                // otherwise: 2 + 3 is 5, but '2' + 3 is "23". The minus below has no text meaning
                // and converts instead, so '5' - 2 is 3.
                if (isNumeric(left) && isNumeric(right))
                    left = numberResult(left.toDouble() + right.toDouble());
                else
                    left = displayText(left) + displayText(right);
            } else if (takeOperator(u"-")) {
                left = numberResult(number(left) - number(product()));
            } else {
                return left;
            }
        }
    }

    QVariant product() {
        QVariant left = unary();
        while (true) {
            if (takeOperator(u"*")) {
                left = numberResult(number(left) * number(unary()));
            } else if (takeOperator(u"/")) {
                // The divisor is checked before dividing. The quotient stays a double even when it
                // is whole, unlike the results of the other operators.
                const double divisor = number(unary());
                if (divisor == 0.0)
                    fail(QStringLiteral("Division durch null"));
                left = QVariant(number(left) / divisor);
            } else {
                return left;
            }
        }
    }

    // The strict form of numberOf() for arithmetic: a value that is no number ends the evaluation
    // with an error instead of counting as zero.
    double number(const QVariant& value) const {
        const auto result = numberOf(value);
        if (!result)
            fail(QStringLiteral("Zahl erwartet statt \"%1\"").arg(displayText(value)));
        return *result;
    }

    QVariant unary() {
        if (takeOperator(u"-"))
            return numberResult(-number(unary()));
        return primary();
    }

    QVariant primary() {
        // A copy, because advance() overwrites m_token while the text is still needed, for example
        // as the function name during the parsing of its arguments.
        const Token token = m_token;
        switch (token.kind) {
        case TokenKind::Number:
            advance();
            return numberResult(token.number);
        case TokenKind::Text:
            advance();
            return token.text;
        case TokenKind::Field:
            advance();
            return m_context.field(token.text, token.field);
        case TokenKind::Name:
            advance();
            return nameOrCall(token.text);
        case TokenKind::Operator:
            if (takeOperator(u"(")) {
                QVariant value = expression();
                if (!takeOperator(u")"))
                    fail(QStringLiteral("')' erwartet"));
                return value;
            }
            break;
        case TokenKind::End:
            break;
        }
        fail(QStringLiteral("Ausdruck erwartet"));
    }

    QVariant nameOrCall(const QString& name) {
        if (name.compare(u"True", Qt::CaseInsensitive) == 0)
            return true;
        if (name.compare(u"False", Qt::CaseInsensitive) == 0)
            return false;
        // Without a parenthesis the name is a variable; with one it is a call, even if the
        // argument list is empty.
        if (!takeOperator(u"("))
            return m_context.variable(name);
        QVariantList arguments;
        if (!takeOperator(u")")) {
            do {
                arguments.append(expression());
            } while (takeOperator(u","));
            if (!takeOperator(u")"))
                fail(QStringLiteral("')' erwartet"));
        }
        // Built-in functions are searched first, ignoring case, so the context is never asked for
        // a function of the same name.
        for (const auto& builtin : builtins()) {
            if (builtin.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (arguments.size() != builtin.arguments)
                    fail(QStringLiteral("%1 erwartet %2 Argumente").arg(name).arg(builtin.arguments));
                return builtin.run(arguments);
            }
        }
        return m_context.call(name, arguments);
    }

    const QString& m_source;
    Tokenizer m_tokens;
    ExpressionContext& m_context;
    Token m_token;
};

} // namespace

// Whatever reads as a number is true unless it is zero, so the text '0' is false. Other values
// follow QVariant::toBool().
bool isTrue(const QVariant& value) {
    if (const auto number = numberOf(value))
        return *number != 0.0;
    return value.toBool();
}

QVariant evaluate(const QString& expression, ExpressionContext& context) {
    Parser parser(expression, context);
    // The expression must use up the whole source: "1 2" yields 1 and then fails on the rest. An
    // empty source fails earlier, as there is no value to read.
    QVariant value = parser.expression();
    if (!parser.atEnd())
        parser.fail(QStringLiteral("Unerwarteter Rest"));
    return value;
}

// The values are discarded, so a script works through the calls it makes on the context. An empty
// script does nothing, and the last ';' may be left out. Statements before a faulty one have
// already run when the error is thrown.
void runScript(const QString& script, ExpressionContext& context) {
    Parser parser(script, context);
    while (!parser.atEnd()) {
        parser.expression();
        if (!parser.takeOperator(u";") && !parser.atEnd())
            parser.fail(QStringLiteral("';' erwartet"));
    }
}

QString expandText(const QString& text, ExpressionContext& context) {
    QString result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        if (open < 0)
            break;
        // The expression ends at the matching bracket; brackets inside texts count not.
        qsizetype depth = 0;
        bool inText = false;
        qsizetype close = -1;
        // The scan starts on the opening bracket itself, which brings depth to 1. A doubled quote
        // inside a text flips inText twice and so leaves it unchanged.
        for (qsizetype i = open; i < text.size() && close < 0; ++i) {
            const QChar c = text[i];
            if (c == u'\'')
                inText = !inText;
            else if (!inText && c == u'[')
                ++depth;
            else if (!inText && c == u']' && --depth == 0)
                close = i;
        }
        if (close < 0)
            throw ReportError(QStringLiteral("']' fehlt in \"%1\"").arg(text));
        result += QStringView(text).mid(pos, open - pos);
        // In "Seite [Page] von [TotalPages]" the first brackets are at 6 and 11, so mid(7, 4) cuts
        // out "Page" and the copying goes on at 12. The value is inserted as it is; brackets in it
        // are not expanded again.
        result += displayText(evaluate(text.mid(open + 1, close - open - 1), context));
        pos = close + 1;
    }
    result += QStringView(text).mid(pos);
    return result;
}

// Also serves text comparison, joining with "+" and the text functions, so a change to a format
// here changes their results as well.
QString displayText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return text::formatDecimalComma(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A moment at exactly midnight is printed as a date without a time.
        return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("dd.MM.yyyy"))
                                            : moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// Only the count of characters after the point and the presence of a comma matter. "#,##0.00" has
// its point at 5 and a length of 8, which gives 2 decimals and grouping: 1234.5 becomes
// "1.234,50". With "0.0" it becomes "1234,5".
QString formatFloat(const QString& mask, double value) {
    const qsizetype point = mask.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(mask.size() - point - 1);
    QLocale german(QLocale::German, QLocale::Germany);
    if (!mask.contains(u','))
        german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(value, 'f', decimals);
}

} // namespace k4::report
