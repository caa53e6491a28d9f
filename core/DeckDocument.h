#pragma once

// The rich documents the deck store works in. TFMain shows them in its hidden rich-text
// controls: DeckDocument is RichViewEdit1's document (the deck table is its first table), and
// WorkDocument is RichViewEdit2's (the side table, the multiple-choice pool, a test's answers).
// The store owns them so that loading and saving need no window.

#include "kit/base/RichDocument.h"
#include "kit/base/TextCodec.h"

namespace qm {

inline kit::RichDocument DeckDocument;
inline kit::RichDocument WorkDocument;

/// The deck table: row r-1 holds pair r, 28 cells a row. Points into DeckDocument.
inline kit::RichTable* DeckTable = nullptr;
/// One row of 24 work cells in WorkDocument (see CurrentSide and AnswerWork).
inline kit::RichTable* SideTable = nullptr;
/// A test's answers: row j holds answer j (9 cells). Points into WorkDocument.
inline kit::RichTable* TestAnswerTable = nullptr;

/// How the open plain-text source was encoded, so that it is written back the same way.
inline kit::TextEncoding DeckSourceEncoding = kit::TextEncoding::Utf8;
/// Escape version of the open plain-text source: 1 the classic one, 2 ours (see PlainSource.h).
inline int DeckSourceEscapes = 1;

/// The open plain-text source has more pairs than were loaded: rewriting it would drop them.
inline bool DeckSourceCut = false;

/// Which version of the deck file is on disk: the stamp a plain-text source carries in its
/// header, or a checksum of a rich-text source's bytes; empty for a file without one. The file
/// with the progress lines records the stamp of the deck it was saved with, so that an open finds
/// a pair of files of which only one was written.
inline QString DeckFileStamp;

/// Clears both documents and the table pointers (closing a deck).
void ClearDeckDocuments();

} // namespace qm
