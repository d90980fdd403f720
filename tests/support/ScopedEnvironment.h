/*
 * Overrides one environment variable for a scope and puts its earlier state back at the end;
 * nested overrides must end in reverse order.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace k4::test {

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // A variable that was set but empty is written back, not removed.
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object.
    const char* m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace k4::test
