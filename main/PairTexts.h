#pragma once

// One side, or both sides, of a pair composed as a single rich document for the clipboard and
// for printing: the question with its numbered choices, the answer with the correct choice and
// the accepted fill-in answers. The composers read the deck table directly (a parse of their
// own), so copying while a question is up leaves its choices and the parser's flags alone.

#include "kit/base/RichDocument.h"

#include <QString>

class QMimeData;

namespace qm {

/// Each clears target and composes pair pairNo (1-based) into it; false when the pair is not in
/// the deck (target stays empty).
bool FormatQuestionText(kit::RichDocument& target, int pairNo);
bool FormatAnswerText(kit::RichDocument& target, int pairNo);
bool FormatBothText(kit::RichDocument& target, int pairNo);

/// The separator between question and answer in FormatBothText.
QString BothTextSeparator();

/// The document as the clipboard takes it: plain text, HTML and RTF.
QMimeData* PairTextMimeData(const kit::RichDocument& document);

} // namespace qm
