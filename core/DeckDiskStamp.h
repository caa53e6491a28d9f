#pragma once

// Two copies of the program (two users, two computers) may have one deck on a shared folder open
// at once. Nothing stops that, but neither copy may write its deck, or its progress lines, over
// what the other saved: a structural edit renumbers pairs and side files, and an older deck or
// progress block written after it puts pictures, sounds and progress on the wrong pairs. So every
// write of the deck and its companion first checks that the deck on disk is still the one this
// copy loaded or last wrote itself (its size and a hash of its bytes), and writes nothing when
// another copy changed it.

#include <QByteArray>
#include <QString>
#include <functional>

namespace qm {

/// The deck file as this copy last read or wrote it: where, how large, and a hash of its bytes
/// (DeckBytesStamp). No modification time: a coarse one (FAT keeps two seconds) cannot prove a
/// deck unchanged, and the bytes decide anyway. Empty (no path) when no source deck is open.
struct DeckDiskStamp {
    QString path;
    qint64 size = -1;
    QString hash;
    /// The kind it was read or written as (rich text, else plain): it is read back with that
    /// kind's size limit, also while the copy is being saved as the other kind.
    bool rich = false;
    bool known() const { return !path.isEmpty(); }
};
inline DeckDiskStamp LoadedDeckDisk;
/// Set once a write was refused because another copy changed the deck: nothing of this copy's
/// can be saved any more, so a close goes on without it (the user was told) instead of keeping the
/// deck open for a save that can never succeed.
inline bool DeckChangedElsewhere = false;

/// Notes the deck at path as holding bytes of the kind rich says: after its load, and after each
/// write of our own.
void NoteDeckOnDisk(const QString& path, const QByteArray& bytes, bool rich);
/// The same for a deck of the kind RichTextSource says.
void NoteDeckOnDisk(const QString& path, const QByteArray& bytes);
/// Forgets the deck (it was closed).
void ForgetDeckOnDisk();

enum class DeckOnDisk {
    AsNoted,    // still what this copy read or wrote (or nothing noted: nothing to compare)
    Changed,    // another copy wrote it since
    Missing,    // it is no longer there: another copy removed it, or saved it in the other format
    Unreadable, // it could not be read to compare: error says why
};
/// Compares the deck on disk with the noted stamp. A deck that is no longer there is Missing:
/// writing it again would bring back an old deck beside the one that replaced it (a .qzu the other
/// copy saved it as), so every write treats it as changed by another copy.
DeckOnDisk CompareDeckOnDisk(QString* error = nullptr);

/// The caption of the message the write gate shows when another copy changed the deck.
inline const QString DeckChangedCaption = QStringLiteral("Deck Changed by Another Copy");

} // namespace qm
