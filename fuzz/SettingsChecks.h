#pragma once

// What the settings fuzz target checks on every input: the program settings file and what the
// program reads from it (recent files, glossary sets, the skin name), the ini reader and writer
// itself, print options, skin files, the Subject Outline file, the shared-files folder's record of
// shipped files and an introduction written in a text editor. The normal test suite runs the same
// checks over the fuzz corpus. Each check returns an empty string when the input was read (or
// refused) soundly, else what went wrong.
//
// The first byte of an input names the file the rest is: 'I' the settings file, 'K' a skin file,
// 'O' the Subject Outline, 'R' the record of shipped files, 'T' an introduction, 'P' the settings
// file read for the printer choice kept there, 'S' the speller's settings file and custom
// dictionary (split at the first form feed); any other byte picks one of them by its value.

#include "core/Globals.h"
#include "core/Glossary.h"
#include "core/PathLimits.h"
#include "core/PrintOptions.h"
#include "core/ProgramPrinter.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/SubjectOutline.h"
#include "fuzz/DeckChecks.h"
#include "kit/base/IniFile.h"
#include "kit/base/RtfReader.h"
#include "kit/base/Speller.h"
#include "kit/print/Printing.h"
#include "kit/widgets/Skins.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <cmath>
#include <cstring>

namespace qm::fuzz {

inline bool writeSettingsInput(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Every section and key the ini reader can look up, found the way it indexes a file: a key before
/// the first section header cannot be looked up; the first of two equal names counts.
inline QList<std::pair<QString, QString>> iniKeys(const QStringList& lines)
{
    QList<std::pair<QString, QString>> keys;
    QSet<QString> seen;
    QString section;
    bool inSection = false;
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                section = trimmed.mid(1, close - 1).trimmed();
                inSection = true;
                continue;
            }
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inSection || trimmed.startsWith(QLatin1Char(';')) || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // Only A..Z fold, as in the reader.
        QString folded = section + QChar(0) + key;
        for (QChar& c : folded)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        if (!seen.contains(folded)) {
            seen.insert(folded);
            keys.append({section, key});
        }
    }
    return keys;
}

/// A value the fuzzer's bytes make from one read: control characters and a planted-looking line
/// put around and inside it, chosen by n.
inline QString withControls(const QString& value, int n)
{
    const QChar control(char16_t(n % 3 == 2 ? 0x7F : n % 32));
    QString out = control + value.left(40) + QStringLiteral("\r\n[Planted]\nTextEditor=./run.sh\n") + control;
    if (n % 5 == 0)
        out += QStringLiteral(" \\\"\\x0A\"  ");
    return out;
}

