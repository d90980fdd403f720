/*
 * Checks the expression language of report texts: bracketed parts are evaluated and put back into
 * the text, and whole scripts run call by call. Names, fields and functions the language does not
 * know itself are asked of an ExpressionContext, which a small fake with fixed answers plays here.
 */
#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace k4::report;

namespace {

class FakeContext : public ExpressionContext {
public:
    // An unknown name throws instead of giving an empty value; the "[unknownName]" case relies on
    // this fault passing through expandText().
    QVariant variable(const QString& name) override {
        if (name == u"intID")
            return 42;
        if (name == u"cFooter")
            return QStringLiteral("O'Brien [Version]");
        if (name == u"boolLogo")
            return false;
        throw ReportError(QStringLiteral("Unbekannte Variable: ") + name);
    }
    QVariant field(const QString& dataset, const QString& field) override {
        if (dataset == u"Plant" && field == u"Volume")
            return 12.5;
        if (dataset == u"Plant" && field == u"Built")
            return QDate(2024, 3, 5);
        throw ReportError(QStringLiteral("Feld fehlt"));
    }
    // Keeps the name and the argument count, so a test can compare the calls and their order as
    // plain texts.
    QVariant call(const QString& function, const QVariantList& arguments) override {
        calls.append(function + QStringLiteral("/") + QString::number(arguments.size()));
        return QStringLiteral("host");
    }
    QStringList calls;
};

} // namespace

TEST(Expression, ExpandsBracketedPartsOfTexts) {
    struct Case {
        QString text, expected;
    };
    // Numbers print in German form: 1234.56 under '#,##0.0' is rounded to 1.234,6. The slash
    // divides as real numbers, so 7 / 2 gives 3,5, and Copy counts characters from 1. A bracket
    // inside quotes does not end the expression.
    const Case cases[] = {
        {"Anlage [intID]", "Anlage 42"},
        {"[cFooter]", "O'Brien [Version]"}, // a text variable is printed, never evaluated
        {"Volumen: [<Plant.\"Volume\">] m³", "Volumen: 12,5 m³"},
        {"Baujahr [<Plant.\"Built\">]", "Baujahr 05.03.2024"},
        {"[IIF(boolLogo, 'mit', 'ohne')] Logo", "ohne Logo"},
        {"[FormatFloat('0.00', <Plant.\"Volume\">)]", "12,50"},
        {"[FormatFloat('#,##0.0', 1234.56)]", "1.234,6"},
        {"[FormatDateTime('dd.mm.yyyy', <Plant.\"Built\">)]", "05.03.2024"},
        {"[intID + 1] / [intID * 2] / [7 / 2]", "43 / 84 / 3,5"},
        {"['a' + 'b' + intID]", "ab42"},
        {"[intID = 42] [intID <> 42] [not (intID < 10) and (1 = 1)]", "True False True"},
        {"['[x]']", "[x]"},
        {"[Copy('Kläranlage', 1, 5)][UpperCase('x')][Trim('  y ')][Length('abc')]", "KläraXy3"},
        {"ohne Ausdruck", "ohne Ausdruck"},
    };
    FakeContext context;
    for (const Case& c : cases)
        EXPECT_EQ(expandText(c.text, context), c.expected) << c.text.toStdString();
}

TEST(Expression, PassesUnknownCallsToTheHostAndRunsScripts) {
    FakeContext context;
    runScript(QStringLiteral("BuildSomething(True, False, intID); Other()"), context);
    EXPECT_EQ(context.calls, QStringList({"BuildSomething/3", "Other/0"}));
}

TEST(Expression, RejectsBrokenExpressions) {
    FakeContext context;
    // Besides syntax faults such as a missing operand or an unclosed quote, a division by zero
    // must also arrive as ReportError.
    for (const char* text :
         {"[intID +]", "[(1 + 2]", "[unknownName]", "[1 / 0]", "[intID", "['open]", "[1 2]", "[#]"})
        EXPECT_THROW(expandText(QString::fromUtf8(text), context), ReportError) << text;
}
