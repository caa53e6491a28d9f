/*
 * Spell-checks text against a Hunspell dictionary, the user's personal word list and the choices
 * made during one run. HunspellDictionary wraps a Hunspell handle and converts each word to and
 * from the dictionary's own encoding. Speller reads its settings and the personal list when it is
 * built. It loads the dictionary only on the first dictionary() call and adds the personal words
 * to each one it loads. Its answers are cached in m_known, which is cleared whenever the
 * dictionary or the personal words change. A run is framed by beginSequence and endSequence;
 * nextMisspelt and hasMisspelt find the words to ask about between the two.
 */
#include "kit/base/Speller.h"

#include "kit/base/AtomicFile.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/base/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <hunspell.h>

namespace qm::kit {

namespace {

// The configuration identifier: the section of speller.ini that holds our settings.
const QString SettingsSection = QStringLiteral("Quizmark");
// settingsPath and personalListPath join these names to the dictionaries folder; EndCaption is the
// title of every message box the checker shows.
const QString SettingsFile = QStringLiteral("speller.ini");
const QString PersonalFile = QStringLiteral("custom.dic");
const QString EndCaption = QStringLiteral("Spell Check");

// Empty unless setSystemFoldersForTests filled it; systemFolders returns it in place of the
// built-in list only while it is non-empty.
QStringList& systemFoldersOverride()
{
    static QStringList folders;
    return folders;
}

bool hasLetter(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
}

bool hasDigit(const QString& word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// Non-letters are skipped, and two or more letters are needed: "USB-C" (four capitals) is true,
// "A4" and a lone "I" (one letter each) are false, so a single capital is still checked.
bool allUppercase(const QString& word)
{
    int letters = 0;
    for (QChar c : word) {
        if (!c.isLetter())
            continue;
        if (!c.isUpper())
            return false;
        ++letters;
    }
    return letters > 1;
}

/// The forms of word a personal word list accepts it under: as written, with a lower-case first
/// letter (a word starting a sentence) and all in lower case (a word written in capitals).
QStringList personalForms(const QString& word)
{
    // "Hello" gives {"Hello", "hello"}; "NASA" gives {"NASA", "nASA", "nasa"}, so a list entry
    // "nasa" also accepts "NASA".
    QStringList forms{word};
    if (!word.isEmpty() && word.front().isUpper())
        forms << word.front().toLower() + word.mid(1);
    if (allUppercase(word))
        forms << word.toLower();
    return forms;
}

} // namespace

// ---- Hunspell

struct HunspellDictionary::Handle {
    Hunhandle* hunspell = nullptr;
    // The SET name Hunspell reports for the .dic, trimmed; utf8 lets encode and decode skip any
    // codec.
    QByteArray encoding;
    bool utf8 = true;
};

HunspellDictionary::HunspellDictionary(const QString& affPath, const QString& dicPath)
{
    if (!QFileInfo::exists(affPath) || !QFileInfo::exists(dicPath))
        return;
    // Hunspell takes file names as bytes in the local file-name encoding, hence QFile::encodeName.
    Hunhandle* hunspell = Hunspell_create(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    if (!hunspell)
        return;
    // The handle is created only after Hunspell_create succeeded, so isValid is false both for
    // missing files and for a failed load.
    m_handle = new Handle;
    m_handle->hunspell = hunspell;
    m_handle->encoding = QByteArray(Hunspell_get_dic_encoding(hunspell)).trimmed();
    const QByteArray upper = m_handle->encoding.toUpper();
    // An empty encoding counts as UTF-8, as do "UTF-8" and "UTF8" in any letter case.
    m_handle->utf8 = upper.isEmpty() || upper == "UTF-8" || upper == "UTF8";
}

HunspellDictionary::~HunspellDictionary()
{
    // Only a created handle is destroyed; deleting a null m_handle does nothing.
    if (m_handle)
        Hunspell_destroy(m_handle->hunspell);
    delete m_handle;
}

// Needs m_handle, which check, suggest and add test first. *ok turns false when a character has no
// byte form in the dictionary's encoding.
QByteArray HunspellDictionary::encode(const QString& word, bool* ok) const
{
    *ok = true;
    if (m_handle->utf8)
        return word.toUtf8();
    QStringEncoder encoder(m_handle->encoding.constData());
    if (!encoder.isValid()) {
        // An 8-bit dictionary in an encoding this system cannot convert: Latin-1 covers the
        // common ISO 8859-1 ones, and a word outside it cannot be in the dictionary anyway.
        for (QChar c : word)
            if (c.unicode() > 0xFF)
                *ok = false;
        return word.toLatin1();
    }
    QByteArray bytes = encoder.encode(word);
    // The bytes are still returned, but each caller drops them when ok is false.
    if (encoder.hasError())
        *ok = false;
    return bytes;
}

QString HunspellDictionary::decode(const char* bytes) const
{
    if (m_handle->utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(m_handle->encoding.constData());
    // Falls back to Latin-1 like encode does, so suggestions from such a dictionary read back the
    // way its words were written.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(QByteArray(bytes));
}

bool HunspellDictionary::check(const QString& word) const
{
    // Without a handle every word passes, so an unloaded dictionary never flags anything.
    if (!m_handle)
        return true;
    bool ok = false;
    const QByteArray bytes = encode(word, &ok);
    // A word that cannot be written in the dictionary's encoding cannot be one of its words, so it
    // is reported as wrong.
    if (!ok)
        return false;
    return Hunspell_spell(m_handle->hunspell, bytes.constData()) != 0;
}

QStringList HunspellDictionary::suggest(const QString& word) const
{
    QStringList result;
    if (!m_handle)
        return result;
    bool ok = false;
    const QByteArray bytes = encode(word, &ok);
    if (!ok)
        return result;
    char** list = nullptr;
    // Hunspell allocates the list; each entry is decoded before the list is handed back with
    // Hunspell_free_list.
    const int count = Hunspell_suggest(m_handle->hunspell, &list, bytes.constData());
    for (int i = 0; i < count; ++i)
        result << decode(list[i]);
    if (list)
        Hunspell_free_list(m_handle->hunspell, &list, count);
    return result;
}

void HunspellDictionary::add(const QString& word)
{
    if (!m_handle)
        return;
    bool ok = false;
    const QByteArray bytes = encode(word, &ok);
    // The word lasts only in this Hunspell instance; keeping it is writePersonalWords' job.
    if (ok)
        Hunspell_add(m_handle->hunspell, bytes.constData());
}

// ---- the checker

Speller::Speller(const QString& dictionaryFolder)
    : m_folder(dictionaryFolder)
{
    // Neither call loads a dictionary; that waits for the first dictionary() call.
    loadSettings();
    loadPersonalWords();
}

Speller::~Speller() = default;

QString Speller::settingsPath() const
{
    return m_folder + QLatin1Char('/') + SettingsFile;
}

QString Speller::personalListPath() const
{
    return m_folder + QLatin1Char('/') + PersonalFile;
}

QStringList Speller::systemFolders()
{
    if (!systemFoldersOverride().isEmpty())
        return systemFoldersOverride();
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
            QStringLiteral("/usr/share/myspell")};
}

void Speller::setSystemFoldersForTests(const QStringList& folders)
{
    systemFoldersOverride() = folders;
}

void Speller::loadSettings()
{
    const IniFile ini(settingsPath());
    // Missing keys give an empty language and 1 for both flags, which matches the defaults of
    // SpellerOptions; ignoreWithDigits is stored under the key IgnoreWithNumbers.
    m_options.language = ini.readString(SettingsSection, QStringLiteral("Language"));
    m_options.ignoreUppercase = ini.readInt(SettingsSection, QStringLiteral("IgnoreUppercase"), 1) != 0;
    m_options.ignoreWithDigits = ini.readInt(SettingsSection, QStringLiteral("IgnoreWithNumbers"), 1) != 0;
}

bool Speller::setOptions(const SpellerOptions& options, QString* error)
{
    m_options = options;
    // m_options is set first so languageInUse sees the new language. A change drops the dictionary
    // and the cached answers, and clearing m_dictionaryTried lets dictionary() try again. An empty
    // language that resolves to the same language drops nothing.
    if (languageInUse() != m_loadedLanguage) {
        m_dictionary.reset();
        m_dictionaryTried = false;
        m_known.clear();
    }
    // The new options are already kept in memory even when the folder or the file cannot be
    // written.
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder ") + m_folder;
        return false;
    }
    IniFile ini(settingsPath());
    ini.writeString(SettingsSection, QStringLiteral("Language"), options.language);
    ini.writeInt(SettingsSection, QStringLiteral("IgnoreUppercase"), options.ignoreUppercase ? 1 : 0);
    ini.writeInt(SettingsSection, QStringLiteral("IgnoreWithNumbers"), options.ignoreWithDigits ? 1 : 0);
    return ini.save(error);
}

QStringList Speller::availableLanguages() const
{
    QStringList languages;
    QStringList folders{m_folder};
    folders << systemFolders();
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // Only a readable .aff with a .dic of the same name beside it counts; a name found in
        // several folders is listed once.
        const QStringList affixes = dir.entryList({QStringLiteral("*.aff")}, QDir::Files | QDir::Readable);
        for (const QString& aff : affixes) {
            const QString name = QFileInfo(aff).completeBaseName();
            if (QFileInfo::exists(dir.filePath(name + QStringLiteral(".dic"))) && !languages.contains(name))
                languages << name;
        }
    }
    languages.sort();
    return languages;
}

std::pair<QString, QString> Speller::dictionaryFiles(const QString& language) const
{
    // A name with '/' is refused, so it stays a plain file name inside each searched folder.
    if (language.isEmpty() || language.contains(QLatin1Char('/')))
        return {};
    QStringList folders{m_folder};
    folders << systemFolders();
    for (const QString& folder : folders) {
        const QString aff = folder + QLatin1Char('/') + language + QStringLiteral(".aff");
        const QString dic = folder + QLatin1Char('/') + language + QStringLiteral(".dic");
        // The first folder holding both files wins, so a pair in the dictionaries folder is used
        // in place of a system pair of the same name.
        if (QFileInfo::exists(aff) && QFileInfo::exists(dic))
            return {aff, dic};
    }
    return {};
}

QString Speller::chooseLanguage() const
{
    const QStringList languages = availableLanguages();
    if (languages.isEmpty())
        return QString();
    // With a system name "de_DE" and only "en_GB" and "en_US" present, the result is "en_US"; with
    // "en_GB" and "fr_FR" it is "en_GB", the first after sorting.
    const QString system = QLocale::system().name();
    if (languages.contains(system))
        return system;
    if (languages.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    return languages.first();
}

QString Speller::languageInUse() const
{
    return m_options.language.isEmpty() ? chooseLanguage() : m_options.language;
}

SpellDictionary* Speller::dictionary()
{
    // m_dictionaryTried makes a failed load happen once; setOptions (on a language change) and
    // setPersonalWords clear it so the load is tried again.
    if (m_dictionary || m_dictionaryTried)
        return m_dictionary.get();
    m_dictionaryTried = true;
    m_known.clear();
    // The language is recorded even when the load fails, so setOptions with the same language does
    // not retry.
    m_loadedLanguage = languageInUse();
    const auto [aff, dic] = dictionaryFiles(m_loadedLanguage);
    if (aff.isEmpty())
        return nullptr;
    auto hunspell = std::make_unique<HunspellDictionary>(aff, dic);
    if (!hunspell->isValid())
        return nullptr;
    m_dictionary = std::move(hunspell);
    // Each load gets the personal words again, since add lasts only for the life of a dictionary.
    for (const QString& word : std::as_const(m_personal))
        m_dictionary->add(word);
    return m_dictionary.get();
}

void Speller::setDictionary(std::unique_ptr<SpellDictionary> dictionary)
{
    m_known.clear();
    m_dictionary = std::move(dictionary);
    // Marked as tried so dictionary() does not replace the given dictionary, or a null one, with a
    // load of its own.
    m_dictionaryTried = true;
    m_loadedLanguage = languageInUse();
    if (m_dictionary)
        for (const QString& word : std::as_const(m_personal))
            m_dictionary->add(word);
}

QList<SpellWord> Speller::words(const QString& text)
{
    QList<SpellWord> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    int previous = 0;
    // A word is the text between the previous boundary and one marked EndOfItem. "Hi, 42!" gives
    // {0, 2, "Hi"}; "42" is dropped for having no letter.
    while (finder.toNextBoundary() != -1) {
        const int position = finder.position();
        if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            const QString word = text.mid(previous, position - previous);
            if (hasLetter(word))
                result.append(SpellWord{previous, position - previous, word});
        }
        previous = position;
    }
    return result;
}

bool Speller::skippedByOptions(const QString& word) const
{
    if (m_options.ignoreWithDigits && hasDigit(word))
        return true;
    if (m_options.ignoreUppercase && allUppercase(word))
        return true;
    return false;
}

bool Speller::isMisspelt(const QString& word)
{
    // The cheap tests come first; m_ignored and the options use the word exactly as written.
    if (word.isEmpty() || !hasLetter(word) || skippedByOptions(word) || m_ignored.contains(word))
        return false;
    const QStringList forms = personalForms(word);
    if (std::any_of(forms.begin(), forms.end(), [this](const QString& form) { return m_personalSet.contains(form); }))
        return false;
    SpellDictionary* words = dictionary();
    // No dictionary means every word is right; reportMissingDictionary is how a caller learns of
    // this.
    if (!words)
        return false;
    // Keyed by the exact word; the stored value is the dictionary's answer, so the result is its
    // negation.
    auto known = m_known.constFind(word);
    if (known == m_known.cend()) {
        // Bounded: a run over a huge deck must not keep every word it met.
        if (m_known.size() > 200000)
            m_known.clear();
        known = m_known.insert(word, words->check(word));
    }
    return !*known;
}

QStringList Speller::suggestions(const QString& word)
{
    SpellDictionary* words = dictionary();
    return words ? words->suggest(word) : QStringList();
}

std::optional<SpellWord> Speller::nextMisspelt(const QTextDocument& document, int position)
{
    // A negative position is read as 0. Words of the first block that start before position are
    // skipped, because word positions are offset by the block's start.
    for (QTextBlock block = document.findBlock(std::max(0, position)); block.isValid(); block = block.next()) {
        const QList<SpellWord> found = words(block.text());
        for (const SpellWord& word : found) {
            const int at = block.position() + word.position;
            if (at < position)
                continue;
            // A word with a change-all replacement stops the check even when it is spelt right, so
            // the replacement can be applied.
            if (changeAllReplacement(word.text) || isMisspelt(word.text))
                return SpellWord{at, word.length, word.text};
        }
    }
    return std::nullopt;
}

bool Speller::hasMisspelt(const QString& text)
{
    const QList<SpellWord> found = words(text);
    return std::any_of(found.begin(), found.end(), [this](const SpellWord& word) {
        return changeAllReplacement(word.text) || isMisspelt(word.text);
    });
}

void Speller::ignoreAll(const QString& word)
{
    m_ignored.insert(word);
}

void Speller::changeAll(const QString& word, const QString& replacement)
{
    m_changeAll.insert(word, replacement);
}

std::optional<QString> Speller::changeAllReplacement(const QString& word) const
{
    const auto it = m_changeAll.constFind(word);
    if (it == m_changeAll.cend())
        return std::nullopt;
    return *it;
}

void Speller::loadPersonalWords()
{
    // A list that is there and cannot be read (a pipe, a folder, a file too large) is neither
    // waited on nor written over: it is reported at the next check, and words are not added to it.
    bool missing = false;
    const std::optional<QByteArray> bytes =
        Paths::readRegular(personalListPath(), FileLimits::WordList, &m_personalError, &missing);
    // A missing list is no error and leaves the list empty; any other failure keeps the reason in
    // m_personalError.
    if (!bytes) {
        if (missing)
            m_personalError.clear();
        return;
    }
    const QString text = decodeText(*bytes).text;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming also drops the '\r' of CRLF lines; blank and repeated lines are skipped, and
        // the first occurrence keeps its place.
        line = line.trimmed();
        if (!line.isEmpty() && !m_personalSet.contains(line)) {
            m_personal << line;
            m_personalSet.insert(line);
        }
    }
}