/// The ini file at path: every value read is written back, into the file itself and into a new
/// one, and each reads back exactly; values with control characters and planted-looking lines
/// then go in, and the file keeps one line a value.
inline QString checkIniRoundTrip(const QString& path, const QString& copyPath)
{
    kit::IniFile ini(path);
    const QList<std::pair<QString, QString>> keys = iniKeys(ini.lines());
    QStringList values;
    for (const auto& [section, key] : keys) {
        if (!ini.hasKey(section, key))
            return QStringLiteral("key \"%1\" of [%2] is not found").arg(key, section);
        values.append(ini.readString(section, key));
    }
    kit::IniFile fresh;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        ini.writeString(keys[i].first, keys[i].second, values[i]);
        fresh.writeString(keys[i].first, keys[i].second, values[i]);
    }
    if (!ini.save() || !fresh.saveAs(copyPath))
        return QStringLiteral("cannot write the files");
    for (const QString& file : {path, copyPath}) {
        const kit::IniFile again(file);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString read = again.readString(keys[i].first, keys[i].second, QStringLiteral("<missing>"));
            if (read != values[i])
                return QStringLiteral("[%1] %2 was \"%3\", reads back as \"%4\"")
                    .arg(keys[i].first, keys[i].second, values[i].left(100), read.left(100));
        }
    }

    // Values no line may hold: every line of the file must read back as it was written. (A key
    // that begins with '[' reads as a section header once its value holds a ']', as in the
    // system's profile reader; no key of the program's does.)
    QList<qsizetype> changed;
    QStringList written;
    for (qsizetype i = 0; i < keys.size() && changed.size() < 8; ++i) {
        if (keys[i].second.startsWith(QLatin1Char('[')))
            continue;
        changed.append(i);
        written.append(withControls(values[i], int(i) + int(values[i].size())));
        ini.writeString(keys[i].first, keys[i].second, written.last());
    }
    written.append(withControls(values.value(0), 31));
    ini.writeString(QStringLiteral("Fuzz Other"), QStringLiteral("NewKey"), written.last());
    const QStringList lines = ini.lines();
    if (!ini.save())
        return QStringLiteral("cannot write the file");
    const kit::IniFile again(path);
    if (again.lines() != lines)
        return QStringLiteral("a value broke its line: %1 lines written, %2 read")
            .arg(lines.size())
            .arg(again.lines().size());
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const auto& [section, key] = keys[changed[i]];
        if (again.readString(section, key) != written[i])
            return QStringLiteral("[%1] %2 does not read back a value with control characters").arg(section, key);
    }
    if (again.readString(QStringLiteral("Fuzz Other"), QStringLiteral("NewKey")) != written.last())
        return QStringLiteral("a new key does not read back");
    return QString();
}

/// The settings file as the program reads it at start-up and later: recent files, glossary sets,
/// the skin name, print options.
inline QString checkProgramSettings(const QString& folder)
{
    ResetSettingsCache();
    CountUsedFiles();
    if (UsedFileCount < 0 || UsedFileCount > UsedFileMax)
        return QStringLiteral("%1 recent files").arg(UsedFileCount);
    for (int n = 1; n <= UsedFileMax; ++n) {
        if (UsedFiles[n].size() > MaxPathChars)
            return QStringLiteral("recent file %1 is %2 characters long").arg(n).arg(UsedFiles[n].size());
        if (n > UsedFileCount && !UsedFiles[n].isEmpty())
            return QStringLiteral("recent file %1 lies past the count %2").arg(n).arg(UsedFileCount);
    }
    const bool plantedBefore = kit::IniFile(ProgramSettingsPath).hasSection(QStringLiteral("Planted"));
    // A folder with line breaks in its name goes into the list and comes back whole, planting
    // nothing in the file.
    const QString planted = QStringLiteral("/fuzz/Lesson\nTextEditor=./run.sh\n[Planted]\nx/") +
                            UsedFiles[1].right(40).remove(QLatin1Char('/')) + QStringLiteral(".qzs");
    AddUsedFile(planted);
    ResetSettingsCache();
    CountUsedFiles();
    if (UsedFiles[1] != planted)
        return QStringLiteral("the recent file \"%1\" reads back as \"%2\"").arg(planted, UsedFiles[1]);
    if (!plantedBefore && kit::IniFile(ProgramSettingsPath).hasSection(QStringLiteral("Planted")))
        return QStringLiteral("a recent file planted a section");
    RemoveUsedFile(planted);

    // Two of the nine glossary sets, the second chosen by the file's size: every set is read the
    // same way, and each one costs several writes of the file.
    const int otherSet = 2 + int(QFileInfo(ProgramSettingsPath).size() % (GlossarySetCount - 1));
    for (const int set : {1, otherSet}) {
        LoadGlossarySet(set);
        std::array<QString, 11> texts;
        for (int n = 1; n <= GlossaryButtonCount; ++n) {
            if (GlossaryQ[n].size() > GlossaryTextMax || GlossaryA[n].size() > GlossaryTextMax)
                return QStringLiteral("glossary text %1 of set %2 is too long").arg(n).arg(set);
            texts[n] = n % 2 ? GlossaryA[n] : withControls(GlossaryA[n], n + set);
        }
        WriteGlossaryTexts(false, set, texts);
        ResetSettingsCache();
        LoadGlossarySet(set);
        for (int n = 1; n <= GlossaryButtonCount; ++n) {
            if (GlossaryA[n] != GlossaryTextCut(kit::IniFile::readsBackAs(GlossaryTextCut(texts[n]))))
                return QStringLiteral("glossary text %1 of set %2 reads back as \"%3\"")
                    .arg(n)
                    .arg(set)
                    .arg(GlossaryA[n]);
        }
    }

    const kit::MainSkinChoice skin =
        kit::Skins::chooseMainSkin(ReadSettingString(QStringLiteral("MainSkin")), SharedFilesDir, folder);
    if (skin.name != kit::Skins::none() && !skin.writeBack &&
        !QFileInfo(kit::Skins::skinPath(SharedFilesDir, skin.name)).isFile())
        return QStringLiteral("the skin \"%1\" was chosen without its file").arg(skin.name);
    if (skin.name != kit::Skins::none())
        kit::Skins::load(SharedFilesDir, skin.name);

    const TPrintOptions print = DecodePrintResult(ReadSettingString(QStringLiteral("PrintResult")));
    const QString encoded = EncodePrintResult(print);
    if (encoded.size() != PrintResultLength || DecodePrintResult(encoded) != print)
        return QStringLiteral("print options do not survive their string \"%1\"").arg(encoded);
    return QString();
}

