#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm::kit {

/// What a file named as a sound or film holds, judged by its first bytes before the media
/// framework gets it: the framework decides by content, whatever the name says, and a playlist
/// or streaming manifest would have it fetch from the web or open any file the list names.
class MediaContent {
public:
    /// How much of a file is looked at.
    static constexpr qsizetype HeadBytes = 4096;
    /// The first size bytes of a regular file, opened without waiting (a file swapped for a pipe
    /// since it was checked does not hold the window); nullopt when it cannot be read or is no
    /// regular file.
    static std::optional<QByteArray> head(const QString& path, qsizetype size = HeadBytes);
    /// Empty when the first bytes are those of a sound or film type the program plays (WAVE,
    /// MIDI, AIFF, AU, MPEG audio, AVI, MPEG, QuickTime, ASF); otherwise what the file is, as far
    /// as they tell (a playlist, a manifest, a session description, a picture, text, a type the
    /// program does not play), for a message.
    static QString notMedia(const QByteArray& head);
    /// notMedia() of the file at path, or why it could not be read; empty when it may be played.
    static QString refusal(const QString& path);
};

} // namespace qm::kit
