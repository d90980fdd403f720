#pragma once

// Printing a picture of a window: where the picture goes on the page and the
// page itself, with a title line above the picture.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPrinter;

namespace k4::core {

// The rectangle on the printable area (origin at its top left corner) into
// which the picture is drawn: below `top`, at the size the window had on the
// screen when that fits, otherwise shrunk to fit the printable area, always
// keeping its proportions. Resolutions in dots per inch.
QRect ScreenShotTarget(const QSize& picture, int pictureDpiX, int pictureDpiY, const QSize& printable,
                       int printerDpiX, int printerDpiY, int top);

// Prints one page: the title line at the top left corner of the printable
// area, the picture below it. false when the print job cannot start.
bool PrintScreenShot(QPrinter& printer, const QString& title, const QImage& picture, int pictureDpiX,
                     int pictureDpiY);

} // namespace k4::core