/// A skin file: parsed, or refused; every picture left in the style sheet of what parses is named
/// by a quoted path inside the skin's folder, the sheet holds no escape Qt would read as one, and
/// it sets no widget property but a few flags and choices.
inline QString checkSkin(const QByteArray& bytes, const QString& folder)
{
    const std::optional<kit::Skin> skin = kit::Skins::parse(QStringLiteral("Fuzz"), bytes);
    if (!skin)
        return QString();
    if (!skin->panelColor.isValid())
        return QStringLiteral("a skin without a panel colour was taken");
    const QString skins = folder + QStringLiteral("/Skins");
    const std::optional<QString> resolved = kit::Skins::resolveImages(skin->styleSheet, skins);
    if (!resolved)
        return QString();
    if (resolved->contains(QLatin1Char('\\')))
        return QStringLiteral("a style sheet with an escape was taken");
    // A widget property set from a skin may take text, markup or a file Qt opens unchecked: only
    // flags and choices pass.
    static const QStringList harmless = {QStringLiteral("alignment"), QStringLiteral("wordWrap"), QStringLiteral("flat"),
                                         QStringLiteral("frameShape"), QStringLiteral("frameShadow"),
                                         QStringLiteral("autoRaise")};
    static const QRegularExpression property(QStringLiteral("qproperty-([A-Za-z0-9_-]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    for (auto match = property.globalMatch(*resolved); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (!harmless.contains(name))
            return QStringLiteral("a style sheet setting the property %1 was taken").arg(name);
    }
    const QString inside = QFileInfo(skins).canonicalFilePath() + QLatin1Char('/');
    static const QString opening = QStringLiteral("url(");
    for (qsizetype at = resolved->indexOf(opening, 0, Qt::CaseInsensitive); at >= 0;
         at = resolved->indexOf(opening, at, Qt::CaseInsensitive)) {
        const qsizetype start = at + opening.size();
        const qsizetype close = resolved->indexOf(QLatin1Char('"'), start + 1);
        if (resolved->mid(start, 1) != QLatin1String("\"") || close < 0)
            return QStringLiteral("a picture left unchecked: %1").arg(resolved->mid(at, 80));
        const QString path = resolved->mid(start + 1, close - start - 1);
        if (inside.size() < 2 || !path.startsWith(inside))
            return QStringLiteral("a picture outside the skin's folder: %1").arg(path);
        at = close;
    }
    return QString();
}

/// The Subject Outline: every node a level at most one below the one before, starting at the top;
/// written and read again, the same outline in the same encoding.
inline QString checkOutline(const QString& path)
{
    QList<OutlineLine> lines;
    kit::TextEncoding encoding = kit::TextEncoding::Utf8;
    if (!ReadSubjectOutlineFile(path, &lines, &encoding))
        return QStringLiteral("the outline file was not read");
    int previous = -1;
    for (const OutlineLine& line : lines) {
        if (line.level < 0 || line.level > previous + 1)
            return QStringLiteral("a node at level %1 follows one at %2").arg(line.level).arg(previous);
        if (line.text.isEmpty() || line.text.contains(QLatin1Char('\n')) || line.text.startsWith(QLatin1Char('\t')) ||
            line.text.startsWith(QLatin1Char(' ')))
            return QStringLiteral("a node's text is \"%1\"").arg(line.text);
        previous = line.level;
    }
    QString error;
    if (!WriteSubjectOutlineFile(path, lines, encoding, &error))
        return QStringLiteral("the outline cannot be written: ") + error;
    QList<OutlineLine> again;
    if (!ReadSubjectOutlineFile(path, &again) || again != lines)
        return QStringLiteral("the outline reads back otherwise");
    return QString();
}

/// The record of shipped files: what is read is written as a record that reads the same.
inline QString checkShippedRecord(const QByteArray& bytes)
{
    const ShippedRecord record = ParseShippedRecord(bytes);
    if (ParseShippedRecord(ShippedRecordText(record)) != record)
        return QStringLiteral("the record of shipped files reads back otherwise");
    return QString();
}

/// An introduction: RTF or plain text, read into a document that the native format keeps.
inline QString checkIntroduction(const QString& path)
{
    QString error;
    const std::optional<kit::RichDocument> doc = kit::ReadRtfOrTextFile(path, &error);
    if (!doc)
        return error.isEmpty() ? QStringLiteral("an introduction was refused without a reason") : QString();
    const QString problem = checkNativeDocument(doc->toNative());
    return problem.isEmpty() ? QString() : QStringLiteral("the introduction: ") + problem;
}

/// A printer choice's page size and margins as numbers, for comparing: 0 for a size left to the
/// printer.
inline std::array<double, 6> printerChoiceNumbers(const kit::PrinterChoice& choice)
{
    const QSizeF mm = choice.pageSize.isValid() ? choice.pageSize.size(QPageSize::Millimeter) : QSizeF(0, 0);
    return {mm.width(), mm.height(), choice.marginsMm.left(), choice.marginsMm.top(), choice.marginsMm.right(),
            choice.marginsMm.bottom()};
}

inline bool sameNumbers(const std::array<double, 6>& a, const std::array<double, 6>& b, double tolerance)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::abs(a[i] - b[i]) <= tolerance))
            return false;
    return true;
}

