/*
 * Keeps an ini file as a flat list of lines in file order, from which lookups, edits and the
 * written text are all derived. parse() sorts each row into header, key or other, and text() turns
 * the list back into rows. A section is no object of its own: it is the run of lines from its
 * header up to the next header. Lookups return indexes into that list, which hold only until a
 * line is inserted or removed. Edits stay in memory until save() is called.
 */
#include "IniFile.h"

#include "platform/text/Codec.h"

#include <QFile>
#include <QSaveFile>

namespace k4::sys {

IniFile::IniFile(QString path)
    : m_path(std::move(path)) {
}

bool IniFile::load() {
    // Cleared before the file is opened, so a failed load leaves no lines from an earlier one.
    m_lines.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    parse(text::decode(text::Charset::Win1252, file.readAll()));
    return true;
}

bool IniFile::save() const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The buffered bytes reach the disk here: a write that fails (disk full)
    // drops the temporary file and leaves the old file whole, instead of a
    // cut-off file reported as written.
    const QByteArray bytes = text::encode(text::Charset::Win1252, text());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // commit() puts the temporary file in place of the old one. The returns above skip it, and the
    // destructor of QSaveFile then discards what was written.
    return file.commit();
}

void IniFile::parse(const QString& content) {
    m_lines.clear();
    QString normalised = content;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList rows = normalised.split(QLatin1Char('\n'));
    // Text that ends in a line break splits into one empty row too many: "a\n" gives "a" and "".
    // Only that one is dropped, so real blank lines at the end stay, and empty content gives no
    // lines at all.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (const QString& row : rows) {
        Line line;
        line.raw = row;
        const QString trimmed = row.trimmed();
        // Headers are tested before keys, so "[a=b]" is a section named "a=b" and not a key.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            line.kind = Line::Kind::Header;
            line.section = trimmed.mid(1, trimmed.size() - 2).trimmed();
        } else if (const qsizetype eq = row.indexOf(QLatin1Char('='));
                   eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            // The first "=" divides the row: "Path = a=b" gives the key "Path" and the value "
            // a=b". The value keeps its blanks, so callers that don't want them must trim. A row
            // that starts with "=" stays an other line.
            line.kind = Line::Kind::Key;
            line.key = row.left(eq).trimmed();
            line.value = row.mid(eq + 1);
        }
        m_lines.push_back(std::move(line));
    }
}

// Headers and keys are rebuilt from their parts, not from raw, so edits show up and blanks around
// a key name are lost. Each line gets CR LF, the last one too, even if the file read had none
// there.
QString IniFile::text() const {
    QString out;
    for (const Line& line : m_lines) {
        switch (line.kind) {
        case Line::Kind::Header:
            out += QLatin1Char('[') + line.section + QLatin1Char(']');
            break;
        case Line::Kind::Key:
            out += line.key + QLatin1Char('=') + line.value;
            break;
        case Line::Kind::Other:
            out += line.raw;
            break;
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

// The first match wins: if a section name occurs twice, lookups and edits reach only the first,
// while sections() lists both.
int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        if (m_lines[i].kind == Line::Kind::Header &&
            m_lines[i].section.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns the index one past the section's last line. For the last section that is the size of the
// list, which is still a valid place to insert.
int IniFile::sectionEnd(int header) const {
    int i = header + 1;
    while (i < static_cast<int>(m_lines.size()) && m_lines[i].kind != Line::Kind::Header)
        ++i;
    return i;
}

int IniFile::findKey(const QString& section, const QString& key) const {
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Key && m_lines[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const {
    const int i = findKey(section, key);
    return i < 0 ? fallback : m_lines[i].value;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // An existing key keeps its place and its spelling; only the value changes.
    if (const int i = findKey(section, key); i >= 0) {
        m_lines[i].value = value;
        return;
    }
    Line line;
    line.kind = Line::Kind::Key;
    line.key = key;
    line.value = value;
    // findKey() gives -1 both for a missing section and for a missing key, so the section is
    // looked up again to tell the two apart.
    int header = findSection(section);
    if (header < 0) {
        Line head;
        head.kind = Line::Kind::Header;
        head.section = section;
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(line));
        return;
    }
    // After the section's last key, before any trailing blank lines.
    int at = sectionEnd(header);
    // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4, the
    // search starts at 4 and stops at 3, so the blank line still separates the sections. A comment
    // line ends the search, and the new key goes below it. The lower bound keeps the key under its
    // own header when the section holds only blank lines.
    while (at > header + 1 && m_lines[at - 1].kind == Line::Kind::Other &&
           m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    m_lines.insert(m_lines.begin() + at, std::move(line));
}

void IniFile::removeKey(const QString& section, const QString& key) {
    // Removes the first match only; if the key stands twice in the section, the second line is the
    // one found from then on.
    if (const int i = findKey(section, key); i >= 0)
        m_lines.erase(m_lines.begin() + i);
}

QStringList IniFile::sections() const {
    QStringList result;
    for (const Line& line : m_lines) {
        if (line.kind == Line::Kind::Header)
            result << line.section;
    }
    return result;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList result;
    const int header = findSection(section);
    if (header < 0)
        return result;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Key)
            result << m_lines[i].key;
    }
    return result;
}

} // namespace k4::sys
