#include "core/DeckFileNames.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace qm {

namespace {

// Room for the rest of a temporary name after the stem: ".qm-renumber-", two numbers of up to ten
// digits, "-" and ".tmp".
constexpr qsizetype TemporaryStemBytes = DeckFileNames::MaxTemporaryNameBytes - 40;
// "~" and the hash that follow a cut name.
constexpr qsizetype HashMarkBytes = 13;

/// text when it fits bytes, else its start and "~" and a hash of the whole of it, together at most
/// bytes long.
QString fitted(const QString& text, qsizetype bytes)
{
    if (DeckFileNames::nameBytes(text) <= bytes)
        return text;
    return DeckFileNames::cutToBytes(text, bytes - HashMarkBytes) + QLatin1Char('~') + DeckFileNames::shortHash(text);
}

} // namespace

qsizetype DeckFileNames::nameBytes(const QString& fileName)
{
    return QFile::encodeName(fileName).size();
}

QString DeckFileNames::cutToBytes(QString text, qsizetype bytes)
{
    while (!text.isEmpty() && nameBytes(text) > bytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

QString DeckFileNames::shortHash(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
}

qsizetype DeckFileNames::nameMaxOf(const QString& folder)
{
    // A folder that cannot be asked (gone, or the system has no answer) gets the common limit; no
    // name is ever made longer than that.
    const long max = ::pathconf(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                                _PC_NAME_MAX);
    return max > 0 && max < 255 ? qsizetype(max) : 255;
}

DeckFileNames::DeckFileNames(const QString& deckPath)
{
    const QFileInfo info(deckPath);
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
    m_stem = m_fileName.left(std::max<qsizetype>(0, m_fileName.size() - 4));
    m_sideStem = key(m_stem);
    m_temporaryPrefix = fitted(m_sideStem, TemporaryStemBytes) + QStringLiteral(".qm-renumber-");
}

qsizetype DeckFileNames::nameMax() const
{
    if (m_nameMax < 0)
        m_nameMax = nameMaxOf(m_folder);
    return m_nameMax;
}

QString DeckFileNames::besideName(const QString& suffix, qsizetype room) const
{
    const qsizetype bytes = nameMax() - room - nameBytes(suffix);
    return fitted(m_fileName, bytes) + suffix;
}

QString DeckFileNames::fullBesideName(const QString& suffix) const
{
    const QString name = m_fileName + suffix;
    return nameBytes(name) <= nameMax() ? name : QString();
}

QString DeckFileNames::sideFileName(const QString& side, int pairNo, const QString& ext) const
{
    return m_sideStem + side + QString::number(pairNo) + ext;
}

std::optional<QString> DeckFileNames::afterStem(const QString& fileName) const
{
    if (m_stem.isEmpty())
        return fileName;
    if (!key(fileName).startsWith(m_sideStem))
        return std::nullopt;
    // Upper-casing never shortens a text, so the stem ends at or before sideStem's length in the
    // name's own letters; the longest start that upper-cases to the side stem is it.
    for (qsizetype split = std::min(m_sideStem.size(), fileName.size()); split > 0; --split)
        if (key(fileName.left(split)) == m_sideStem)
            return fileName.mid(split);
    return std::nullopt;
}

std::optional<DeckFileNames::SideFile> DeckFileNames::sideFile(const QString& fileName) const
{
    static const QRegularExpression rest(QStringLiteral("^([QA])([0-9]+)(\\.(?:RTF|WAV|JPG))$"));
    const std::optional<QString> after = afterStem(fileName);
    if (!after)
        return std::nullopt;
    const QRegularExpressionMatch m = rest.match(key(*after));
    if (!m.hasMatch())
        return std::nullopt;
    return SideFile{m.captured(1).front(), m.captured(2), m.captured(3)};
}

bool DeckFileNames::isSetFile(const QString& fileName) const
{
    static const QRegularExpression own(QStringLiteral("^\\.(QZS|QZU|QZD|INT)$"));
    const std::optional<QString> after = afterStem(fileName);
    return after && (own.match(key(*after)).hasMatch() || isSideFile(fileName));
}

QString DeckFileNames::temporaryName(qint64 pid, int count) const
{
    return m_temporaryPrefix + QString::number(pid) + QLatin1Char('-') + QString::number(count) +
           QStringLiteral(".tmp");
}

bool DeckFileNames::isTemporaryName(const QString& fileName) const
{
    static const QRegularExpression rest(QStringLiteral("^[0-9]{1,10}-[0-9]{1,10}\\.tmp$"));
    return fileName.startsWith(m_temporaryPrefix) &&
           rest.match(QStringView(fileName).mid(m_temporaryPrefix.size())).hasMatch();
}

bool DeckFileNames::isSharedTemporaryName(const QString& fileName)
{
    static const QRegularExpression shared(QStringLiteral("^qm-renumber-[0-9]{1,10}-[0-9]{1,10}\\.tmp$"));
    return shared.match(fileName).hasMatch();
}

} // namespace qm
