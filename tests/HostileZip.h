#pragma once

// Zip archives written byte by byte, so that their central directory can claim what a hostile or
// broken tool would: sizes the data does not have, 64-bit sizes through the zip64 extra field,
// member counts whose sizes overflow in sum, more members than the classic end record counts.
// Members are stored (not compressed).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

namespace qm::test {

struct CraftedMember {
    QByteArray name;
    QByteArray data;
    qint64 claimedSize = -1;        // the directory's uncompressed size (as unsigned); -1: the real size
    qint64 claimedCompressed = -1;  // the directory's packed size; -1: the real size
    quint64 rawClaimedSize = 0;     // when not 0, the uncompressed size as given (past 2^63 too)
};

inline quint32 crc32Of(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

inline void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

inline void put64(QByteArray& out, quint64 v)
{
    put32(out, quint32(v & 0xFFFFFFFFu));
    put32(out, quint32(v >> 32));
}

inline QByteArray craftZip(const QList<CraftedMember>& members)
{
    QByteArray out;
    QByteArray directory;
    for (const CraftedMember& m : members) {
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32Of(m.data);
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);  // flags
        put16(out, 0);  // stored
        put32(out, 0);  // time, date
        put32(out, crc);
        put32(out, quint32(m.data.size()));
        put32(out, quint32(m.data.size()));
        put16(out, quint16(m.name.size()));
        put16(out, 0);
        out += m.name;
        out += m.data;

        const quint64 size = m.rawClaimedSize ? m.rawClaimedSize
                                              : quint64(m.claimedSize >= 0 ? m.claimedSize : m.data.size());
        const quint64 packed = quint64(m.claimedCompressed >= 0 ? m.claimedCompressed : m.data.size());
        const bool zip64 = size >= 0xFFFFFFFFu || packed >= 0xFFFFFFFFu;
        QByteArray extra;
        if (zip64) {
            put16(extra, 0x0001);
            put16(extra, 16);
            put64(extra, size);
            put64(extra, packed);
        }
        put32(directory, 0x02014b50);
        put16(directory, 0x0314);  // made by Unix
        put16(directory, zip64 ? 45 : 20);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, zip64 ? 0xFFFFFFFFu : quint32(packed));
        put32(directory, zip64 ? 0xFFFFFFFFu : quint32(size));
        put16(directory, quint16(m.name.size()));
        put16(directory, quint16(extra.size()));
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        put32(directory, (0100644u) << 16);
        put32(directory, offset);
        directory += m.name;
        directory += extra;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // More members than the classic end record counts: the zip64 end record and its locator
    // carry the count, the classic record says 0xFFFF.
    const bool manyMembers = members.size() >= 0xFFFF;
    if (manyMembers) {
        const quint64 zip64End = quint64(out.size());
        put32(out, 0x06064b50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, quint64(members.size()));
        put64(out, quint64(members.size()));
        put64(out, quint64(directory.size()));
        put64(out, directoryOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        put64(out, zip64End);
        put32(out, 1);
    }
    const quint16 count = manyMembers ? quint16(0xFFFF) : quint16(members.size());
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

/// An archive of one stored member whose data is `size` zero bytes that take no room on disk: the
/// data is a hole of a sparse file, as a hostile archive of gigabytes can be made in a few
/// kilobytes. Every size in the archive is true (below 4 GiB: no zip64 fields), so nothing but a
/// limit of the reader's refuses it before it reads the gigabytes. The checksum is left 0: a
/// reader that reads it all fails only at the end.
inline bool writeSparseZip(const QString& path, const QByteArray& name, quint32 size)
{
    QByteArray head;
    put32(head, 0x04034b50);
    put16(head, 20);
    put16(head, 0);
    put16(head, 0);
    put32(head, 0);
    put32(head, 0);
    put32(head, size);
    put32(head, size);
    put16(head, quint16(name.size()));
    put16(head, 0);
    head += name;
    QByteArray directory;
    put32(directory, 0x02014b50);
    put16(directory, 0x0314);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, 0);
    put32(directory, 0);
    put32(directory, size);
    put32(directory, size);
    put16(directory, quint16(name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, (0100644u) << 16);
    put32(directory, 0);
    directory += name;
    const quint64 directoryOffset = quint64(head.size()) + size;
    if (directoryOffset > 0xFFFFFFFEu)
        return false;
    QByteArray end;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, 1);
    put16(end, 1);
    put32(end, quint32(directory.size()));
    put32(end, quint32(directoryOffset));
    put16(end, 0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    // The hole: seeking past the end and writing there leaves the bytes between unallocated.
    if (!file.seek(qint64(directoryOffset)))
        return false;
    return file.write(directory + end) == directory.size() + end.size();
}

} // namespace qm::test
