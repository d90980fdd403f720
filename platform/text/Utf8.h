#pragma once

#include <QString>

namespace k4::text {

// A German text typed in the source (UTF-8), for tables of captions and hints.
inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace k4::text
