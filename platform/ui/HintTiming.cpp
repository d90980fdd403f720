/*
 * Answers the style question for the tool tip delay itself and passes the others on to the
 * underlying style, which keeps its look.
 */
#include "HintTiming.h"

namespace k4::ui {

HintTimingStyle::HintTimingStyle(int wakeUpDelayMs)
    : m_wakeUpDelayMs(wakeUpDelayMs) {
}

int HintTimingStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay)
        return m_wakeUpDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace k4::ui
