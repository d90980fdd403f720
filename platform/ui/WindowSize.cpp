/*
 * Grows a designed size, per dimension, to the window's minimum size hint: 400x300 with hint
 * 450x200 gives 450x300.
 */
#include "WindowSize.h"

#include <QWidget>

namespace k4::ui {

QSize sizeAtLeast(const QWidget& window, QSize designed) {
    return designed.expandedTo(window.minimumSizeHint());
}

void fixSizeAtLeast(QWidget& window, QSize designed) {
    window.setFixedSize(sizeAtLeast(window, designed));
}

} // namespace k4::ui
