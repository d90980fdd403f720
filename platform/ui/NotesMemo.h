#pragma once

#include <QPlainTextEdit>

namespace k4::ui {

// A multi-line notes field with the single-level undo of a plain edit control:
// `undoLastChange` reverts the last edit step, and a second call restores it.
// An edit step is a run of typing, deleting or pasting; it ends when the caret is
// moved by hand or the field loses the focus. Text set by code clears the undo.
// `textChanged` is raised by user and code changes alike.
class NotesMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NotesMemo(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    bool canUndoLastChange() const { return m_hasUndo; }
    void undoLastChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void contentsChanged();
    void endStep() { m_stepOpen = false; }

    QString m_textBefore; // the text before the current edit step
    int m_caretBefore = 0;
    QString m_lastText; // the text after the latest change
    int m_lastCaret = 0;
    bool m_stepOpen = false;
    bool m_hasUndo = false;
    bool m_settingByCode = false;
};

} // namespace k4::ui