/// The printer choice kept in the settings file: every value read is in range, the choice is
/// written and read back the same, and the printer it is put on has a page to print on.
inline QString checkPrinterChoice()
{
    kit::Printing::setNoPrintersForTests(true);
    ProgramPrinter();  // installs the settings file as the choice's store
    const auto reader = [](const QString& key) { return ReadSettingString(key); };
    const auto writer = [](const QString& key, const QString& value) { WriteSettingString(key, value); };
    const kit::PrinterChoice read = kit::PrinterChoice::read(reader);
    const std::array<double, 6> numbers = printerChoiceNumbers(read);
    for (int i = 0; i < 6; ++i) {
        const double v = numbers[size_t(i)];
        if (!std::isfinite(v) || v < 0 || (i >= 2 && v > 100) || (i < 2 && v != 0 && (v < 19.9 || v > 2000.1)))
            return QStringLiteral("the printer choice was read with the number %1 (%2 of size, margins)").arg(v).arg(i);
    }
    if (read.printerName.contains(QLatin1Char('\n')) || read.pdfFile.contains(QLatin1Char('\n')))
        return QStringLiteral("a printer or file name holds a line break");

    read.write(writer);
    ResetSettingsCache();
    const kit::PrinterChoice again = kit::PrinterChoice::read(reader);
    if (again.printerName != read.printerName || again.pdfFile != read.pdfFile || again.toPdf != read.toPdf ||
        again.orientation != read.orientation || again.pageSize.isValid() != read.pageSize.isValid() ||
        !sameNumbers(printerChoiceNumbers(again), numbers, 0.01))
        return QStringLiteral("the printer choice reads back otherwise");
    again.write(writer);
    ResetSettingsCache();
    const kit::PrinterChoice third = kit::PrinterChoice::read(reader);
    if (!sameNumbers(printerChoiceNumbers(third), printerChoiceNumbers(again), 0))
        return QStringLiteral("the printer choice changes at every write");

    // Put on the printer, the choice leaves a page to print on.
    kit::Printing::reloadSettings();
    QPrinter& printer = kit::Printing::printer();
    const QRectF page = printer.pageRect(QPrinter::Millimeter);
    if (!(page.width() > 0) || !(page.height() > 0))
        return QStringLiteral("the printer has no room inside its margins: %1 x %2 mm").arg(page.width()).arg(page.height());
    const kit::PageMetrics m = kit::Printing::metrics();
    if (m.dpiX <= 0 || m.dpiY <= 0 || m.pageWidth <= 0 || m.pageHeight <= 0 || m.offsetX < 0 || m.offsetY < 0 ||
        m.offsetX >= m.pageWidth || m.offsetY >= m.pageHeight)
        return QStringLiteral("page metrics %1 x %2, offset %3, %4").arg(m.pageWidth).arg(m.pageHeight).arg(m.offsetX).arg(m.offsetY);
    // What the printer holds is stored as it is, and put back the same.
    kit::Printing::saveSettings();
    ResetSettingsCache();
    const kit::PrinterChoice held = kit::Printing::currentChoice();
    kit::Printing::reloadSettings();
    if (!sameNumbers(printerChoiceNumbers(kit::Printing::currentChoice()), printerChoiceNumbers(held), 0.01))
        return QStringLiteral("the printer's settings come back otherwise from the settings file");
    return QString();
}

