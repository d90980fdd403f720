#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace k4::sys {

// An ini file as the Windows programs wrote it: WIN1252 text, CR LF line ends,
// "[Section]" headers and "Key=Value" lines. Sections and keys are found
// without regard to case; their order, and every line that is neither (comments,
// blank lines), are kept when the file is written back.
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString path);

    // A missing or unreadable file reads as empty; returns whether it was read.
    bool load();
    // Writes the whole file; false when it cannot be written.
    bool save() const;

    const QString& path() const { return m_path; }

    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    bool contains(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // The file's text as it would be written.
    QString text() const;
    void parse(const QString& text);

private:
    struct Line {
        QString raw;     // the line as read, for lines that are neither header nor key
        QString section; // for headers
        QString key;     // for key lines
        QString value;
        enum class Kind { Other, Header, Key } kind = Kind::Other;
    };

    int findSection(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    int sectionEnd(int header) const;

    QString m_path;
    std::vector<Line> m_lines;
};

} // namespace k4::sys
