#include "NamedWidgets.h"

#include <QLabel>
#include <QPushButton>

namespace k4::ui {

QPushButton* namedButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

QLabel* boldHeadline(const QString& text, QWidget* parent, int enlargedBy) {
    auto* headline = new QLabel(text, parent);
    QFont bold = headline->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + enlargedBy);
    headline->setFont(bold);
    return headline;
}

} // namespace k4::ui
