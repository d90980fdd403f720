#pragma once

#include <QLineEdit>

#include <optional>
#include <utility>

namespace k4::ui {

// An input mask in the system's notation: "mask;keep;blank".
//   0 digit (required)       9 digit or blank        # digit, sign or blank
//   L letter (required)      l letter or blank
//   A letter or digit        a letter, digit or blank
//   C any character          c any character or blank
//   > following letters upper case, < lower case, <> no conversion
//   ! blanks at the start instead of the end (accepted, no effect here)
//   \ the next character is literal; _ a literal blank
//   : time separator ":", / date separator "."
//   every other character is a literal that the field shows and keeps.
// "blank" is the character shown for an unfilled position (default "_"). The
// windows always store the full edit text, so "keep" is read and not needed.
struct EditMask {
    QString qtMask;         // the same rules in QLineEdit's notation
    QList<QChar> positions; // the rule of each shown position; a null QChar for a literal
    QChar blank = QLatin1Char('_');
};

EditMask translateEditMask(const QString& mask);

// A text field with such a mask. A typed character that the position at the
// caret does not take is refused (it does not jump ahead to a later position
// that would take it). The stored text is the full edit text: literals
// and blank positions included, exactly as shown, and it is loaded back unchanged.
// A loaded text that the mask cannot show as it is (longer, or with characters
// the mask refuses) is given back unchanged until the field's text changes.
// `textChanged` is raised by user and code changes alike.
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);
    explicit MaskEdit(const QString& mask, QWidget* parent = nullptr);

    void setEditMask(const QString& mask);
    QString editMask() const { return m_mask; }

    // The full edit text (what the windows store); the loaded text while the
    // field still shows what it showed for it and the user has not typed.
    QString editText() const;
    // Loads a stored text; an empty text shows the blank text and gives it back.
    void setEditText(const QString& text);
    // The edit text of the empty field: literals and blanks only.
    QString blankText() const;
    // Whether every required position is filled.
    bool isComplete() const { return hasAcceptableInput(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_mask;
    QList<QChar> m_positions;
    // The text given to setEditText and the edit text shown for it, while they differ.
    std::optional<std::pair<QString, QString>> m_given;
};

} // namespace k4::ui
