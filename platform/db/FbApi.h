#pragma once

// Private to the database layer: the Firebird client's object API and the
// conversion of its failures into DbError.

#include "DbError.h"

#include <firebird/Interface.h>

#include <QString>

#include <cfenv>

namespace k4::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status vector that throws FbException on error and disposes itself.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    Firebird::IStatus* m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

DbError toDbError(const Firebird::FbException& error, const QString& statement = {});

// The client library saves the floating-point environment at every call and
// sets it to the default and back around the call whenever it differs from the
// default, which it does as soon as any earlier arithmetic of the thread left
// an exception flag raised (an inexact division is enough; the flags stay
// until cleared): two costly switches per call, per fetched row of a result.
// Nothing in the program reads these flags, so they are cleared before calls.
inline void clearFloatingPointFlags() {
    if (std::fetestexcept(FE_ALL_EXCEPT) != 0)
        std::feclearexcept(FE_ALL_EXCEPT);
}

// Runs a call into the client library and turns its failure into DbError.
template <typename F> decltype(auto) call(const QString& statement, F&& body) {
    clearFloatingPointFlags();
    try {
        return body();
    } catch (const Firebird::FbException& error) {
        throw toDbError(error, statement);
    }
}

// Releases an interface of the client library when it goes out of scope.
template <typename T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p)
        : m_p(p) {}
    ~Ref() { reset(); }
    Ref(Ref&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* release() { return std::exchange(m_p, nullptr); }
    void reset() {
        if (m_p)
            m_p->release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// Firebird character set ids used in message metadata.
inline constexpr unsigned kCharsetNone = 0;
inline constexpr unsigned kCharsetOctets = 1;
inline constexpr unsigned kCharsetConnection = 127; // the attachment's own character set

} // namespace k4::db::fb
