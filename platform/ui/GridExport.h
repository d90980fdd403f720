#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace k4::ui {

// The contents of a grid as they are written to a file: every row, every column.
struct GridContents {
    std::vector<QStringList> rows;
    QList<bool> numberColumns; // cells of these columns that hold a number are written as numbers
};

// Comma-separated values, fields quoted where needed ("" for a quote inside),
// lines ended by CR LF, UTF-8 with a byte-order mark so spreadsheet programs
// read the umlauts. A text that a spreadsheet program would run as a formula
// (beginning with "=", "+", "-", "@", a tab or a carriage return, and no plain
// number) is written quoted behind an apostrophe, so it opens as text.
// False when the file cannot be written.
bool writeCsv(const QString& path, const GridContents& contents);

// A new Excel workbook (.xlsx) with one sheet holding the contents from cell A1.
// False when the file cannot be written.
bool writeXlsx(const QString& path, const GridContents& contents);

} // namespace k4::ui
