#include "core/DeckFileNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qm {

namespace {

// Room for the rest of a temporary name after the stem: ".qm-renumber-", two numbers of up to ten
// digits, "-" and ".tmp".
constexpr qsizetype TemporaryStemBytes = DeckFileNames::MaxTemporaryNameBytes - 40;

/// text cut at a character boundary so that its UTF-8 form holds at most bytes bytes.
QString cutToBytes(QString text, qsizetype bytes)
{
    while (text.toUtf8().size() > bytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

} // namespace

DeckFileNames::DeckFileNames(const QString& deckPath)
{
    const QFileInfo info(deckPath);
    m_folder = info.absolutePath();
    const QString name = info.fileName();
    m_stem = name.left(std::max<qsizetype>(0, name.size() - 4));
    m_sideStem = key(m_stem);
    m_temporaryPrefix = cutToBytes(m_sideStem, TemporaryStemBytes) + QStringLiteral(".qm-renumber-");
}

QString DeckFileNames::sideFileName(const QString& side, int pairNo, const QString& ext) const
{
    return m_sideStem + side + QString::number(pairNo) + ext;
}

std::optional<QString> DeckFileNames::afterStem(const QString& fileName) const
{
    if (m_stem.isEmpty() || !key(fileName).startsWith(m_sideStem))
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
    return !m_stem.isEmpty() && fileName.startsWith(m_temporaryPrefix) &&
           rest.match(QStringView(fileName).mid(m_temporaryPrefix.size())).hasMatch();
}

bool DeckFileNames::isSharedTemporaryName(const QString& fileName)
{
    static const QRegularExpression shared(QStringLiteral("^qm-renumber-[0-9]{1,10}-[0-9]{1,10}\\.tmp$"));
    return shared.match(fileName).hasMatch();
}

} // namespace qm
