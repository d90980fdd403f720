#pragma once

#include "DbError.h"
#include "DbLog.h"

#include <utility>

namespace k4::db {

// The silent error policy: a database error ends the operation in progress
// without a word to the user. Every entry point from the event loop (slot,
// event handler, timer) runs its body through guarded(); the error is written
// to the debug log and the event loop goes on.
template <typename Body> void guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (const DbError& error) {
        logDbError(error);
    }
}

// Wraps a callable so that it runs guarded; for connect() calls:
//   connect(button, &QPushButton::clicked, this, silently([this] { save(); }));
template <typename Body> auto silently(Body body) {
    return [body = std::move(body)](auto&&... args) mutable noexcept {
        guarded([&] { body(std::forward<decltype(args)>(args)...); });
    };
}

} // namespace k4::db
