#pragma once

// Which file names in a folder belong to a deck. The side files take the deck's file name without
// its extension, upper-cased, so a deck Straße.qzs has STRASSEQ1.JPG and kıt.qzs has KITQ1.JPG:
// upper-casing may change a name's length, and a letter-by-letter comparison without regard to
// case misses such files. Every caller that decides whether a name is one of a deck's (the
// structural edit and its journal, delete, Save As's replace, the clean-up of leftovers) asks
// here, where names are compared upper-cased whole.

#include <QString>
#include <optional>

namespace qm {

class DeckFileNames {
public:
    /// deckPath: the deck's path, as DeckPath holds it.
    explicit DeckFileNames(const QString& deckPath);

    /// The deck's folder, absolute, without a closing '/'.
    const QString& folder() const { return m_folder; }
    /// The deck's file name without its dot and three-letter extension, as written.
    const QString& stem() const { return m_stem; }
    /// The stem upper-cased: the start of every side file's name.
    const QString& sideStem() const { return m_sideStem; }

    /// The side file of pair n as the program names it: sideStem + side + n + ext ("Q", 12, ".JPG").
    QString sideFileName(const QString& side, int pairNo, const QString& ext) const;

    /// What follows the deck's stem in fileName, in its own letters, when fileName starts with the
    /// stem without regard to case (upper-cased whole); nothing when it does not. A deck named
    /// ".qzs" has an empty stem: its side files are Q1.JPG and so on, and every name follows it.
    std::optional<QString> afterStem(const QString& fileName) const;

    struct SideFile {
        QChar side;     // 'Q' or 'A'
        QString number; // the digits as written
        QString ext;    // ".RTF", ".WAV" or ".JPG"
    };
    /// fileName as a numbered side file of the deck (in any letter case): stem, "Q" or "A", digits,
    /// ".RTF", ".WAV" or ".JPG".
    std::optional<SideFile> sideFile(const QString& fileName) const;
    /// Whether fileName is one of the deck's numbered side files.
    bool isSideFile(const QString& fileName) const { return sideFile(fileName).has_value(); }
    /// Whether fileName is a file of the deck's set: a source of either format, the companion, the
    /// introduction or a numbered side file (any letter case).
    bool isSetFile(const QString& fileName) const;

    /// The name a side file waits under during a structural edit of this deck: the side stem,
    /// ".qm-renumber-", the process, "-", a count, ".tmp". A side stem too long for that is cut and
    /// followed by "~" and a hash of the whole side stem, so that two decks whose names begin alike
    /// never share a temporary name.
    QString temporaryName(qint64 pid, int count) const;
    /// Whether fileName is one of this deck's temporary names (exactly as the program makes them).
    bool isTemporaryName(const QString& fileName) const;
    /// Whether fileName is a temporary name of the previous release, which carried no deck name
    /// ("qm-renumber-<pid>-<n>.tmp"): it may belong to any deck of the folder.
    static bool isSharedTemporaryName(const QString& fileName);
    /// The longest temporary name, in bytes of its encoded file name.
    static constexpr qsizetype MaxTemporaryNameBytes = 160;

    /// The key names are compared by: the name upper-cased whole, as the side files are named.
    static QString key(const QString& fileName) { return fileName.toUpper(); }

    /// A file beside the deck named after the deck's file name with suffix (".journal"), so that
    /// it fits the longest name the folder takes with room bytes to spare: the deck's file name and
    /// suffix as they are when that fits, else the file name cut on a character boundary, "~", a
    /// hash of the whole file name and the suffix. The cut form never ends like a full one (a
    /// deck's name ends in its extension, the hash in hexadecimal digits).
    QString besideName(const QString& suffix, qsizetype room = 0) const;
    /// The deck's file name with suffix, as the previous release named files beside the deck, when
    /// that name fits the folder; else empty.
    QString fullBesideName(const QString& suffix) const;
    /// The longest file name, in bytes, that the deck's folder takes.
    qsizetype nameMax() const;
    /// The longest file name, in bytes, that folder takes (255 when the system cannot say).
    static qsizetype nameMaxOf(const QString& folder);
    /// Bytes of a name as the file system holds it.
    static qsizetype nameBytes(const QString& fileName);
    /// text cut at a character boundary so that its encoded form holds at most bytes bytes.
    static QString cutToBytes(QString text, qsizetype bytes);
    /// A short hash of text (twelve hexadecimal digits) for names cut to fit.
    static QString shortHash(const QString& text);

private:
    QString m_folder;
    QString m_stem;
    QString m_sideStem;
    QString m_fileName;
    QString m_temporaryPrefix;
    mutable qsizetype m_nameMax = -1;  // asked of the folder when first needed
};

} // namespace qm
