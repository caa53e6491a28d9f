#pragma once

// Loading and saving a deck: LoadQZSFile turns DeckPath into the deck table, the per-pair arrays
// and the raw progress lines; SaveQZSFile writes the progress block and, when the deck was
// changed, the source; FreePairData releases what the load allocated.

#include "kit/base/IniFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace qm {

inline constexpr int MaxPlainPairs = 5000;
/// A plain-text pair's question line + "$#$!" + answer line stays below this many characters;
/// with the deck option TwoKLimit 1 below the smaller one.
inline constexpr int PlainPairLimit = 8200;
inline constexpr int PlainPairLimit2K = 2100;

/// The load; see LoadStatus for the outcome. The caller sets LoadStatus to lsOK first.
bool LoadQZSFile();
/// The same on the deck's companion file as the caller has already read it (an open reads it to
/// look for the deck's options), so the file is read once. It is used when it is the file the load
/// would read (the statistics file, or the companion file of a student's statistics), else read
/// again; the load takes it over.
bool LoadQZSFile(kit::IniFile&& companion);

/// What opening a deck does with its files: reads the companion file once; a file without options
/// ("NoPriority" missing) gets the options held in memory written into it (NewDeckSettings set,
/// IntroAudio cleared, QOnly 0 unless the deck is a test; a failed write is reported through
/// writeFailed); then the load on that same read.
bool OpenDeckFiles(const std::function<void(const QString& path, const QString& error)>& writeFailed = {});

/// Writes LastDayUsed, the progress block and (for a changed source deck on writable media) the
/// source. The companion file already holds the options (written by WriteFileOptions); it is read,
/// its old progress block dropped, and written back whole in one write together with the new
/// block. Returns false, after a message, when a file could not be written; the old file stays.
bool SaveQZSFile(bool rich);
/// The same with the options held in memory: companion holds them (nothing of it on disk yet),
/// and the companion file is written once, options and progress together.
bool SaveQZSFile(bool rich, kit::IniFile& companion);

/// Why the last SaveQZSFile saved nothing, for the window that tells the user what to do: a lock
/// of another copy wants that copy closed or its lock removed, not room on the disk.

/// What one save writes, composed before any file is touched.
struct DeckSaveBytes {
    bool writeSource = false;  // the source is rewritten, with these bytes
    QByteArray source;
    QString stamp;             // the deck version the progress lines belong to
    /// The statistics file (own statistics of a student) and the companion file, new contents.
    std::vector<std::pair<QString, QByteArray>> progressFiles;
    /// The progress lines in them, pair 1 first.
    QStringList progressLines;
    /// Why nothing may be written: the companion or statistics file on disk could not be read, or
    /// is not one (it is never written over). Empty otherwise.
    QString companionRefusal;
};
/// Composes what SaveQZSFile writes, without writing. False, after a message, when the source
/// cannot be written (the progress files are composed all the same).
/// deckNotOurs: the deck on disk is another copy's (DeckWriteResult::deckNotOurs): its source is
/// not composed, and the progress is composed in the numbering of the files on disk
/// (ProgressInDiskOrder), keeping their version stamp; files not on disk are not composed.
bool ComposeDeckSave(bool rich, kit::IniFile& companion, DeckSaveBytes& save, bool deckNotOurs = false);
/// The bookkeeping once the composed source is on disk: DeckModified cleared, the new stamp kept.
void NoteDeckSourceWritten(bool rich, const DeckSaveBytes& save);
/// "Cannot Save File": the companion or statistics file on disk could not be read (why), so
/// nothing of the save was written.
void ReportCompanionRefusal(const QString& why);
/// "Cannot Save File": the file could not be written and its previous version was kept.
void ReportDeckWriteFailure(const QString& path, const QString& error);

void FreePairData();

/// While set, a load only reads: no default progress lines, options or raised limits are written
/// into the deck's files, and nothing is copied below "QMStats" (statistics of a deck that is not
/// open). Set it through ReadOnlyDeckLoad.
inline bool DeckLoadReadOnly = false;
/// Sets DeckLoadReadOnly for its lifetime.
class ReadOnlyDeckLoad {
public:
    ReadOnlyDeckLoad() : m_was(DeckLoadReadOnly) { DeckLoadReadOnly = true; }
    ~ReadOnlyDeckLoad() { DeckLoadReadOnly = m_was; }
    ReadOnlyDeckLoad(const ReadOnlyDeckLoad&) = delete;
    ReadOnlyDeckLoad& operator=(const ReadOnlyDeckLoad&) = delete;

private:
    bool m_was;
};

/// Key of the deck's stamp in the file that holds its progress lines, and in a plain-text source's
/// header.
inline const QString DeckStampKey = QStringLiteral("DeckStamp");
/// A checksum of a deck file's bytes (16 hexadecimal digits), the stamp of a rich-text source.
QString DeckBytesStamp(const QByteArray& bytes);

/// Whether the deck file and its folder can be written. Tests override the answer (they run as
/// root, for whom nothing is read-only).
bool IsDeckWritable(const QString& deckPath);
void SetDeckWritableForTests(std::function<bool(const QString& deckPath)> decide);

/// The companion file of a read-only deck below "QMStats": the companion's file name with a short
/// hash of the deck's folder, so that decks of the same name in different folders keep their own.
QString QMStatsPathFor(const QString& deckPath, const QString& companionPath);

/// The companion file name of a deck: its last character replaced by "D" or "d" by the case of
/// the second letter of its extension.
QString CompanionPathFor(const QString& deckPath);

/// The plain-text deck document's three text styles (menu, question and answer font), from the
/// current font options.
void RefreshDeckTextStyles();

} // namespace qm
