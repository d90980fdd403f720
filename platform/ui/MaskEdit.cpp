/*
 * Translates the system's edit masks into QLineEdit input masks and keeps, for each shown
 * character, the rule it came from. keyPressEvent() uses these rules to refuse characters that do
 * not fit, and editText() gives back a filled text unchanged until the user edits it.
 */
#include "MaskEdit.h"

#include <QKeyEvent>

namespace k4::ui {

namespace {

// The system's mask characters and their QLineEdit equivalents.
QString qtMaskCharacter(QChar c) {
    switch (c.unicode()) {
    // The two digit rules swap: "0" is a required digit here and "9" an optional one, while Qt
    // means the reverse.
    case '0':
        return QStringLiteral("9");
    case '9':
        return QStringLiteral("0");
    case '#':
        return QStringLiteral("#");
    case 'L':
        return QStringLiteral("A");
    case 'l':
        return QStringLiteral("a");
    case 'A':
        return QStringLiteral("N");
    case 'a':
        return QStringLiteral("n");
    case 'C':
        return QStringLiteral("X");
    case 'c':
        return QStringLiteral("x");
    default:
        return {};
    }
}

// Characters that QLineEdit reads as mask rules and so must be escaped as literals.
bool isQtMetaCharacter(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};").contains(c);
}

QString literal(QChar c) {
    return isQtMetaCharacter(c) ? QStringLiteral("\\") + c : QString(c);
}

bool takes(QChar rule, QChar c) {
    switch (rule.unicode()) {
    case '0':
    case '9':
        return c.isDigit();
    case '#':
        return c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'L':
    case 'l':
        return c.isLetter();
    case 'A':
    case 'a':
        return c.isLetterOrNumber();
    default:
        return c.isPrint();
    }
}

// `positions` gets one entry per shown character, null for a literal, and case marks get none, so
// its indexes match cursor positions. "00/00" gives the Qt mask "99.99" and a null entry at index
// 2.
void translateRules(const QString& rules, EditMask& mask) {
    auto addLiteral = [&mask](QChar shown) {
        mask.qtMask += literal(shown);
        mask.positions.append(QChar());
    };
    for (int i = 0; i < rules.size(); ++i) {
        const QChar c = rules.at(i);
        if (c == QLatin1Char('\\') && i + 1 < rules.size()) {
            // "<>" has to be looked for before a single "<", which would otherwise take its first
            // half; Qt's "!" ends case conversion.
            addLiteral(rules.at(++i));
        } else if (c == QLatin1Char('<') && i + 1 < rules.size() && rules.at(i + 1) == QLatin1Char('>')) {
            mask.qtMask += QStringLiteral("!");
            ++i;
        } else if (c == QLatin1Char('!')) {
            continue;
        } else if (c == QLatin1Char('_')) {
            addLiteral(QLatin1Char(' '));
        } else if (c == QLatin1Char('/')) {
            addLiteral(QLatin1Char('.'));
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            mask.qtMask += c;
        } else if (const QString rule = qtMaskCharacter(c); !rule.isEmpty()) {
            mask.qtMask += rule;
            mask.positions.append(c);
        } else {
            addLiteral(c);
        }
    }
}

} // namespace

// "9999999;1;_" gives the Qt mask "0000000;_"; the middle part is not used. An escaped character
// is copied with its backslash, so translateRules() still sees it as a literal.
EditMask translateEditMask(const QString& mask) {
    // The rules end at the last two unescaped semicolons, when present.
    QStringList parts;
    QString current;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('\\') && i + 1 < mask.size()) {
            current += mask.mid(i, 2);
            ++i;
        } else if (mask.at(i) == QLatin1Char(';')) {
            parts.append(current);
            current.clear();
        } else {
            current += mask.at(i);
        }
    }
    parts.append(current);

    EditMask result;
    if (parts.size() > 2 && !parts.at(2).isEmpty())
        result.blank = parts.at(2).at(0);
    if (!parts.at(0).isEmpty()) {
        translateRules(parts.at(0), result);
        result.qtMask += QLatin1Char(';') + QString(result.blank);
    }
    return result;
}

MaskEdit::MaskEdit(QWidget* parent)
    : QLineEdit(parent) {
    // Qt sends textEdited for the user's changes but not for setText(), so filling the field does
    // not drop the given text.
    connect(this, &QLineEdit::textEdited, this, [this] { m_given.reset(); });
}

MaskEdit::MaskEdit(const QString& mask, QWidget* parent)
    : MaskEdit(parent) {
    setEditMask(mask);
}

QString MaskEdit::editText() const {
    if (m_given && m_given->second == displayText())
        return m_given->first;
    return displayText();
}

// Remembers the text when the mask shows it differently. "123" in the mask "9999999;1;_" shows as
// "123____", yet editText() returns "123" as long as the display stays so.
void MaskEdit::setEditText(const QString& text) {
    m_given.reset();
    setText(text);
    if (!text.isEmpty() && displayText() != text)
        m_given = std::make_pair(text, displayText());
}

void MaskEdit::setEditMask(const QString& mask) {
    m_given.reset();
    m_mask = mask;
    const EditMask translated = translateEditMask(mask);
    m_positions = translated.positions;
    setInputMask(translated.qtMask);
}

// Left to itself, QLineEdit would look further along the mask for a place that takes an unfitting
// character. With "00/00" and the cursor at 2, "3" skips the literal and is checked against the
// rule at 3, "x" is swallowed there, and "." stops at the literal and goes through.
void MaskEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool plainCharacter = typed.size() == 1 && typed.at(0).isPrint() &&
                                !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plainCharacter && !m_positions.isEmpty()) {
        const QChar c = typed.at(0);
        // Typing replaces a selection, so its start is where the character will land.
        int position = hasSelectedText() ? selectionStart() : cursorPosition();
        while (position < m_positions.size() && m_positions.at(position).isNull()) {
            if (displayText().at(position) == c)
                break; // the user types the literal itself
            ++position;
        }
        if (position < m_positions.size() && !m_positions.at(position).isNull() &&
            !takes(m_positions.at(position), c)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

QString MaskEdit::blankText() const {
    // A second field with the same mask supplies the empty display, so this one's text and cursor
    // stay untouched.
    MaskEdit probe(m_mask);
    probe.setText(QString());
    return probe.displayText();
}

} // namespace k4::ui
