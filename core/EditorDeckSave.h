#pragma once

// The pair editor's "&Save": the deck's options and progress go to its companion file in one
// write, and a changed source is written; a deck opened as plain text may be converted to the
// rich-text format on the way.

#include <QString>
#include <functional>

namespace qm {

/// What the format question answered: keep the plain format, convert, or cancel.
enum class PlainSaveChoice { KeepPlain = 1, ConvertToRich = 2, Cancel = 3 };

/// The rich-text name of a plain-text deck: only the file's own extension changes (".qzs" to
/// ".qzu", each letter keeping its case), never ".qzs" elsewhere in the path. A path without a
/// ".qzs" extension is returned unchanged.
QString RichPathForPlain(const QString& plainPath);

/// Saves the open deck. askFormat is asked only for a changed plain-text deck. A conversion
/// writes the rich-text file (after asking before it replaces an existing one), and only once
/// that succeeded removes the plain-text file and sets DeckPath, RichTextSource and the recent
/// files. Nothing is written when the question is cancelled ("Edits have not yet been saved.").
/// False when nothing or not everything was saved (the reason shown); DeckModified then stays.
bool SaveDeckFromEditor(const std::function<PlainSaveChoice()>& askFormat);

} // namespace qm
