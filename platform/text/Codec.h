#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace k4::text {

// The single-byte code pages that cross our boundaries: the database connections
// (WIN1252, and WIN1251 for legacy files) and the transfer files (ISO-8859-15).
enum class Charset { Win1252, Win1251, Iso8859_15 };

QString decode(Charset charset, QByteArrayView bytes);
// Characters the code page cannot hold become '?'. Where a changed text must
// not be stored, check it first with firstUnrepresentable.
QByteArray encode(Charset charset, QStringView text);

// The first character of a text that a code page cannot hold.
struct UnrepresentableCharacter {
    qsizetype position = 0; // index of its first UTF-16 unit in the text
    QString character;      // the whole character: two units outside the basic plane
};
// None when every character of the text survives encode unchanged.
std::optional<UnrepresentableCharacter> firstUnrepresentable(QStringView text, Charset charset);

// The German message a window shows when a field's text holds such a character:
// Das Zeichen 'ı' im Feld "Name" kann nicht gespeichert werden.
// A character that cannot be seen is named by its code (U+200B).
QString unstorableCharacterMessage(const QString& field, const UnrepresentableCharacter& found);
// The character as the messages name it: in quotes, or by its code when it cannot be seen.
QString characterForMessage(const QString& character);
// Accepts the Firebird names ("WIN1252", "WIN1251", "ISO8859_15").
std::optional<Charset> charsetByName(QStringView name);

} // namespace k4::text
