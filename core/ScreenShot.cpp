/*
 * Prints a picture of a window on one page below a title line. PrintScreenShot draws the title
 * first, because its font height decides where the picture may start, and passes that start as top
 * to ScreenShotTarget, which only calculates, in printer dots.
 */
#include "ScreenShot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace k4::core {

namespace {

// The title line stands this far from the edges of the printable area, in
// printer dots at 600 dpi: (5, 5) on such a printer.
constexpr int kTitleOffset = 5;
// Space between the title line and the picture, in inches.
constexpr double kTitleGapInches = 0.1;
constexpr int kTitlePointSize = 10;

} // namespace

QRect ScreenShotTarget(const QSize& picture, int pictureDpiX, int pictureDpiY, const QSize& printable,
                       int printerDpiX, int printerDpiY, int top) {
    if (picture.isEmpty() || pictureDpiX <= 0 || pictureDpiY <= 0)
        return {};
    // Printer dots per picture pixel at screen size: 600 dpi over 96 dpi gives 6.25, so 1920
    // pixels become 12000 dots.
    const double naturalX = double(printerDpiX) / pictureDpiX;
    const double naturalY = double(printerDpiY) / pictureDpiY;
    const double fitX = double(printable.width()) / (picture.width() * naturalX);
    const double fitY = double(printable.height() - top) / (picture.height() * naturalY);
    // One factor for both directions keeps the proportions. With 4800 dots printable, 12000
    // natural ones give 0.4; the limit 1.0 prevents enlarging, and 0.0 catches a top beyond the
    // page end.
    const double shrink = std::clamp(std::min(fitX, fitY), 0.0, 1.0);
    const int width = int(std::lround(picture.width() * naturalX * shrink));
    const int height = int(std::lround(picture.height() * naturalY * shrink));
    return QRect(0, top, width, height);
}

bool PrintScreenShot(QPrinter& printer, const QString& title, const QImage& picture, int pictureDpiX,
                     int pictureDpiY) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = painter.font();
    font.setPointSize(kTitlePointSize);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    // Whole-number division: 600 dpi gives 5, 300 dpi gives 2, and 72 dpi would give 0, hence the
    // minimum of 1.
    const int offset = std::max(1, kTitleOffset * printer.resolution() / 600);
    painter.drawText(QPoint(offset, offset + metrics.ascent()), title);
    const int top = offset + metrics.height() + int(kTitleGapInches * printer.resolution());
    const QRect target =
        ScreenShotTarget(picture.size(), pictureDpiX, pictureDpiY, QSize(printer.width(), printer.height()),
                         printer.logicalDpiX(), printer.logicalDpiY(), top);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();
}

} // namespace k4::core
