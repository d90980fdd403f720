/*
 * Collects bytes in one zero-terminated buffer that doubles on demand; Append keeps Length at or
 * below MaxLength, which leaves AsString room for its terminator.
 */
#include "uStringBuilder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace k4::exchange {

namespace {

constexpr std::int32_t kSmallestCapacity = 1024;

} // namespace

TStringBuilder::TStringBuilder(std::int32_t minimumCapacity)
    : Capacity(std::max(minimumCapacity, kSmallestCapacity))
    , Buffer(
          std::make_unique<char[]>(static_cast<std::size_t>(std::max(minimumCapacity, kSmallestCapacity)))) {
    MaxLength = Capacity - 1;
}

void TStringBuilder::Append(QByteArrayView text) {
    // Counted in 64 bits so the sum cannot overflow. With Capacity 1024 and Length 1000, 100 more
    // bytes need 1100, so Capacity becomes 2048 and MaxLength 2047.
    const qint64 needed = qint64(Length) + text.size();
    if (needed > MaxLength) {
        qint64 capacity = Capacity;
        while (needed > capacity - 1)
            capacity *= 2;
        // Thrown before any member changes, so the earlier content stays usable.
        if (capacity > INT32_MAX)
            throw std::length_error("TStringBuilder: text too long");
        auto grown = std::make_unique<char[]>(static_cast<std::size_t>(capacity));
        std::memcpy(grown.get(), Buffer.get(), static_cast<std::size_t>(Length));
        Buffer = std::move(grown);
        Capacity = static_cast<std::int32_t>(capacity);
        MaxLength = Capacity - 1;
    }
    // An empty view may hold a null pointer, which memcpy must not receive.
    if (!text.isEmpty())
        std::memcpy(Buffer.get() + Length, text.data(), static_cast<std::size_t>(text.size()));
    Length = static_cast<std::int32_t>(needed);
}

QByteArray TStringBuilder::AsString() {
    Buffer[Length] = '\0';
    return QByteArray(Buffer.get()); // up to the first zero byte
}

} // namespace k4::exchange
