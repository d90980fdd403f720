#pragma once

#include <QTabWidget>

namespace k4::ui {

// Tabbed pages whose tabs can be hidden and shown again by index; a page keeps
// its index and its widget while its tab is hidden.
//
// Event rule: only the user's change of page is an event (`pageChangedByUser`);
// a page made current by code, or by hiding the current tab, raises nothing.
// Change pages from code through this class, not through QTabWidget.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* page);
    // Hides or shows the tab of page `index`; a hidden tab is also disabled.
    void setPageVisible(int index, bool visible);
    bool isPageVisible(int index) const { return isTabVisible(index); }

Q_SIGNALS:
    void pageChangedByUser(int index);

private:
    template <typename Change> void byCode(Change change);

    bool m_changingByCode = false;
};

} // namespace k4::ui
