/*
 * Keeps one undo step as a pair of text and caret, in place of the editor's own undo history. The
 * first change of a step saves the state before it, and later changes only update the latest
 * state, until a caret key, a mouse press or the loss of focus ends the step. Changes made by
 * setText and undoLastChange run under m_settingByCode, so they are not recorded as edits.
 */
#include "NotesMemo.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace k4::ui {

namespace {

bool movesCaret(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

NotesMemo::NotesMemo(QWidget* parent)
    : QPlainTextEdit(parent) {
    setUndoRedoEnabled(false);
    connect(this, &QPlainTextEdit::textChanged, this, &NotesMemo::contentsChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // A caret move that belongs to an edit can arrive before the edit is recorded. The text
        // then differs from m_lastText, and the old caret must be kept for the undo.
        if (!m_settingByCode && toPlainText() == m_lastText)
            m_lastCaret = textCursor().position();
    });
}

QString NotesMemo::text() const {
    const QString shown = toPlainText();
    if (shown == m_givenShown)
        return m_given;
    // The editor holds LF only; one CR LF in the given text makes every break of an edited text CR
    // LF.
    if (m_given.contains(QLatin1String("\r\n")))
        return QString(shown).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return shown;
}

void NotesMemo::setText(const QString& text) {
    {
        const QScopedValueRollback<bool> settingByCode(m_settingByCode, true);
        setPlainText(text);
    }
    m_given = text;
    m_givenShown = toPlainText();
    m_lastText = m_givenShown;
    m_lastCaret = 0;
    m_hasUndo = false;
    endStep();
}

void NotesMemo::contentsChanged() {
    if (m_settingByCode)
        return;
    if (!m_stepOpen) {
        m_textBefore = m_lastText;
        m_caretBefore = m_lastCaret;
        m_stepOpen = true;
        m_hasUndo = true;
    }
    m_lastText = toPlainText();
    m_lastCaret = textCursor().position();
}

void NotesMemo::undoLastChange() {
    if (!m_hasUndo)
        return;
    const QString current = toPlainText();
    const int caret = textCursor().position();
    {
        const QScopedValueRollback<bool> settingByCode(m_settingByCode, true);
        setPlainText(m_textBefore);
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min(m_caretBefore, static_cast<int>(m_textBefore.size())));
        setTextCursor(cursor);
    }
    m_lastText = m_textBefore;
    m_lastCaret = m_caretBefore;
    // The undone state takes the place of the saved one: after "abc" became "abcd", the first undo
    // shows "abc" and keeps "abcd" for the second.
    m_textBefore = current;
    m_caretBefore = caret;
    endStep();
}

void NotesMemo::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        undoLastChange();
        return;
    }
    // Ended before the key is handled, so typing after the move starts a new step.
    if (movesCaret(event->key()))
        endStep();
    QPlainTextEdit::keyPressEvent(event);
}

void NotesMemo::mousePressEvent(QMouseEvent* event) {
    endStep();
    QPlainTextEdit::mousePressEvent(event);
}

void NotesMemo::focusOutEvent(QFocusEvent* event) {
    endStep();
    QPlainTextEdit::focusOutEvent(event);
}

} // namespace k4::ui