/// The speller's settings file and custom dictionary (a word a line): the language named never
/// loads a dictionary from outside the dictionary folders, the words read are whole words in
/// proportion to the file, and settings and words are written and read back the same. A list that
/// could not be read is never written over.
inline QString checkSpeller(const QByteArray& bytes, const QString& folder)
{
    const qsizetype split = bytes.indexOf('\f');
    const QByteArray ini = split < 0 ? bytes : bytes.left(split);
    const QByteArray list = split < 0 ? QByteArray() : bytes.mid(split + 1);
    const QString dicts = folder + QStringLiteral("/dicts");
    const QString system = folder + QStringLiteral("/system");
    const QString elsewhere = folder + QStringLiteral("/elsewhere");
    for (const QString& dir : {dicts, system, elsewhere})
        QDir().mkpath(dir);
    const QByteArray aff = "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n";
    const QByteArray dic = "3\nquiz\nmark\nlearner\n";
    if (!writeSettingsInput(dicts + QStringLiteral("/speller.ini"), ini) ||
        (split >= 0 && !writeSettingsInput(dicts + QStringLiteral("/custom.dic"), list)) ||
        !writeSettingsInput(system + QStringLiteral("/fz_FZ.aff"), aff) ||
        !writeSettingsInput(system + QStringLiteral("/fz_FZ.dic"), dic) ||
        !writeSettingsInput(elsewhere + QStringLiteral("/evil.aff"), aff) ||
        !writeSettingsInput(elsewhere + QStringLiteral("/evil.dic"), dic))
        return QStringLiteral("cannot write the input");
    kit::Speller::setSystemFoldersForTests({system});

    kit::Speller speller(dicts);
    const kit::SpellerOptions options = speller.options();
    if (speller.dictionary() && !speller.availableLanguages().contains(speller.languageInUse()))
        return QStringLiteral("the language \"%1\" loaded a dictionary from elsewhere").arg(speller.languageInUse());
    const QStringList words = speller.personalWords();
    if (words.size() > list.count('\n') + 1)
        return QStringLiteral("%1 words read from %2 lines").arg(words.size()).arg(list.count('\n') + 1);
    QSet<QString> seen;
    for (const QString& word : words) {
        if (word.isEmpty() || word.trimmed() != word || word.contains(QLatin1Char('\n')) || seen.contains(word))
            return QStringLiteral("the custom dictionary gave the word \"%1\"").arg(word.left(80));
        seen.insert(word);
    }
    for (qsizetype i = 0; i < words.size() && i < 20; ++i)
        if (speller.isMisspelt(words[i]))
            return QStringLiteral("the custom word \"%1\" counts as misspelt").arg(words[i].left(80));
    const QString text = QString::fromUtf8(list.left(4096));
    for (const kit::SpellWord& word : kit::Speller::words(text))
        if (word.position < 0 || word.length <= 0 || word.position + word.length > text.size() ||
            text.mid(word.position, word.length) != word.text)
            return QStringLiteral("a word of the text lies outside it");

    // Written and read again: the same settings and the same words.
    if (!speller.setOptions(options))
        return QStringLiteral("the speller's settings cannot be written");
    const QByteArray listBefore = readDeckBytes(dicts + QStringLiteral("/custom.dic"));
    const bool listWritten = speller.setPersonalWords(words);
    const kit::Speller again(dicts);
    if (!(again.options() == options))
        return QStringLiteral("the language \"%1\" reads back as \"%2\"").arg(options.language.left(80), again.options().language.left(80));
    if (listWritten && again.personalWords() != words)
        return QStringLiteral("the custom dictionary reads back otherwise");
    if (!listWritten && readDeckBytes(dicts + QStringLiteral("/custom.dic")) != listBefore)
        return QStringLiteral("a custom dictionary that could not be read was written over");
    return QString();
}

