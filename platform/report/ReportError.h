#pragma once

#include <QString>

#include <stdexcept>

namespace k4::report {

// A fault in a template, a style sheet, an expression or a dataset request.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace k4::report
