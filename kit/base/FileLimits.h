#pragma once

#include <QtGlobal>

namespace qm::kit {

/// The most a file of one kind may hold for the program to read it, and what that kind is called
/// in the message that refuses a larger one. Every file the program is given (a deck, what lies
/// beside it, what it names) is read through Paths::read with one of these: a size on disk is never
/// trusted (a sparse file claims a terabyte, a file of the system claims nothing and never ends),
/// and a file larger than any of its kind is refused before it costs the memory it claims.
struct FileLimit {
    qint64 bytes;
    const char* kind; // "a deck", "a picture": what is too large, in the refusal
};

namespace FileLimits {

inline constexpr qint64 MiB = 1024 * 1024;

/// A plain-text deck: 5000 pairs whose question and answer stay below 8200 characters, three bytes
/// a character at most in UTF-8, come to 123 MB; what lies past the 5000th pair is never loaded.
inline constexpr FileLimit PlainDeck{128 * MiB, "a deck"};
/// A rich-text deck is not cut at 5000 pairs and carries its pictures inside: as much as an RTF
/// document.
inline constexpr FileLimit RichDeck{512 * MiB, "a deck"};
/// An RTF document (introduction, hint or comment file): four of the largest pictures the RTF
/// reader takes (64 MB each, written as two hex digits a byte) with their text.
inline constexpr FileLimit RtfDocument{512 * MiB, "an RTF document"};
/// A picture file: a JPEG of the largest size read (JpegPixels) at its best quality fits, and any
/// other kind of the largest size decoded (PicturePixels) uncompressed at four bytes a pixel.
inline constexpr FileLimit Picture{256 * MiB, "a picture"};
/// A sound or video (a side .WAV file, a film an archive carries): the media player streams it and
/// never holds it whole, but a copy or an unpack still stops somewhere. An hour of CD sound is
/// 635 MB, and a WAV file cannot pass 4 GB by its own format.
inline constexpr FileLimit Media{2048 * MiB, "a sound or video"};
/// The most pixels a picture is decoded to. No screen or printed page shows more: a 5K screen has
/// 14.7 million, an A4 page printed at 400 dpi 15.5 million. Decoding happens on the main thread,
/// where this size still takes well under a second (64 million took seconds and 256 MB a picture).
/// A picture of a kind whose decoder makes the whole picture first (PNG, GIF, BMP, ICO, PCX) and is
/// larger than this is refused.
inline constexpr qint64 PicturePixels = 4096LL * 4096;
/// A JPEG is decoded straight at a fraction of its size (libjpeg scales as it decodes), so one up
/// to four times PicturePixels (the largest phone and camera photos) is shown, decoded scaled down.
inline constexpr qint64 JpegPixels = 4 * PicturePixels;
/// What a progressive JPEG's decoder may hold beyond twice the file's size: its coefficients,
/// 3 bytes a pixel for a photo (three components, colour at half resolution), are kept for the
/// whole picture whatever size it is shown at. 96 MB: a 32-million-pixel progressive photo
/// decodes, an 8000 x 8000 one of 250 KB (192 MB) does not.
inline constexpr qint64 ProgressiveJpegBytes = 96'000'000;
/// A settings file (companion, statistics, program settings, an archive's options): its keys and
/// one progress line of about 70 bytes a pair; this holds nearly a million pairs.
inline constexpr FileLimit Settings{64 * MiB, "a settings file"};
/// The custom dictionary: one word a line; a million words of 16 letters.
inline constexpr FileLimit WordList{16 * MiB, "a word list"};
/// A skin: a style sheet and the names of its images.
inline constexpr FileLimit Skin{4 * MiB, "a skin"};
/// A picture a skin's style sheet names (an arrow, a gradient, a window's background).
inline constexpr FileLimit SkinImage{4 * MiB, "a skin's picture"};
/// A Subject Outline: one line of a few hundred characters for each deck of a course.
inline constexpr FileLimit SubjectOutline{16 * MiB, "a Subject Outline"};
/// A test's result archive, added to at every test: a rich-text answer table per test.
inline constexpr FileLimit ResultArchive{512 * MiB, "a result archive"};
/// A file the program ships (decks, pictures, skins), copied at first start.
inline constexpr FileLimit ShippedFile{512 * MiB, "a shipped file"};
/// The record of the shipped files copied at first start: one line a file.
inline constexpr FileLimit ShippedRecord{4 * MiB, "a record of shipped files"};

} // namespace FileLimits

} // namespace qm::kit
