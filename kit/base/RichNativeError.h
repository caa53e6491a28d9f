#pragma once

// Why bytes are refused as a document of the native format: the kind of refusal and where, so
// that a message can tell the user whether a file is a document of ours at all and where one broke.

#include "kit/base/RichDocument.h"

#include <optional>

namespace qm::kit {

/// Why bytes are not a document of ours, and where.
struct RichNativeError {
    enum class Kind {
        None,
        Foreign,    // not our format at all: another kind of file, or damaged from its first bytes
        Newer,      // our format, written by a newer version
        Truncated,  // our format, ending before the document does (cut short)
        Damaged,    // our format, with bytes that make no sense at offset
        TooLarge,   // more than the computer can hold
        TooMany,    // more paragraphs, items and cells than a document of its size may make
        Ended,      // the program is ending: the read stopped where it was
    };
    Kind kind = Kind::None;
    qsizetype offset = -1;  // the byte where reading stopped
    qsizetype size = 0;     // the number of bytes read
    QString detail;         // what was wrong there, for the curious
    /// detail and offset as one line ("bad JSON: expected '{' (at byte 0)").
    QString text() const;
};

/// RichDocument::fromNative, telling what kind of refusal it was and where.
std::optional<RichDocument> ReadRichNative(const QByteArray& bytes, RichNativeError* error);

} // namespace qm::kit
