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
// Characters the code page cannot hold become '?'.
QByteArray encode(Charset charset, QStringView text);
// Accepts the Firebird names ("WIN1252", "WIN1251", "ISO8859_15").
std::optional<Charset> charsetByName(QStringView name);

} // namespace k4::text
