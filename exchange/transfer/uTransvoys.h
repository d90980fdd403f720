#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>

namespace k4::exchange {

// The source with every occurrence of pattern replaced, scanning from left to
// right: the letters A-Z and a-z match without regard to case, every other
// character exactly; scanning goes on behind a match, so occurrences never
// overlap and inserted text is never scanned again. An empty pattern changes
// nothing.
QString ReplaceTextNoCase(const QString& source, const QString& pattern, const QString& replacement);

// The text of a character value inside a transfer file: "&", the double quote,
// "'", "<", ">", the acute accent (read back as "'"), line feed and carriage
// return become character references, "&" first so that no reference is
// escaped twice. The file stays one line.
QString EscapeXml(const QString& text);

// The ISO-8859-15 bytes of a text for a transfer file (the writer's and the
// import's split files): a character the code page lacks becomes its
// character reference, a C0 control character that XML does not allow a
// blank; *replacedControls (when given) counts those blanks.
QByteArray TransferFileBytes(QStringView text, int* replacedControls = nullptr);

// Appends TransferFileBytes of UTF-8 text to out, with EscapeXml applied first
// when escapeXml is set, without a string in between: the splitter writes
// every name and text of a record this way.
void AppendTransferFileBytes(std::string& out, QByteArrayView utf8, bool escapeXml);

} // namespace k4::exchange
