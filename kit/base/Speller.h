#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

namespace qm::kit {

/// What a spelling check asks of a dictionary. Hunspell answers in the program; a test puts a fake
/// in its place (Speller::setDictionary).
class SpellDictionary {
public:
    virtual ~SpellDictionary() = default;
    virtual bool check(const QString& word) const = 0;
    virtual QStringList suggest(const QString& word) const = 0;
    /// Accepts word from now on (for the life of this dictionary only).
    virtual void add(const QString& word) = 0;
};

/// A Hunspell dictionary: a "<language>.aff" and "<language>.dic" pair.
class HunspellDictionary : public SpellDictionary {
public:
    HunspellDictionary(const QString& affPath, const QString& dicPath);
    ~HunspellDictionary() override;
    HunspellDictionary(const HunspellDictionary&) = delete;
    HunspellDictionary& operator=(const HunspellDictionary&) = delete;

    bool isValid() const { return m_handle != nullptr; }
    bool check(const QString& word) const override;
    QStringList suggest(const QString& word) const override;
    void add(const QString& word) override;

private:
    QByteArray encode(const QString& word, bool* ok) const;
    QString decode(const char* bytes) const;

    struct Handle;
    Handle* m_handle = nullptr;
};

/// The checker's settings, kept in "speller.ini" in the dictionaries folder.
struct SpellerOptions {
    /// The dictionary's name ("en_US"); empty: the system's language when there is a dictionary
    /// for it, else the first one found.
    QString language;
    /// Words written all in capitals are abbreviations more often than not.
    bool ignoreUppercase = true;
    /// Words mixing letters and digits ("A4", "mp3"); numbers alone are never checked.
    bool ignoreWithDigits = true;
    bool operator==(const SpellerOptions&) const = default;
};

/// A word of a text: where it starts, its length and its letters.
struct SpellWord {
    int position = 0;
    int length = 0;
    QString text;
    bool operator==(const SpellWord&) const = default;
};

/// The program's spelling checker: words of a text, the check of one word with the user's own
/// words and the choices made during a check, suggestions, the personal word list and the
/// checker's settings. Dictionaries are Hunspell pairs, looked for in the dictionaries folder
/// first and then in the system's dictionary folders; the personal word list ("custom.dic", one
/// word a line) and the settings live in the dictionaries folder and are written atomically.
/// The check of a rich box with its dialog is in kit/widgets/SpellDialogs.h.
class Speller {
public:
    explicit Speller(const QString& dictionaryFolder);
    ~Speller();
    Speller(const Speller&) = delete;
    Speller& operator=(const Speller&) = delete;

    const QString& dictionaryFolder() const { return m_folder; }
    QString settingsPath() const;
    QString personalListPath() const;

    // ---- settings
    const SpellerOptions& options() const { return m_options; }
    /// Keeps the options and writes them; a changed language loads its dictionary on next use.
    bool setOptions(const SpellerOptions& options, QString* error = nullptr);
    /// The names of the dictionaries found ("en_US"), sorted, each once.
    QStringList availableLanguages() const;
    /// The language the next check uses (the setting, or the one chosen for an empty setting).
    QString languageInUse() const;
    /// The folders searched after the dictionaries folder (the system's Hunspell folders).
    static QStringList systemFolders();
    /// Tests: search these folders instead of the system's (empty list: the system's again).
    static void setSystemFoldersForTests(const QStringList& folders);

    // ---- the dictionary
    /// The dictionary of the language in use, loaded on first use; nullptr when none is found.
    SpellDictionary* dictionary();
    /// Puts a dictionary in place of the one of the language in use (tests); the personal words
    /// are added to it.
    void setDictionary(std::unique_ptr<SpellDictionary> dictionary);

    // ---- words
    /// The words of text in order: what a word boundary finder calls words, with at least one letter.
    static QList<SpellWord> words(const QString& text);
    /// Whether the check should ask about word: false for a word the options skip, a word the
    /// user chose to ignore, a personal word and a word the dictionary knows. Without a
    /// dictionary every word is taken as right.
    bool isMisspelt(const QString& word);
    QStringList suggestions(const QString& word);
    /// The first misspelt word of document that starts at or after position (document
    /// positions); nullopt when there is none. A word with a change-all replacement counts.
    std::optional<SpellWord> nextMisspelt(const QTextDocument& document, int position);
    /// Whether text holds a word a check would stop at (misspelt or to be changed).
    bool hasMisspelt(const QString& text);

    // ---- the user's choices
    /// Not asked again while this checker lives.
    void ignoreAll(const QString& word);
    /// Replaced without asking for the rest of the check sequence.
    void changeAll(const QString& word, const QString& replacement);
    std::optional<QString> changeAllReplacement(const QString& word) const;
    /// Adds word to the personal word list, which is written at once; false (with a reason) when
    /// the list could not be written (the word is still accepted in this run).
    bool addWord(const QString& word, QString* error = nullptr);
    QStringList personalWords() const;
    /// Replaces the personal word list (the configuration dialog's editing) and writes it.
    bool setPersonalWords(const QStringList& words, QString* error = nullptr);

    // ---- a sequence of checks (one end message for a whole run)
    /// Starts a sequence: the cancel state and the sequence's change-all list are reset.
    void beginSequence();
    bool inSequence() const { return m_sequence; }
    /// Ends the sequence: shows the end message (over parent) unless the user cancelled or
    /// something stopped the check early; returns whether it was shown.
    bool endSequence(QWidget* parent = nullptr);
    bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    /// A missing dictionary is reported once per sequence; true when the caller should stop.
    bool reportMissingDictionary(QWidget* parent = nullptr);

private:
    void loadSettings();
    void loadPersonalWords();
    QString unreadableListText() const;
    bool writePersonalWords(QString* error);
    QString chooseLanguage() const;
    /// The .aff and .dic of language, the dictionaries folder first; empty when not found.
    std::pair<QString, QString> dictionaryFiles(const QString& language) const;
    bool skippedByOptions(const QString& word) const;

    QString m_folder;
    SpellerOptions m_options;
    std::unique_ptr<SpellDictionary> m_dictionary;
    bool m_dictionaryTried = false;
    QString m_loadedLanguage;
    QStringList m_personal;  // in the order added
    QSet<QString> m_personalSet;
    QSet<QString> m_ignored;
    /// The dictionary's answers so far: a deck repeats its words, and a lookup is dearer than a hash.
    QHash<QString, bool> m_known;
    QHash<QString, QString> m_changeAll;
    bool m_sequence = false;
    bool m_cancelled = false;
    bool m_missingReported = false;
    QString m_personalError; // why the custom dictionary there could not be read
    bool m_personalErrorReported = false;
};

} // namespace qm::kit