bool Speller::writePersonalWords(QString* error)
{
    // An unreadable list is not written over, which would lose its words and keep only those of
    // this run.
    if (!m_personalError.isEmpty()) {
        if (error)
            *error = unreadableListText();
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the folder ") + m_folder;
        return false;
    }
    QByteArray bytes;
    for (const QString& word : std::as_const(m_personal))
        bytes += word.toUtf8() + '\n';
    return AtomicFile::write(personalListPath(), bytes, FileLimits::WordList, error);
}

bool Speller::addWord(const QString& word, QString* error)
{
    const QString trimmed = word.trimmed();
    // An empty word or one spanning lines is passed over as success: a newline would split it into
    // two entries of the file.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('\n')))
        return true;
    if (!m_personalSet.contains(trimmed)) {
        m_personal << trimmed;
        m_personalSet.insert(trimmed);
        // Only a loaded dictionary is told; one loaded later gets the word from m_personal.
        if (m_dictionary)
            m_dictionary->add(trimmed);
        // Cached "wrong" answers may now be out of date, so all of them are dropped.
        m_known.clear();
    }
    return writePersonalWords(error);
}

QStringList Speller::personalWords() const
{
    return m_personal;
}

bool Speller::setPersonalWords(const QStringList& words, QString* error)
{
    m_personal.clear();
    m_personalSet.clear();
    for (const QString& word : words) {
        const QString trimmed = word.trimmed();
        if (!trimmed.isEmpty() && !m_personalSet.contains(trimmed)) {
            m_personal << trimmed;
            m_personalSet.insert(trimmed);
        }
    }
    // A word taken out cannot be taken out of a loaded Hunspell dictionary: load it again.
    if (m_dictionary && dynamic_cast<HunspellDictionary*>(m_dictionary.get())) {
        m_dictionary.reset();
        m_dictionaryTried = false;
    }
    m_known.clear();
    return writePersonalWords(error);
}

