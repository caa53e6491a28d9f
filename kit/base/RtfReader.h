#pragma once

// Reads the RTF that word processors write (side files, deck introductions, pasted rich text)
// into a RichDocument: fonts, colours, character and paragraph formatting, HYPERLINK fields as
// links, PNG and JPEG pictures, and tables (nested tables are flattened into their outer cell).
// Anything it does not know is skipped. Damaged input of any kind gives a document or an error,
// never a crash: groups are handled without recursion, and depth, \uc, numbers and pictures are
// bounded.

#include "kit/base/RichDocument.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm::kit {

/// True when the bytes begin (after white space) with "{\rtf".
bool LooksLikeRtf(const QByteArray& bytes);

/// nullopt, with the reason in error, when the bytes are not RTF at all; otherwise the document,
/// repaired where the RTF was damaged (missing closing braces, truncated data).
std::optional<RichDocument> ReadRtf(const QByteArray& rtf, QString* error = nullptr);

/// ReadRtf on a file's bytes; a file that cannot be read is an error naming the file.
/// unreadable (when given) says the file itself could not be read (missing, a pipe, a device, a
/// folder, too large) or holds a document refused for what it holds (more than its size allows,
/// more than memory allows), as against bytes that are not a document.
std::optional<RichDocument> ReadRtfFile(const QString& path, QString* error = nullptr, bool* unreadable = nullptr);

/// ReadRtfFile for a file a user may have written in a text editor: bytes that are not RTF are
/// read as plain text (UTF-8, with or without a byte order mark, else Windows-1252), one paragraph
/// a line.
std::optional<RichDocument> ReadRtfOrTextFile(const QString& path, QString* error = nullptr,
                                              bool* unreadable = nullptr);

} // namespace qm::kit
