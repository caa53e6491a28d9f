#pragma once

// Writes a RichDocument as RTF (for the clipboard and for side files): a font and a colour
// table, character and paragraph formatting, links as HYPERLINK fields, PNG and JPEG pictures,
// and tables. Text outside ASCII is written as \uN with a "?" for readers without Unicode.
// What it writes reads back through ReadRtf to an equal document.

#include "kit/base/RichDocument.h"

#include <QByteArray>

namespace qm::kit {

QByteArray WriteRtf(const RichDocument& document);

} // namespace qm::kit
