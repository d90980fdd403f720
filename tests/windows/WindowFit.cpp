#include "WindowFit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <optional>

namespace k4::test {

namespace {

QString shownText(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (const auto* field = qobject_cast<const QAbstractSpinBox*>(control))
        return field->text();
    return {};
}

// The control by its name, or by its kind and text below the nearest named
// widget around it.
QString nameOf(const QWidget* control, const QWidget* window) {
    QString name = control->objectName();
    if (name.isEmpty()) {
        name = QString::fromLatin1(control->metaObject()->className());
        for (const QWidget* around = control->parentWidget(); around && around != window;
             around = around->parentWidget()) {
            if (!around->objectName().isEmpty() && !around->objectName().startsWith(QLatin1String("qt_"))) {
                name = around->objectName() + QStringLiteral(" > ") + name;
                break;
            }
        }
    }
    const QString text = shownText(control);
    return text.isEmpty() ? name : name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// The widgets a composite control is made of are checked through the control.
bool isPartOfControl(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return qobject_cast<const QTabBar*>(parent) || qobject_cast<const QComboBox*>(parent) ||
           qobject_cast<const QAbstractSpinBox*>(parent) ||
           widget->objectName().startsWith(QLatin1String("qt_"));
}

// The width a control asks for, when it is of a kind whose text must fit.
std::optional<int> neededWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() ? std::nullopt : std::optional(label->sizeHint().width());
    if (qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QComboBox*>(control) ||
        qobject_cast<const QAbstractSpinBox*>(control))
        return control->sizeHint().width();
    return std::nullopt;
}

void addMisfit(QStringList& found, const QString& windowName, const QString& control, const QString& what) {
    found.append(windowName + QStringLiteral(": ") + control + QLatin1Char(' ') + what);
}

void checkControl(const QWidget* control, const QWidget* window, const QString& windowName,
                  QStringList& found) {
    if (isPartOfControl(control))
        return;
    if (const std::optional<int> needed = neededWidth(control); needed && control->width() < *needed) {
        addMisfit(found, windowName, nameOf(control, window),
                  QStringLiteral("is %1 wide, needs %2").arg(control->width()).arg(*needed));
        return;
    }
    // A wrapped label must show all its lines.
    if (const auto* label = qobject_cast<const QLabel*>(control); label && label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            addMisfit(found, windowName, nameOf(control, window),
                      QStringLiteral("is %1 high, needs %2").arg(label->height()).arg(needed));
    }
}

// The size a tab asks for; the tab row keeps it to itself.
QSize tabSizeHint(const QTabBar* bar, int tab) {
    struct HintOf : QTabBar {
        using QTabBar::tabSizeHint;
    };
    constexpr QSize (QTabBar::*hint)(int) const = &HintOf::tabSizeHint;
    return (bar->*hint)(tab);
}

// The part of a tab row that shows tabs: without its scroll buttons.
QRect tabArea(const QTabBar* bar) {
    QRect area = bar->rect();
    for (const QWidget* button : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!button->isVisible())
            continue;
        if (button->geometry().center().x() > area.center().x())
            area.setRight(std::min(area.right(), button->x() - 1));
        else
            area.setLeft(std::max(area.left(), button->geometry().right() + 1));
    }
    return area;
}

// Every tab at least as wide as its caption needs; the current tab, which
// the tab row scrolls into view, whole in view.
void checkTabs(const QTabBar* bar, const QWidget* window, const QString& windowName, QStringList& found) {
    const QString barName = nameOf(bar->parentWidget() ? bar->parentWidget() : bar, window);
    for (int tab = 0; tab < bar->count(); ++tab) {
        if (!bar->isTabVisible(tab))
            continue;
        const QRect place = bar->tabRect(tab);
        const QSize hint = tabSizeHint(bar, tab);
        const QString tabName = barName + QStringLiteral(" tab \"") + bar->tabText(tab) + QLatin1Char('"');
        if (place.width() < hint.width())
            addMisfit(found, windowName, tabName,
                      QStringLiteral("is %1 wide, needs %2").arg(place.width()).arg(hint.width()));
        else if (tab == bar->currentIndex() && !tabArea(bar).contains(place))
            addMisfit(found, windowName, tabName, QStringLiteral("is not whole in view when chosen"));
    }
}

// A page control or a stack of pages (a wizard's steps): the pages one
// after the other, with the tab row where there is one.
class Pages {
public:
    explicit Pages(QWidget* control)
        : m_tabs(qobject_cast<QTabWidget*>(control))
        , m_stack(qobject_cast<QStackedWidget*>(control)) {}

