#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace k4::test {

// Counts the paints a widget receives while the counter lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace k4::test
