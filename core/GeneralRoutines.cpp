#include "core/GeneralRoutines.h"

#include "core/Globals.h"
#include "kit/base/Clock.h"
#include "kit/base/Shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <utility>

namespace qm {

// ---------------------------------------------------------------- random numbers

namespace {

std::optional<quint32>& fixedSeedSlot()
{
    static std::optional<quint32> seed;
    return seed;
}

} // namespace

void SetFixedRandomSeedForTests(std::optional<quint32> seed)
{
    fixedSeedSlot() = seed;
}

void RandomizeFromClock()
{
    if (fixedSeedSlot()) {
        RandSeed = *fixedSeedSlot();
        return;
    }
    // The low 32 bits of the monotonic high-resolution counter (nanoseconds): they differ between
    // any two calls, so every refill of the shuffle table starts a fresh stream.
    RandSeed = static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count());
}

double PlatformRandom()
{
    RandSeed = RandSeed * 134775813u + 1u; // quint32 arithmetic: modulo 2^32
    return static_cast<double>(RandSeed) / 4294967296.0;
}

int ShuffledRandom(int n, int reseed)
{
    if (reseed == 1) {
        RandomizeFromClock();
        for (int i = 1; i <= 197; ++i)
            ShuffleTable[i] = PlatformRandom();
        ReseedRandom = 0;
    }
    const int index = static_cast<int>(PlatformRandom() * 197.0) + 1;
    const double x = ShuffleTable[index];
    ShuffleTable[index] = PlatformRandom();
    // Extended precision, truncated toward zero: n = 0 and n = 1 both give 0. Extended arithmetic
    // costs a hundred cycles a draw (the truncation switches the FPU's rounding mode), and a deck
    // opened the first time draws 36 times a pair: double precision gives the same integer
    // wherever the product is not within a hair of one, and the extended form decides the rest.
    const double quick = (static_cast<double>(n) - 0.001) * x;
    const double whole = std::trunc(quick);
    if (quick - whole > 1e-6 && whole + 1.0 - quick > 1e-6)
        return static_cast<int>(whole);
    const long double scaled = (static_cast<long double>(n) - 0.001L) * static_cast<long double>(x);
    return static_cast<int>(std::trunc(scaled));
}

void AppendNumber(QString& out, qint64 value, int width)
{
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    // Unsigned, so that the lowest value has a magnitude too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    const auto length = static_cast<qsizetype>(end - p);
    const qsizetype pad = width > length ? width - length : 0;
    const qsizetype at = out.size();
    out.resize(at + pad + length);
    QChar* to = out.data() + at;
    std::fill(to, to + pad, QLatin1Char(' '));
    for (qsizetype i = 0; i < length; ++i)
        to[pad + i] = QLatin1Char(p[i]);
}

namespace {

/// count symbols drawn into out, as RandomString describes them.
void drawSymbols(char16_t* out, int count, int kind)
{
    // A fixed table in a local buffer: symbols are drawn for every pair of a deck opened the
    // first time, where building the table as a QString cost more than the draws themselves.
    static constexpr char16_t digits[] = u"0123456789";
    static constexpr char16_t letters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    char16_t table[62];
    int size = 0;
    if (kind == 1 || kind == 3)
        for (int i = 0; i < 10; ++i)
            table[size++] = digits[i];
    if (kind == 2 || kind == 3)
        for (int i = 0; i < 52; ++i)
            table[size++] = letters[i];

    for (int e = size - 1; e >= 1; --e)
        std::swap(table[e], table[ShuffledRandom(e - 1, 0)]);

    for (int i = 0; i < count; ++i)
        out[i] = table[ShuffledRandom(size, 0)];

    if (kind == 1 && out[0] == u'0')
        out[0] = char16_t(u'1' + ShuffledRandom(9, 0));
}

} // namespace

QString RandomString(int count, int kind)
{
    if ((kind < 1 || kind > 3) || count <= 0)
        return QString();
    QString result(count, Qt::Uninitialized);
    drawSymbols(reinterpret_cast<char16_t*>(result.data()), count, kind);
    return result;
}

int RandomNumber(int count)
{
    char16_t symbols[9];
    count = std::clamp(count, 1, 9);
    drawSymbols(symbols, count, 1);
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (symbols[i] - u'0');
    return value;
}

