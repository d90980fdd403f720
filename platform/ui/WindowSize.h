#pragma once

// The size of a window laid out in Qt layouts: the designed size where its
// controls fit into it, else the size its layout needs.

#include <QSize>

class QWidget;

namespace k4::ui {

// The designed size, or larger where the window's layout needs more room.
QSize sizeAtLeast(const QWidget& window, QSize designed);

// Opens the window at sizeAtLeast(designed) and keeps it at that size.
void fixSizeAtLeast(QWidget& window, QSize designed);

} // namespace k4::ui
