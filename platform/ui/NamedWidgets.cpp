/*
 * Builds buttons and headlines with their names, hints, pictures and fonts set; the caller places
 * them, and a parent, if given, owns them.
 */
#include "NamedWidgets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace k4::ui {

QPushButton* namedButton(const QString& name, const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

QPushButton* stepButton(const QString& name, Step step, const QString& hint, QWidget* parent) {
    // Indexed by the value of Step, so the order must match the enumeration: First is 0 and takes
    // the skip-backward picture, Last is 3 and takes skip-forward. A new step needs its picture at
    // the same place.
    static constexpr QStyle::StandardPixmap kPictures[] = {QStyle::SP_MediaSkipBackward, QStyle::SP_ArrowLeft,
                                                           QStyle::SP_ArrowRight,
                                                           QStyle::SP_MediaSkipForward};
    QPushButton* button = namedButton(name, QString(), hint, parent);
    button->setIcon(QApplication::style()->standardIcon(kPictures[static_cast<int>(step)]));
    return button;
}

QLabel* boldHeadline(const QString& text, QWidget* parent, int enlargedBy) {
    auto* headline = new QLabel(text, parent);
    QFont bold = headline->font();
    bold.setBold(true);
    // With the default of 4, a 9-point font becomes 13 points.
    bold.setPointSize(bold.pointSize() + enlargedBy);
    headline->setFont(bold);
    return headline;
}

} // namespace k4::ui
