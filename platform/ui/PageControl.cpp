/*
 * Tells page changes by the user from those by code: each setter runs the base call inside byCode,
 * and the handler of currentChanged stays silent meanwhile.
 */
#include "PageControl.h"

#include <QScopedValueRollback>

namespace k4::ui {

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_changingByCode)
            Q_EMIT pageChangedByUser(index);
    });
}

template <typename Change> void PageControl::byCode(Change change) {
    // The rollback restores the former value rather than false, so a nested call does not end the
    // outer one's silence.
    const QScopedValueRollback<bool> changingByCode(m_changingByCode, true);
    change();
}

void PageControl::setCurrentIndex(int index) {
    byCode([&] { QTabWidget::setCurrentIndex(index); });
}

void PageControl::setCurrentWidget(QWidget* page) {
    byCode([&] { QTabWidget::setCurrentWidget(page); });
}

void PageControl::setPageVisible(int index, bool visible) {
    // Disabling or hiding the current tab can make another page current, so both steps run under
    // the flag.
    byCode([&] {
        setTabEnabled(index, visible);
        setTabVisible(index, visible);
    });
}

} // namespace k4::ui
