#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

namespace k4::exchange {

// A growable buffer of single-byte characters: statements and element texts
// of the import are assembled in it without repeated concatenation. It grows
// by doubling and keeps its capacity when cleared, so one builder is reused.
class TStringBuilder {
public:
    explicit TStringBuilder(std::int32_t minimumCapacity);
    TStringBuilder(const TStringBuilder&) = delete;
    TStringBuilder& operator=(const TStringBuilder&) = delete;

    // Copies the bytes behind the characters in use, doubling Capacity first
    // until they fit (one byte always stays free for the terminating zero).
    void Append(QByteArrayView text);
    // The characters in use up to the first zero byte.
    QByteArray AsString();
    void Clear() { Length = 0; }

    std::int32_t MaxLength = 0; // Capacity - 1
    std::int32_t Capacity = 0;  // at least 1024
    std::int32_t Length = 0;

private:
    std::unique_ptr<char[]> Buffer;
};

} // namespace k4::exchange