// ---------------------------------------------------------------- dates and times

void ShortDateOrderOfFormat(const QString& format, int* order, QString* separator)
{
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    int result = 0;
    if (y >= 0 && m >= 0 && d >= 0 && y < m && m < d)
        result = 2;
    else if (d >= 0 && m >= 0 && d < m)
        result = 1;
    QString sep = QStringLiteral("/");
    bool inQuote = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && !c.isLetter() && !c.isSpace()) {
            sep = QString(c);
            break;
        }
    }
    if (order)
        *order = result;
    if (separator)
        *separator = sep;
}

QString FormatShortDate(const QString& date)
{
    int order = 0;
    QString separator;
    ShortDateOrderOfFormat(QLocale().dateFormat(QLocale::ShortFormat), &order, &separator);
    return FormatShortDateAs(date, order, separator);
}

QString FormatShortDateAs(const QString& date, int order, const QString& separator)
{
    const bool full = date.size() == 8;
    const QString yyyy = full ? date.mid(0, 4) : QStringLiteral("xxxx");
    const QString mm = full ? date.mid(4, 2) : QStringLiteral("xx");
    const QString dd = full ? date.mid(6, 2) : QStringLiteral("xx");
    switch (order) {
    case 1:
        return dd + separator + mm + separator + yyyy;
    case 2:
        return yyyy + separator + mm + separator + dd;
    default:
        return mm + separator + dd + separator + yyyy;
    }
}

int TimeOfDayNumber()
{
    const QTime time = kit::Clock::now().time();
    return time.hour() * 10000 + time.minute() * 100 + time.second();
}

int TodayNumber()
{
    const QDate date = kit::Clock::today();
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// ---------------------------------------------------------------- text

QString TrimToWord(const QString& text)
{
    if (text.size() < 290)
        return text;
    const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return QString();
    return text.left(blank + 1);
}

namespace {

/// Replaces the first occurrence of part until there is none. Removing one occurrence can form a
/// new one only where it touched the text before it, so the search restarts just before it.
QString replaceRepeatedly(const QString& text, const QString& part, const QString& replacement)
{
    if (part.isEmpty())
        return text;
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = out.indexOf(part, from);
        if (at < 0)
            break;
        out.replace(at, part.size(), replacement);
        from = qMax<qsizetype>(0, at - part.size() + 1);
    }
    return out;
}

} // namespace

QString RemoveAll(const QString& text, const QString& part)
{
    return replaceRepeatedly(text, part, part == LineBreak ? QStringLiteral(" ") : QString());
}

QString ReplaceAll(const QString& text, const QString& part, const QString& replacement)
{
    if (part.isEmpty())
        return text;
    if (replacement.contains(part)) {
        // Replacing until none is left would never end; one pass is the only sensible answer.
        QString out = text;
        return out.replace(part, replacement);
    }
    return replaceRepeatedly(text, part, replacement);
}

QString CopyLeft(const QString& text, int count)
{
    return text.left(qMax(0, count));
}

bool SameTextAscii(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    auto upper = [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
    };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

int LastPos(const QString& part, const QString& text)
{
    if (part.isEmpty())
        return 0;
    return static_cast<int>(text.lastIndexOf(part)) + 1;
}

// ---------------------------------------------------------------- files and folders

namespace {

constexpr QDir::Filters EveryEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

void FindNewestFile(const QString& folder, const QString& name)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir())
        return;
    const QString namePart = QFileInfo(name).fileName();
    const QFileInfoList entries = QDir(folder).entryInfoList(EveryEntry, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // The name is looked for in the path with the entry's name in lower case (a name given in
        // lower case matches any case); the path kept is the real one, so that it can be opened.
        const QString matchPath = folder + QLatin1Char('/') + entry.fileName().toLower();
        const QString realPath = folder + QLatin1Char('/') + entry.fileName();
        if (matchPath.contains(namePart)) {
            const QFileInfo newest(NewestFileAge);
            if (NewestFileAge.isEmpty() || !newest.exists() || entry.lastModified() > newest.lastModified())
                NewestFileAge = realPath;
        }
        // A linked folder is not entered: it may lead back up the tree.
        if (entry.isDir() && !entry.isSymLink())
            FindNewestFile(realPath, name);
    }
}

