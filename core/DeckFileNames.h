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
    /// stem without regard to case (upper-cased whole); nothing when it does not.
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

    /// The name a side file waits under during a structural edit of this deck: the side stem (cut
    /// to a length that keeps the name short), ".qm-renumber-", the process, "-", a count, ".tmp".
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

private:
    QString m_folder;
    QString m_stem;
    QString m_sideStem;
    QString m_temporaryPrefix;
};

} // namespace qm