inline QString checkSettingsInput(const QByteArray& input, const QString& folder)
{
    if (input.isEmpty())
        return QString();
    static const char kinds[] = "IKORTPS";
    char kind = input[0];
    if (!std::strchr(kinds, kind) || kind == 0)
        kind = kinds[uchar(input[0]) % 7];
    const QByteArray bytes = input.mid(1);

    AnswerEveryDialog answers;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/Skins"));
    ResetProgramState();
    SettingsSection = QStringLiteral("QUIZMARK");
    SharedFilesDir = folder;
    AppDataDir = folder;
    MyFilesDir = folder;
    ProgramSettingsPath = folder + QStringLiteral("/QUIZMARK.INI");
    ResetSettingsCache();
    switch (kind) {
    case 'I': {
        if (!writeSettingsInput(ProgramSettingsPath, bytes) ||
            !writeSettingsInput(folder + QStringLiteral("/Skins/Fuzz.skn"), "PanelColor=#123456\nQWidget{}\n"))
            return QStringLiteral("cannot write the input");
        QString problem = checkProgramSettings(folder);
        if (problem.isEmpty()) {
            ResetSettingsCache();
            problem = checkIniRoundTrip(ProgramSettingsPath, folder + QStringLiteral("/copy.ini"));
        }
        ResetSettingsCache();
        return problem;
    }
    case 'K':
        return checkSkin(bytes, folder);
    case 'O': {
        const QString path = SubjectOutlineFile();
        return writeSettingsInput(path, bytes) ? checkOutline(path) : QStringLiteral("cannot write the input");
    }
    case 'R':
        return checkShippedRecord(bytes);
    case 'P': {
        if (!writeSettingsInput(ProgramSettingsPath, bytes))
            return QStringLiteral("cannot write the input");
        const QString problem = checkPrinterChoice();
        ResetSettingsCache();
        return problem;
    }
    case 'S':
        return checkSpeller(bytes, folder);
    default: {
        const QString path = folder + QStringLiteral("/LESSON.int");
        return writeSettingsInput(path, bytes) ? checkIntroduction(path) : QStringLiteral("cannot write the input");
    }
    }
}

} // namespace qm::fuzz
