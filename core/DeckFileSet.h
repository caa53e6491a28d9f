#pragma once

// A deck's whole file set on disk: source, companion, introduction, numbered side files and
// per-student statistics. New, Save As, backup and delete work on it here, each step checked:
// copies go through a temporary file renamed into place, and a failure names the file.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/DeckSetCopy.h"

namespace qm {

/// The deck path without its dot and three-letter extension.
QString DeckBaseOf(const QString& deckPath);
/// The introduction file: the last three characters replaced by "int".
QString IntroPathFor(const QString& deckPath);

/// Copies source over target: written to a temporary file beside target and renamed into place.
/// A source larger than a file of its kind may be read (FileLimitFor) is refused, and the copy
/// stops, leaving no partial target, once the program is ending.
bool CopyFileReplacing(const QString& source, const QString& target, QString* error);
/// Copies source over target when source exists, else removes target when it exists.
bool MirrorFile(const QString& source, const QString& target, QString* error);

/// Whether any file of a deck with this base name exists in its folder, without regard to case:
/// a source of either format, a companion, an introduction or a numbered side file.
bool DeckNameTaken(const QString& deckPath);

/// The other decks in the folder of deckPath (a source of either format, any letter case) whose
/// side files carry the same names as this deck's: a.qzs and A.qzs, kıt.qzs and KIT.qzu, Straße
/// and STRASSE, a.qzs and a.qzu. Their pictures, sounds and text files are one set of files, so
/// nothing that renumbers, copies or deletes them may run while such a twin is there.
QStringList DeckTwins(const QString& deckPath);
/// The message for a deck with twins: what collides, that `refused` was not done (empty at an
/// open) and how to resolve it.
QString DeckTwinText(const QString& deckPath, const QStringList& twins, const QString& refused);
/// The caption of that message.
QString DeckTwinCaption();
/// The companion file that deckPath and one of its twins both read (a.qzs and a.qzu both keep
/// their options and progress in a.qzd), or an empty string when each twin has its own.
QString CompanionSharedWith(const QString& deckPath, const QStringList& twins);
/// The message at the open of a deck with twins; when sharedCompanion is not empty, it also says
/// that the deck's progress and options will not be saved, and why.
QString DeckTwinOpenText(const QString& deckPath, const QStringList& twins, const QString& sharedCompanion);

/// The IDs of per-student statistics files base + 4 characters + ".qzd" (without regard to case),
/// sorted.
QStringList StudentStatsIDs(const QString& deckPath);

/// Copies the deck `from` with its companion, introduction and the side files of pairs
/// 1..pairCount (with students, the per-student statistics files too) to the set of `to`, whole or
/// not at all (CopyDeckSet): the deck under its new name comes last.
SetCopyEnd CopyDeckSetAs(const QString& from, const QString& to, const QString& companion, int pairCount,
                        bool students, const SetCopyProgress& progress, QString* error);

/// The backup set's base: the deck's upper-cased base + "BAK". Where the backup's names would not
/// fit the folder, the upper-cased file name is cut and followed by "~" and a hash of it first.
QString BackupBaseFor(const QString& deckPath);
/// The backup of a deck: BackupBaseFor with the deck's extension.
QString BackupPathFor(const QString& deckPath, bool rich);
/// A name the backup of the deck with pairCount pairs would need that is too long for its folder
/// (the side files of the last pair, a student's statistics file), or empty when all fit.
QString BackupNameTooLong(const QString& deckPath, int pairCount);
/// The file that marks a backup set as made by the program; a set without it is a user's deck.
QString BackupMarkerPath(const QString& deckPath);
/// Removes the mark that says this deck is a backup the program made, when there is one: a deck
/// of this name made later is the user's own.
bool ForgetBackupMark(const QString& deckPath, QString* error);
/// Whether a deck file set named like this backup exists that the program did not make.
bool BackupNameTakenByUser(const QString& deckPath);
/// Copies the deck's set to its backup set and marks it, whole or not at all (CopyDeckSet): an
/// earlier backup stays as it was until the new one is complete. pairCount: pairs whose side files
/// count.
SetCopyEnd BackupDeckFiles(const QString& deckPath, bool rich, int pairCount, QString* error,
                           const SetCopyProgress& progress = {});

/// Deletes the deck's own files (DeleteStudyFiles' rule) and checks that none is left; then, when
/// the program made it, the backup set. Per-student statistics files stay.
bool DeleteDeckFileSet(const QString& deckPath, bool rich, QString* error);

/// Removes what atomic writes cut short (a kill, a power cut) left beside the deck: temporary
/// files of the deck, its companion and statistics files, introduction, journal, numbered side
/// files, per-student files and backup set, in one listing of the deck's folder (and one of the
/// statistics file's folder when that is another). Nothing else is touched. Returns how many went.
int RemoveWriteLeftovers(const QString& deckPath, const QString& companionPath, const QString& statsPath);

/// A companion file as an open found it, so that an open that fails leaves it so: a file the open
/// made goes again, one it rewrote gets its bytes and modification time back.
class CompanionSnapshot {
public:
    explicit CompanionSnapshot(const QString& path);
    /// Puts the file back as it was found; a file that was not changed is not written.
    void restore() const;
    bool existed() const { return m_existed; }

private:
    QString m_path;
    bool m_existed = false;
    QByteArray m_bytes;
    QDateTime m_modified;
};

/// The three-pair deck a new source file starts with.
QByteArray NewPlainDeckBytes();
/// Whether text is, whole, one of the question (or answer) texts of the three pairs a new deck
/// starts with: the program wrote it, not the user. A user's text that merely contains the same
/// words is never one of them.
bool IsNewDeckText(bool question, const QString& text);
/// Writes a new three-pair deck (rich or plain by `rich`) atomically.
bool WriteNewDeck(const QString& path, bool rich, QString* error);

} // namespace qm