QString Speller::unreadableListText() const
{
    return QStringLiteral("The custom dictionary cannot be read, so words added are not kept: ") + m_personalError;
}

void Speller::beginSequence()
{
    m_sequence = true;
    m_cancelled = false;
    m_missingReported = false;
    m_changeAll.clear();
    // The warning about an unreadable list is shown once in the life of this checker, not once per
    // sequence.
    if (!m_personalError.isEmpty() && !m_personalErrorReported) {
        m_personalErrorReported = true;
        Dialogs::message(EndCaption, unreadableListText(), MsgIcon::Warning, MsgButtons::Ok);
    }
}

bool Speller::endSequence(QWidget* parent)
{
    // Ending without a running sequence, or after a cancel, shows nothing and returns false; the
    // change-all list is cleared in every case.
    const bool wasRunning = m_sequence;
    m_sequence = false;
    m_changeAll.clear();
    if (!wasRunning || m_cancelled)
        return false;
    Dialogs::message(EndCaption, QStringLiteral("The spelling check is complete."), MsgIcon::Information,
                     MsgButtons::Ok, parent);
    return true;
}

bool Speller::reportMissingDictionary(QWidget* parent)
{
    if (dictionary())
        return false;
    // The dialog is shown once per sequence, but every call without a dictionary sets m_cancelled,
    // so endSequence shows no completion message.
    if (!m_missingReported) {
        m_missingReported = true;
        const QString language = languageInUse();
        Dialogs::message(EndCaption,
                         (language.isEmpty() ? QStringLiteral("No spelling dictionary was found.")
                                             : QStringLiteral("The spelling dictionary \"") + language +
                                                   QStringLiteral("\" was not found.")) +
                             QStringLiteral(" Put a Hunspell dictionary (a .aff and a .dic file) into ") + m_folder +
                             QStringLiteral(" or install one of the system's hunspell dictionary packages, then "
                                            "choose it with \"Configure Spell Checker...\"."),
                         MsgIcon::Warning, MsgButtons::Ok, parent);
    }
    m_cancelled = true;
    return true;
}

} // namespace qm::kit
