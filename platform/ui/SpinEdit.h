#pragma once

#include <QAbstractSpinBox>

#include <optional>

namespace k4::ui {

// A spin field for whole or decimal numbers that may also be empty.
// The empty text is a state of its own (no value, stored as NULL), distinct
// from 0. Decimals are shown and typed with a decimal comma whatever the
// process locale; a typed point becomes a comma. `textChanged` is raised for
// every change of the text, by the user and by code alike.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // 0 decimals: a whole-number field; more: a decimal field with that many places.
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    void setRange(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    void setIncrement(double increment) { m_increment = increment; }
    // Whether the empty text is allowed; a field that does not allow it always holds a number.
    void setAllowEmpty(bool allow);
    bool allowEmpty() const { return m_allowEmpty; }

    std::optional<double> value() const;
    void setValue(std::optional<double> value);
    bool isEmpty() const { return text().isEmpty(); }

    // The value as the windows move it between a control and a record: "" for
    // no value, else the number with a decimal comma.
    QString valueText() const;
    // Takes "", "12", "1,5" or "1.5"; the number is shown with the field's
    // decimals and within the range. Unreadable text counts as empty. Until the
    // user changes the field, value() and valueText() give back the number as
    // it was given, so a stored value beyond the range or with more places is
    // not changed by loading and saving a record; likewise "" (no value) stays
    // "" in a field that does not allow the empty text and shows 0.
    void setValueText(const QString& text);
    // Shows a text the window computed ("15", "7,5") as it is. It replaces the
    // given number like a change by the user: valueText() gives the text back.
    void setComputedText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    // An unfinished text ("-", a number beyond the range) becomes a valid one when the edit ends.
    void settleText();
    int widestNumberWidth() const;
    void showText(const QString& text);
    QString format(double value) const;
    double clamp(double value) const;
    QString normalised(const QString& text) const;

    int m_decimals = 0;
    double m_minimum = 0;
    double m_maximum = 99;
    double m_increment = 1;
    bool m_allowEmpty = true;
    // The number given by setValueText ("1,2345", "" for none), while the user has not changed the field.
    std::optional<QString> m_given;
};

} // namespace k4::ui
