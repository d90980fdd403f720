/*
 * Writes the contents of a grid to a CSV file or an Excel workbook, one file row per grid row. CSV
 * fields pass through csvField(), which quotes them and disarms formulas; the workbook instead
 * gives each cell a type, number or string, so its texts need no such treatment.
 */
#include "GridExport.h"

#include "platform/text/NumberText.h"

#include <QFile>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace k4::ui {

namespace {

// A text that a spreadsheet program would take for a formula ("=1+1",
// "@SUM(A1)", "-2+3", or one of these after a tab or carriage return); a plain
// number such as "-12,5" is none.
bool readAsFormula(const QString& text) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && formulaStarts.contains(text.front()) && !k4::text::parseDecimalComma(text);
}

// Quotes are doubled before the outer pair is added, or that pair would be doubled too. The text
// =A1&"x" becomes "'=A1&""x""", while -12,5 is a number and is only quoted for its comma.
QString csvField(const QString& text) {
    static const QString needsQuotes = QStringLiteral(",\"\r\n");
    // An apostrophe in front keeps a formula-like cell a text.
    const bool formula = readAsFormula(text);
    const bool quote =
        formula || std::any_of(text.begin(), text.end(), [](QChar c) { return needsQuotes.contains(c); }) ||
        text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString escaped = formula ? QLatin1Char('\'') + text : text;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

bool writeCsv(const QString& path, const GridContents& contents) {
    // QSaveFile replaces the target at commit(), so a failed write leaves an existing file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QStringList& row : contents.rows) {
        QStringList fields;
        for (const QString& text : row)
            fields.append(csvField(text));
        bytes += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return file.write(bytes) == bytes.size() && file.commit();
}

bool writeXlsx(const QString& path, const GridContents& contents) {
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row in memory, so cells must be written row
    // by row from the top, as the loops below do.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        return false;
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    bool written = sheet != nullptr;
    for (std::size_t row = 0; written && row < contents.rows.size(); ++row) {
        const QStringList& texts = contents.rows[row];
        for (int column = 0; written && column < texts.size(); ++column) {
            const QString& text = texts.at(column);
            if (text.isEmpty())
                continue;
            // Columns beyond the end of numberColumns count as text, and so does a cell in a
            // number column that cannot be read as a number.
            const auto number =
                contents.numberColumns.value(column) ? k4::text::parseDecimalComma(text) : std::nullopt;
            const lxw_error result =
                number ? worksheet_write_number(sheet, static_cast<lxw_row_t>(row),
                                                static_cast<lxw_col_t>(column), *number, nullptr)
                       : worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                                static_cast<lxw_col_t>(column), text.toUtf8().constData(),
                                                nullptr);
            written = result == LXW_NO_ERROR;
        }
    }
    // Closing also frees the workbook, so it runs after a failed cell too.
    const lxw_error closed = workbook_close(workbook);
    return written && closed == LXW_NO_ERROR;
}

} // namespace k4::ui
