#include "kit/base/MediaContent.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qm::kit {

std::optional<QByteArray> MediaContent::head(const QString& path, qsizetype size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    QByteArray head;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        head.resize(size);
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, head.data() + got, size_t(size - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        head.truncate(got);
    } else {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return head;
}

namespace {

bool at(QByteArrayView bytes, qsizetype offset, QByteArrayView signature)
{
    return bytes.size() >= offset + signature.size() && bytes.sliced(offset, signature.size()) == signature;
}

/// Whether the first bytes are those of a type the program plays (its sound and film types, by
/// their headers): WAVE, MIDI and RMI, AIFF, AU/SND, MPEG audio (MP1/2/3, with or without a tag),
/// MPEG programme and transport streams, QuickTime/MP4 and ASF.
bool playedType(QByteArrayView head)
{
    if (at(head, 0, "RIFF") || at(head, 0, "RF64"))
        return at(head, 8, "WAVE") || at(head, 8, "AVI ") || at(head, 8, "RMID");
    if (at(head, 0, "FORM"))
        return at(head, 8, "AIFF") || at(head, 8, "AIFC");
    if (at(head, 0, ".snd") || at(head, 0, "MThd") || at(head, 0, "ID3"))
        return true;
    if (at(head, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"))
        return true;
    if (at(head, 0, QByteArrayView("\0\0\x01\xBA", 4)) || at(head, 0, QByteArrayView("\0\0\x01\xB3", 4)))
        return true;
    if (head.size() > 188 && head[0] == 0x47 && head[188] == 0x47)
        return true;
    for (const char* box : {"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"})
        if (at(head, 4, box))
            return true;
    // MPEG audio frames, after the zero bytes some encoders put first.
    qsizetype i = 0;
    while (i < head.size() && head[i] == 0)
        ++i;
    return i + 1 < head.size() && static_cast<unsigned char>(head[i]) == 0xFF &&
           (static_cast<unsigned char>(head[i + 1]) & 0xE0) == 0xE0 && (head[i + 1] & 0x06) != 0;
}

/// What a file of a type the program does not play holds, as far as its first bytes tell.
QString whatItIs(QByteArrayView head)
{
    struct Kind {
        qsizetype offset;
        QByteArrayView signature;
        const char* what;
    };
    static const Kind kinds[] = {
        {0, "OggS", "it is an Ogg sound or film, a type Quizmark does not play"},
        {0, "fLaC", "it is a FLAC sound, a type Quizmark does not play"},
        {0, "\x1A\x45\xDF\xA3", "it is a Matroska or WebM film, a type Quizmark does not play"},
        {0, "\xFF\xD8\xFF", "it is a JPEG picture"},
        {0, "\x89PNG", "it is a PNG picture"},
        {0, "GIF8", "it is a GIF picture"},
        {0, "BM", "it is a BMP picture"},
        {0, "{\\rtf", "it is a rich-text document"},
        {0, "%PDF", "it is a PDF document"},
        {0, "PK\x03\x04", "it is a compressed archive"},
        {0, "\x7F" "ELF", "it is a program"},
        {0, "MZ", "it is a program"},
    };
    for (const Kind& kind : kinds)
        if (at(head, kind.offset, kind.signature))
            return QString::fromLatin1(kind.what);
    return QString();
}

} // namespace

QString MediaContent::notMedia(const QByteArray& head)
{
    // Only the types the program plays go on to the framework: it decides by content and would
    // follow anything else it recognises (a playlist, a manifest, a session description) to the
    // network or to whatever file it names.
    if (playedType(head))
        return QString();
    if (const QString what = whatItIs(head); !what.isEmpty())
        return what;
    QByteArrayView rest(head);
    // Byte-order marks, blank space and comments before the first word.
    for (bool again = true; again;) {
        again = false;
        for (const QByteArrayView bom : {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"), QByteArrayView("\xFE\xFF")})
            if (rest.startsWith(bom)) {
                rest = rest.sliced(bom.size());
                again = true;
            }
        while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' ||
                                   rest.front() == '\n' || rest.front() == '\f' || rest.front() == '\0')) {
            rest = rest.sliced(1);
            again = true;
        }
        if (rest.startsWith("<!--")) {
            const qsizetype close = rest.indexOf("-->");
            rest = close < 0 ? QByteArrayView() : rest.sliced(close + 3);
            again = true;
        }
    }
    const QByteArray start = rest.first(std::min<qsizetype>(rest.size(), 64)).toByteArray().toLower();
    for (const char* list : {"#extm3u", "#ext-x-", "[playlist]", "<asx", "<smil", "<mpd", "<?xml", "<playlist",
                             "<rss", "<html", "<!doctype", "<smoothstreamingmedia", "#extinf", "<?wpl", "[reference]"})
        if (start.startsWith(list))
            return QStringLiteral("it is a playlist or a streaming manifest, which names other files or web addresses");
    if (start.startsWith("v=0"))
        return QStringLiteral("it is a session description, which names a stream on the network");
    const bool text = !head.isEmpty() && std::all_of(head.cbegin(), head.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
    });
    if (text) {
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray word = line.trimmed().toLower();
            if (word.contains("://") || word.startsWith('/') || word.startsWith('\\') || word.startsWith("file:") ||
                word.startsWith("~/"))
                return QStringLiteral("it is text that names other files or web addresses");
        }
        return QStringLiteral("it is text");
    }
    if (head.isEmpty())
        return QStringLiteral("it is empty");
    return QStringLiteral("its content is none of the types Quizmark plays: WAVE, MIDI, AIFF, AU, MPEG audio (MP3), "
                          "AVI, MPEG, QuickTime and ASF");
}

QString MediaContent::refusal(const QString& path)
{
    const std::optional<QByteArray> bytes = head(path, HeadBytes);
    if (!bytes)
        return QStringLiteral("it could not be read");
    return notMedia(*bytes);
}

} // namespace qm::kit
