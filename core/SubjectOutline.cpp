#include "core/SubjectOutline.h"

#include "core/Globals.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

QString SubjectOutlineFile()
{
    return MyFilesDir + QLatin1Char('/') + SubjectOutlineFileName;
}

QList<OutlineLine> ParseSubjectOutline(const QString& text)
{
    QList<OutlineLine> result;
    int previous = -1;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        int level = 0;
        while (level < line.size() && (line[level] == QLatin1Char('\t') || line[level] == QLatin1Char(' ')))
            ++level;
        const QString nodeText = line.mid(level);
        if (nodeText.isEmpty())
            continue;
        // A jump of several levels would have no parent to hang below: the node goes one level
        // below the line before it rather than being dropped.
        level = qMin(level, previous + 1);
        result.append(OutlineLine{level, nodeText});
        previous = level;
    }
    return result;
}

QString SubjectOutlineText(const QList<OutlineLine>& lines)
{
    QString text;
    for (const OutlineLine& line : lines) {
        text += QString(qMax(line.level, 0), QLatin1Char('\t'));
        text += line.text;
        text += QStringLiteral("\r\n");
    }
    return text;
}

bool ReadSubjectOutlineFile(const QString& path, QList<OutlineLine>* lines, kit::TextEncoding* encoding,
                            QString* error)
{
    bool missing = false;
    const std::optional<QByteArray> bytes =
        kit::Paths::readRegular(path, kit::FileLimits::SubjectOutline, error, &missing);
    if (!bytes) {
        if (missing && error)
            error->clear();
        return false;
    }
    const kit::DecodedText decoded = kit::decodeText(*bytes);
    if (encoding)
        *encoding = decoded.encoding;
    *lines = ParseSubjectOutline(decoded.text);
    return true;
}

bool WriteSubjectOutlineFile(const QString& path, const QList<OutlineLine>& lines, kit::TextEncoding encoding,
                             QString* error)
{
    const QString text = SubjectOutlineText(lines);
    // A path with a character Windows-1252 has no byte for would come back as '?' and be lost.
    if (encoding == kit::TextEncoding::Windows1252 && !kit::fitsWindows1252(text))
        encoding = kit::TextEncoding::Utf8;
    // A first node whose text begins with U+FEFF would read back as a byte-order mark, and lose it.
    // In Windows-1252 a first node beginning with "ï»¿" is written as the bytes of a UTF-8
    // byte-order mark, and would read back as UTF-8: UTF-8 holds it as it is.
    if (encoding == kit::TextEncoding::Windows1252 && text.startsWith(QStringLiteral("\u00EF\u00BB\u00BF")))
        encoding = kit::TextEncoding::Utf8;
    if (encoding == kit::TextEncoding::Utf8 && text.startsWith(QChar(0xFEFF)))
        encoding = kit::TextEncoding::Utf8Bom;
    return kit::AtomicFile::write(path, kit::encodeText(text, encoding), kit::FileLimits::SubjectOutline, error);
}

bool IsDeckNodeText(const QString& text)
{
    return text.contains(QLatin1String(":\\")) || text.startsWith(QLatin1Char('/'));
}

int OutlineNodeImage(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return 0;
    // Decks copied from Windows (and the shipped samples) often carry upper-case extensions.
    if (path.endsWith(QLatin1String(".qzs"), Qt::CaseInsensitive))
        return 1;
    if (path.endsWith(QLatin1String(".qzz"), Qt::CaseInsensitive))
        return 2;
    if (path.endsWith(QLatin1String(".qzu"), Qt::CaseInsensitive))
        return 4;
    return 3;
}

QString OutlineDecoration(const QString& lastDayUsed, bool leitner, const QString& dueDate, const QString& dueCount)
{
    QString text = QStringLiteral(" - ") + lastDayUsed;
    if (leitner)
        text += QStringLiteral(" Review Date: ") + dueDate + QStringLiteral(" (") + dueCount + QLatin1Char(')');
    return text;
}

int OutlineWindowPosition(int position, int screenExtent)
{
    return position > screenExtent - 50 ? 10 : position;
}

} // namespace qm
