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

QString MediaContent::notMedia(const QByteArray& head)
{
    QByteArrayView rest(head);
    // Byte-order marks and blank space before the first word.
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
    }
    const QByteArray start = rest.first(std::min<qsizetype>(rest.size(), 64)).toByteArray().toLower();
    for (const char* list : {"#extm3u", "#ext-x-", "[playlist]", "<asx", "<smil", "<mpd", "<?xml", "<playlist",
                             "<rss", "<html", "<!doctype", "<smoothstreamingmedia", "#extinf", "<?wpl"})
        if (start.startsWith(list))
            return QStringLiteral("it is a playlist or a streaming manifest, which names other files or web addresses");
    // Every sound and film format starts with binary header fields; a file of nothing but text
    // that names addresses or paths is a list of other files (the framework reads such a list
    // and follows it), never something to play.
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
    }
    return QString();
}

QString MediaContent::refusal(const QString& path)
{
    const std::optional<QByteArray> bytes = head(path, HeadBytes);
    if (!bytes)
        return QStringLiteral("it could not be read");
    return notMedia(*bytes);
}

} // namespace qm::kit
