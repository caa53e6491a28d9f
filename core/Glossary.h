#pragma once

// The glossary texts: nine sets of ten question and ten answer texts kept in the program settings
// file ("G<n>QString<s>", "G<n>AString<s>"), one set loaded at a time into GlossaryQ/GlossaryA.

#include <QString>
#include <array>

namespace qm {

inline constexpr int GlossarySetCount = 9;
inline constexpr int GlossaryButtonCount = 10;
/// The longest text a glossary button keeps (the settings file holds no more).
inline constexpr int GlossaryTextMax = 256;

/// "G" + n + "QString" + set for a question text, "AString" for an answer text.
QString GlossaryKey(bool question, int n, int set);
/// Loads the 20 texts of a set (1..9) into GlossaryQ and GlossaryA. A missing or empty key is
/// written back empty, so the file lists every key of every set that was ever loaded.
void LoadGlossarySet(int set);
/// text cut to GlossaryTextMax characters between two characters, never inside a surrogate pair.
QString GlossaryTextCut(const QString& text);
/// Writes the ten texts (entries 1..10) of one side of a set.
void WriteGlossaryTexts(bool question, int set, const std::array<QString, 11>& texts);

/// Button face modes (UseFirstCharacter): 1 the first character, 2 the first two, else the number.
enum TGlossaryCaption { gcNumbers = 0, gcFirstCharacter = 1, gcFirstTwoChars = 2 };
/// The caption of button n for a text: its first one or two characters (a character outside the
/// basic plane counts as one), or the number n.
QString GlossaryCaption(const QString& text, int n, int mode);

} // namespace qm