    // A stack that belongs to a page control is walked through the page control.
    static bool isPages(const QWidget* widget) {
        return qobject_cast<const QTabWidget*>(widget) ||
               (qobject_cast<const QStackedWidget*>(widget) &&
                !qobject_cast<const QTabWidget*>(widget->parentWidget()));
    }
    QWidget* control() const { return m_tabs ? static_cast<QWidget*>(m_tabs) : m_stack; }
    int count() const { return m_tabs ? m_tabs->count() : m_stack->count(); }
    int current() const { return m_tabs ? m_tabs->currentIndex() : m_stack->currentIndex(); }
    bool isShown(int index) const { return !m_tabs || m_tabs->isTabVisible(index); }
    QWidget* page(int index) const { return m_tabs ? m_tabs->widget(index) : m_stack->widget(index); }
    const QTabBar* tabRow() const {
        return m_tabs && m_tabs->tabBar()->isVisible() ? m_tabs->tabBar() : nullptr;
    }
    // Shows a page as code does: no window reacts as if the user had chosen it.
    void show(int index) const {
        const QSignalBlocker quiet(control());
        if (m_tabs)
            m_tabs->setCurrentIndex(index);
        else
            m_stack->setCurrentIndex(index);
        settleLayouts();
    }

private:
    QTabWidget* m_tabs;
    QStackedWidget* m_stack;
};

// The page controls in `scope` that no other page control in `scope` holds.
QList<Pages> outermostPages(QWidget* scope) {
    QList<Pages> outermost;
    for (QWidget* widget : scope->findChildren<QWidget*>()) {
        if (!Pages::isPages(widget))
            continue;
        bool nested = false;
        for (QWidget* around = widget->parentWidget(); around && around != scope;
             around = around->parentWidget())
            nested = nested || Pages::isPages(around);
        if (!nested)
            outermost.append(Pages(widget));
    }
    return outermost;
}

void visitPages(QWidget* scope, const QString& windowName, QStringList& found) {
    for (const Pages& pages : outermostPages(scope)) {
        if (!pages.control()->isVisible())
            continue;
        const int shown = pages.current();
        for (int index = 0; index < pages.count(); ++index) {
            if (!pages.isShown(index))
                continue;
            pages.show(index);
            if (const QTabBar* tabs = pages.tabRow())
                checkTabs(tabs, pages.control()->window(), windowName, found);
            found.append(visibleMisfitsOf(pages.page(index), windowName));
            visitPages(pages.page(index), windowName, found);
        }
        pages.show(shown);
    }
}

} // namespace

void settleLayouts() {
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

QStringList visibleMisfitsOf(QWidget* root, const QString& windowName) {
    QStringList found;
    QWidget* window = root->window();
    for (const QWidget* control : root->findChildren<QWidget*>()) {
        if (!control->isVisible())
            continue;
        if (const auto* bar = qobject_cast<const QTabBar*>(control))
            checkTabs(bar, window, windowName, found);
        else
            checkControl(control, window, windowName, found);
    }
    return found;
}

QStringList misfitsOf(QWidget* window, const QString& windowName) {
    settleLayouts();
    QStringList found = visibleMisfitsOf(window, windowName);
    visitPages(window, windowName, found);
    found.removeDuplicates();
    return found;
}

} // namespace k4::test
