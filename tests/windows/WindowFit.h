#pragma once

// Whether a window's texts fit: every visible label, button, check box, list,
// date or number field and tab must be at least as wide as it asks to be.

#include <QString>
#include <QStringList>

class QWidget;

namespace k4::test {

// The controls of `window` that are narrower than their size hint, one line
// each: "<window>: <control> is <width> wide, needs <hint>". Every page of
// every page control (nested ones too) is shown once on the way; each page
// control shows the page it showed before afterwards. Page changes are made as
// code makes them, so no window reacts as if the user had clicked a tab.
QStringList misfitsOf(QWidget* window, const QString& windowName);

// The misfits among the controls now visible in `root`, without changing pages.
QStringList visibleMisfitsOf(QWidget* root, const QString& windowName);

// Lets pending layout requests and resizes run, so sizes are final.
void settleLayouts();

} // namespace k4::test
