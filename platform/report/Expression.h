#pragma once

// The small expression language of report texts and scripts:
//   literals      12  3.5  'text'  True  False
//   names         intID  cFooter  Page  TotalPages      (report variables)
//   fields        <Plant."Name">                        (dataset fields)
//   calls         IIF(boolLogo, 'a', 'b')  BuildR10(True, False, False)
//   operators     + - * /  = <> < > <= >=  and or not  ( )
// A text such as "Seite [Page] von [TotalPages]" has its bracketed parts
// replaced by their values; a script is expressions separated by ';'.

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace k4::report {

// Where names, fields and functions that are not built in are looked up.
class ExpressionContext {
public:
    virtual ~ExpressionContext() = default;
    virtual QVariant variable(const QString& name) = 0;
    virtual QVariant field(const QString& dataset, const QString& field) = 0;
    virtual QVariant call(const QString& function, const QVariantList& arguments) = 0;
};

// Throw ReportError on a syntax error or an unknown name.
QVariant evaluate(const QString& expression, ExpressionContext& context);
void runScript(const QString& script, ExpressionContext& context);
QString expandText(const QString& text, ExpressionContext& context);

// A value as a report prints it: numbers with a decimal comma, dates as
// dd.MM.yyyy, NULL as empty text.
QString displayText(const QVariant& value);
// Delphi-style number masks: "0", "0.0", "#,##0.00".
QString formatFloat(const QString& mask, double value);
bool isTrue(const QVariant& value);

} // namespace k4::report
