#pragma once

// Small widgets every window builds the same way.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace k4::ui {

// A push button with its object name (the name tests and hints find it by) and its hint.
QPushButton* namedButton(const QString& name, const QString& caption, const QString& hint,
                         QWidget* parent = nullptr);

// The four buttons that step through a list of records.
enum class Step { First, Previous, Next, Last };

// A step button: the platform's picture for its step, no caption, so it
// takes no more room than the picture.
QPushButton* stepButton(const QString& name, Step step, const QString& hint, QWidget* parent = nullptr);

// The bold headline at the top of a window or dialog, `enlargedBy` points above the window's font.
QLabel* boldHeadline(const QString& text, QWidget* parent = nullptr, int enlargedBy = 4);

} // namespace k4::ui
