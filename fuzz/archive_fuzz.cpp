// libFuzzer target for opening compiled study and test archives: any bytes are listed, unpacked
// (when their members claim at most a few megabytes) or refused with a message; never a crash,
// never a file outside the work folder, never more written than the members claim. What unpacks
// is then opened through the deck load, which reads the archive's options member or test settings
// and the deck. The same bytes are also an existing test-result file that a finished test adds its
// answers to: the earlier members stay as they were, or the file is refused and left alone.
// Inputs that begin with "QMMANY" describe an archive too large for an input (tens of thousands of
// members, members that claim gigabytes): the target builds it, so that the checks on the member
// count and on each member's size by its kind are reached.

#include "fuzz/StoreChecks.h"

#include <QTemporaryDir>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

uint32_t crc32Of(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t read16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t read32(const uint8_t* p)
{
    return read16(p) | read16(p + 2) << 16;
}

void write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

/// Puts the right checksum into the local and central headers of every stored, unencrypted member
/// whose data lies whole in the input. A changed byte of a member then reaches what reads the
/// member (a deck, a test's settings, study options) instead of ending at the unpacker's check.
void repairStoredChecksums(uint8_t* data, size_t size)
{
    for (size_t at = 0; at + 30 <= size; ++at) {
        if (std::memcmp(data + at, "PK\x03\x04", 4) != 0)
            continue;
        const uint32_t flags = read16(data + at + 6);
        const uint32_t method = read16(data + at + 8);
        const size_t stored = read32(data + at + 18);
        const size_t body = at + 30 + read16(data + at + 26) + read16(data + at + 28);
        if ((flags & 1) || (flags & 8) || method != 0 || stored != read32(data + at + 22) || body > size ||
            stored > size - body)
            continue;
        const uint32_t crc = crc32Of(data + body, stored);
        write32(data + at + 14, crc);
        for (size_t c = 0; c + 46 <= size; ++c)
            if (std::memcmp(data + c, "PK\x01\x02", 4) == 0 && read32(data + c + 42) == at)
                write32(data + c + 16, crc);
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    // Most mutants get their checksums mended; the rest still try the unpacker's own checks.
    if (seed % 4 != 0)
        repairStoredChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkArchiveInput(bytes, dir.filePath(QStringLiteral("run")),
                                                        dir.filePath(QStringLiteral("result")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "archive_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
