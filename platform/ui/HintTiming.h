#pragma once

#include <QProxyStyle>

namespace k4::ui {

// The application's hint timing: hints appear after the given delay instead
// of the platform's default.
class HintTimingStyle : public QProxyStyle {
public:
    explicit HintTimingStyle(int wakeUpDelayMs);
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;

private:
    int m_wakeUpDelayMs;
};

} // namespace k4::ui
