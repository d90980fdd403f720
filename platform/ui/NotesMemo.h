#pragma once

#include <QPlainTextEdit>

namespace k4::ui {

// A multi-line notes field with the single-level undo of a plain edit control:
// `undoLastChange` reverts the last edit step, and a second call restores it.
// An edit step is a run of typing, deleting or pasting; it ends when the caret is
// moved by hand or the field loses the focus. Text set by code clears the undo.
// `textChanged` is raised by user and code changes alike.
//
// The editor keeps line breaks as LF only. Until the user changes it, `text`
// gives back exactly the text that was set (CR LF, a lone CR), so showing and
// saving a stored text never rewrites it; an edited text keeps the CR LF line
// breaks of the text that was set.
class NotesMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit NotesMemo(QWidget* parent = nullptr);

    QString text() const;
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
    QString m_given;      // the text set by code
    QString m_givenShown; // how the editor shows it
};

} // namespace k4::ui
