#pragma once

#include <QElapsedTimer>

namespace k4::ui {

// Paces what long work shows record by record to the screen's frames: due()
// answers true at its first call and then at most once every kFrameMs, so a
// window that reports thousands of records paints a few dozen times a second
// instead of once per record.
class FrameClock {
public:
    static constexpr qint64 kFrameMs = 20;

    bool due() {
        if (m_sinceDue.isValid() && m_sinceDue.elapsed() < kFrameMs)
            return false;
        m_sinceDue.start();
        return true;
    }

private:
    QElapsedTimer m_sinceDue;
};

} // namespace k4::ui
