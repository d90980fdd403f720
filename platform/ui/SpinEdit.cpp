#include "SpinEdit.h"

#include "platform/text/NumberText.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace k4::ui {

namespace {

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Whether `input` is a number on its way: a "-" first when negatives are
// allowed, digits, and with decimals a comma and up to `decimals` digits.
// Checked by hand: validation runs on every change of every spin field.
bool hasNumberShape(const QString& input, bool negative, int decimals) {
    qsizetype at = 0;
    const auto skipDigits = [&] {
        const qsizetype start = at;
        while (at < input.size() && isAsciiDigit(input[at]))
            ++at;
        return at - start;
    };
    if (negative && at < input.size() && input[at] == QLatin1Char('-'))
        ++at;
    skipDigits();
    if (at == input.size())
        return true;
    if (decimals <= 0 || input[at] != QLatin1Char(','))
        return false;
    ++at;
    return skipDigits() <= decimals && at == input.size();
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QAbstractSpinBox(parent) {
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
    connect(this, &QAbstractSpinBox::editingFinished, this, &SpinEdit::settleText);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_given.reset(); });
}

void SpinEdit::settleText() {
    QString current = text();
    int position = 0;
    if (validate(current, position) != QValidator::Acceptable)
        lineEdit()->setText(normalised(current));
}

void SpinEdit::setDecimals(int decimals) {
    m_decimals = std::max(0, decimals);
    showText(m_given.value_or(text()));
    updateGeometry();
}

void SpinEdit::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    showText(m_given.value_or(text()));
    updateGeometry();
}

// The base class measures the frame and the buttons around an empty text; the
// field needs room for the widest number of its range as well.
int SpinEdit::widestNumberWidth() const {
    const QFontMetrics metrics = fontMetrics();
    return std::max(metrics.horizontalAdvance(format(m_minimum)),
                    metrics.horizontalAdvance(format(m_maximum)));
}

QSize SpinEdit::sizeHint() const {
    return QAbstractSpinBox::sizeHint() + QSize(widestNumberWidth(), 0);
}

QSize SpinEdit::minimumSizeHint() const {
    return QAbstractSpinBox::minimumSizeHint() + QSize(widestNumberWidth(), 0);
}

void SpinEdit::setAllowEmpty(bool allow) {
    m_allowEmpty = allow;
    // Only a text that changes is set again: windows switch many fields at once.
    if (const QString shown = normalised(m_given.value_or(text())); shown != lineEdit()->text())
        lineEdit()->setText(shown);
}

std::optional<double> SpinEdit::value() const {
    return k4::text::parseDecimalComma(valueText());
}

void SpinEdit::setValue(std::optional<double> value) {
    m_given.reset();
    lineEdit()->setText(value ? format(clamp(*value)) : normalised(QString()));
}

QString SpinEdit::valueText() const {
    return m_given.value_or(text());
}

void SpinEdit::setValueText(const QString& text) {
    m_given.reset();
    if (k4::text::parseDecimalComma(text)) {
        QString given = text.trimmed();
        given.replace(QLatin1Char('.'), QLatin1Char(','));
        m_given = given;
    } else if (text.trimmed().isEmpty()) {
        // No value given: a field that must show a number shows 0, but gives
        // back no value until the user changes it.
        m_given = QString();
    }
    showText(text);
}

void SpinEdit::setComputedText(const QString& text) {
    m_given.reset();
    lineEdit()->setText(text);
}

void SpinEdit::showText(const QString& text) {
    lineEdit()->setText(normalised(text));
}

QString SpinEdit::normalised(const QString& text) const {
    if (const auto number = k4::text::parseDecimalComma(text))
        return format(clamp(*number));
    return m_allowEmpty ? QString() : format(clamp(0));
}

QString SpinEdit::format(double value) const {
    return k4::text::formatFixedComma(value, m_decimals);
}

double SpinEdit::clamp(double value) const {
    return std::clamp(value, m_minimum, m_maximum);
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    input.replace(QLatin1Char('.'), QLatin1Char(','));
    if (input.isEmpty())
        return m_allowEmpty ? QValidator::Acceptable : QValidator::Intermediate;
    if (!hasNumberShape(input, m_minimum < 0, m_decimals))
        return QValidator::Invalid;
    const auto number = k4::text::parseDecimalComma(input);
    if (!number)
        return QValidator::Intermediate; // "-" or "," on the way to a number
    return *number >= m_minimum && *number <= m_maximum ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const {
    input = normalised(input);
}

void SpinEdit::stepBy(int steps) {
    m_given.reset();
    const double start = value().value_or(clamp(0));
    const double next = value() ? start + steps * m_increment : start;
    lineEdit()->setText(format(clamp(next)));
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    const auto current = value();
    if (!current)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (*current < m_maximum)
        enabled |= StepUpEnabled;
    if (*current > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace k4::ui