namespace {

/// A name in folder that is not taken yet: the name itself, else "Copy of name", "Copy (2) of
/// name", and so on.
QString freeTarget(const QString& folder, const QString& fileName)
{
    auto taken = [](const QString& path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(fsPath(path), ec));
    };
    QString target = folder + QLatin1Char('/') + fileName;
    if (!taken(target))
        return target;
    target = folder + QStringLiteral("/Copy of ") + fileName;
    for (int n = 2; taken(target); ++n)
        target = folder + QStringLiteral("/Copy (") + QString::number(n) + QStringLiteral(") of ") + fileName;
    return target;
}

bool copyEntry(const QFileInfo& source, const QString& toFolder)
{
    if (source.isDir() && !source.isSymLink()) {
        // A folder copied into itself would grow for ever.
        const QString from = source.canonicalFilePath();
        const QString into = QFileInfo(toFolder).canonicalFilePath();
        if (into == from || into.startsWith(from + QLatin1Char('/')))
            return false;
    }
    const QString target = freeTarget(toFolder, source.fileName());
    if (source.isDir() && !source.isSymLink()) {
        if (!QDir().mkdir(target))
            return false;
        bool ok = true;
        const QFileInfoList entries = QDir(source.filePath()).entryInfoList(EveryEntry, QDir::Name);
        for (const QFileInfo& entry : entries)
            ok = copyEntry(entry, target) && ok;
        return ok;
    }
    // QFile::copy never replaces an existing file.
    return QFile::copy(source.filePath(), target);
}

} // namespace

bool ShellCopyFiles(const QString& from, const QString& to)
{
    const QFileInfo fromInfo(from);
    const QString folder = fromInfo.path();
    QString pattern = fromInfo.fileName();
    if (!QDir(to).exists() && !QDir().mkpath(to))
        return false;
    QFileInfoList sources;
    if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
        // "*.*" means every file on Windows, also one without an extension.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        sources = QDir(folder).entryInfoList({pattern}, EveryEntry, QDir::Name);
    } else {
        if (!fromInfo.exists())
            return false;
        sources.append(fromInfo);
    }
    bool ok = true;
    for (const QFileInfo& source : sources)
        ok = copyEntry(source, to) && ok;
    return ok;
}

namespace {

[[noreturn]] void deleteFailed(const std::filesystem::path& path, const std::error_code& ec)
{
    throw std::runtime_error("Cannot delete " + path.string() + ": " + ec.message());
}

void deleteTree(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A read-only folder would keep its entries; its owner may always make it writable again.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::directory_iterator it(folder, ec);
    if (ec)
        deleteFailed(folder, ec);
    for (const fs::directory_entry& entry : it) {
        const fs::file_status status = entry.symlink_status(ec);
        if (ec)
            deleteFailed(entry.path(), ec);
        if (fs::is_directory(status)) {
            deleteTree(entry.path());
        } else if (!fs::remove(entry.path(), ec) || ec) {
            // A link is removed as a link: its target is never touched.
            deleteFailed(entry.path(), ec);
        }
    }
    if (!fs::remove(folder, ec) || ec)
        deleteFailed(folder, ec);
}

} // namespace

void DeleteFolderTree(const QString& folder)
{
    namespace fs = std::filesystem;
    if (folder.isEmpty())
        return;
    QString clean = folder;
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    const fs::path path = fsPath(clean);
    std::error_code ec;
    // Callers build the folder from settings; an empty setting must never make it the whole disk
    // or the user's home.
    if (clean == QLatin1String("/") || QDir::cleanPath(clean) == QDir::cleanPath(QDir::homePath()))
        throw std::runtime_error("Refusing to delete " + path.string());
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_symlink(status)) {
        // The folder named is itself a link: only the link goes.
        if (!fs::remove(path, ec) || ec)
            deleteFailed(path, ec);
        return;
    }
    if (!fs::is_directory(status))
        return;
    deleteTree(path);
}

int RunAndWait(const QString& program, const QStringList& arguments)
{
    return kit::Shell::runAndWait(program, arguments);
}

} // namespace qm
