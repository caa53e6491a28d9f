/*
 * Tests ZipArchive on archives made in three ways. Some come from ZipArchive itself, some from
 * direct libzip calls with raw names, link attributes or a streamed source of zeros, and some from
 * hand-built byte images from the HostileZip helpers. The cases cover password round trips,
 * refused names and links, damaged or hostile size claims, zip bombs, member and size limits,
 * stopping through Ending or a progress callback, not writing through links, and exchange with
 * Info-ZIP. Most refused cases also check that the output folder stays empty, so nothing is
 * written before the refusal.
 */
#include "kit/base/Ending.h"
#include "kit/base/ZipArchive.h"
#include "tests/HostileZip.h"
#include "tests/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

using qm::kit::ZipArchive;
using Result = qm::kit::ZipArchive::Result;
using qm::kit::Ending;
using qm::kit::FileLimit;
namespace FileLimits = qm::kit::FileLimits;

namespace {

// Builds an archive the way a hostile or foreign tool could: names and attributes as given.
void makeRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& members, bool asLink = false)
{
    // libzip reads the sources only in zip_close, so each member's bytes are kept in keep until
    // then. zip_source_buffer with a last argument of 0 does not take ownership.
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(z);
    QList<QByteArray> keep;
    for (const auto& [name, data] : members) {
        keep.append(data);
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), keep.last().size(), 0);
        // ZIP_FL_OVERWRITE lets a member replace an earlier one of the same name instead of
        // failing.
        const zip_int64_t i = zip_file_add(z, name.constData(), s, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        // The Unix mode sits in the top 16 bits of the external attributes; S_IFLNK marks the
        // member as a symbolic link.
        if (asLink)
            zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    QCOMPARE(zip_close(z), 0);
}

/// Zeros made on demand, so an archive with a huge member is built without holding it in memory.
struct Zeros {
    zip_uint64_t size = 0;
    zip_uint64_t done = 0;
    zip_error_t error{};
};

// The callback behind zip_source_function. libzip calls it with commands, and it answers only
// those named in the SUPPORTS bitmap.
zip_int64_t zerosSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* z = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Resetting on open lets the source be read again from the start.
        z->done = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Hands out at most what is left; at the end this is 0, which libzip takes as end of data.
        const zip_uint64_t n = std::min(length, z->size - z->done);
        std::memset(data, 0, n);
        z->done += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        // Reporting the size up front tells libzip the member's uncompressed size before it reads.
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&z->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the list of commands.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // Any other command is reported as unsupported.
        return -1;
    }
}

/// An archive with one deflated member of size zero bytes (a zip bomb when large).
void makeZerosArchive(const QString& path, const char* name, qint64 size)
{
    // zeros lives on the stack, and zip_close reads the source, so it must stay alive until
    // zip_close returns.
    Zeros zeros;
    zeros.size = zip_uint64_t(size);
    zip_error_init(&zeros.error);
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    QVERIFY(z);
    zip_source_t* s = zip_source_function(z, zerosSource, &zeros);
    QVERIFY(s);
    QVERIFY(zip_file_add(z, name, s, ZIP_FL_OVERWRITE) >= 0);
    QCOMPARE(zip_close(z), 0);
    zip_error_fini(&zeros.error);
}

/// The process's peak resident memory so far, in bytes.
qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The multiplication treats ru_maxrss as a count of kilobytes. The figure only ever rises,
    // which is why the memory test runs first.
    return qint64(usage.ru_maxrss) * 1024;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

/// The archive with its end record's member count set to realCount, and a comment that holds a
/// second, fake end record whose count is fakeCount: what a hostile tool writes to slip a large
/// directory past a reader that believes the last record it finds.
QByteArray withFakeEndRecord(QByteArray archive, quint16 realCount, quint16 fakeCount)
{
    // Assumes a plain 22-byte end record at the very end. Offsets 8 and 10 hold the member counts
    // on this disk and in all, and offset 20 holds the comment length.
    const qsizetype at = archive.size() - 22;
    QByteArray fake = archive.mid(at);
    qToLittleEndian<quint16>(realCount, archive.data() + at + 8);
    qToLittleEndian<quint16>(realCount, archive.data() + at + 10);
    // Setting the comment length to 22 turns the appended copy into the real record's comment.
    qToLittleEndian<quint16>(quint16(fake.size()), archive.data() + at + 20);
    qToLittleEndian<quint16>(fakeCount, fake.data() + 8);
    qToLittleEndian<quint16>(fakeCount, fake.data() + 10);
    // With realCount 20 and fakeCount 2, a reader that trusts the last record it finds counts 2
    // members.
    return archive + fake;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A missing file gives a marker text rather than empty bytes, so a comparison with expected
    // content fails visibly.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    // First: it watches the process's peak memory, which earlier tests could raise.
    void largeMemberStreamsInBoundedMemory();
    void encryptedRoundTrip();
    void wrongOrMissingPassword_data();
    void wrongOrMissingPassword();
    void replaceMemberKeepsOthers();
    void unsafeNames_data();
    void unsafeNames();
    void linkMemberRefused();
    void notAnArchive();
    void cutShortIsDamaged();
    void hostileClaims_data();
    void hostileClaims();
    void sumOfClaimsOverflows();
    void zipBombRefusedBeforeWriting();
    void bombLimits_data();
    void bombLimits();
    void limitsRefuseBeforeWriting_data();
    void limitsRefuseBeforeWriting();
    void readRefusesAMemberPastItsLimitUnread();
    void fakeEndRecordInCommentCountsNoLess_data();
    void fakeEndRecordInCommentCountsNoLess();
    void unpackStopsWhenTheProgramEnds();
    void unpackReportsProgressAndStopsWhenAsked_data();
    void unpackReportsProgressAndStopsWhenAsked();
    void unpackNeverWritesThroughALink();
    void interoperatesWithInfoZip();
};

void TestZipArchive::largeMemberStreamsInBoundedMemory()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.qzz"));
    const qint64 size = 48 * 1024 * 1024;  // below the zip-bomb limit, so it is unpacked
    // 48 MiB of zeros packs to under 1 MiB, as the next line checks.
    makeZerosArchive(path, "BIG.WAV", size);
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    // Measured just before unpacking, so only growth during extraction counts.
    const qint64 before = peakMemory();
    const QString out = dir.filePath(QStringLiteral("work"));
    QString error;
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error), Result::Ok);
    QCOMPARE(QFileInfo(out + QStringLiteral("/BIG.WAV")).size(), size);
    // Streamed in chunks: the member never sits whole in memory.
    QVERIFY2(peakMemory() - before < 16 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 bytes").arg(peakMemory() - before)));
}

void TestZipArchive::cutShortIsDamaged()
{
    QTemporaryDir dir;
    const QString whole = dir.filePath(QStringLiteral("whole.qzz"));
    QCOMPARE(ZipArchive::addOrReplace(whole, QStringLiteral("DECK.QZS"), QByteArray(4000, 'q'), QStringLiteral("pw")),
             Result::Ok);
    const QString cut = dir.filePath(QStringLiteral("cut.qzz"));
    // Cutting the file in half drops the central directory at its end, so even listing fails.
    writeBytes(cut, fileBytes(whole).left(int(QFileInfo(whole).size() / 2)));
    QString error;
    Result why = Result::Ok;
    QVERIFY(!ZipArchive::list(cut, &error, &why).has_value());
    QCOMPARE(why, Result::Damaged);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ZipArchive::extractAll(cut, dir.filePath(QStringLiteral("o")), QStringLiteral("pw")), Result::Damaged);
}

void TestZipArchive::hostileClaims_data()
{
    using qm::test::CraftedMember;
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("lists");
    QTest::addColumn<qint64>("listedSize");

    CraftedMember huge{"DECK.QZS", "Q1=a\r\nA1=b\r\n"};
    huge.claimedSize = qint64(16) << 30;  // 16 GiB, through the zip64 field
    QTest::newRow("claims 16 GiB") << qm::test::craftZip({huge}) << true << (qint64(16) << 30);
    CraftedMember fourGiB{"DECK.QZS", "Q1=a\r\nA1=b\r\n"};
    fourGiB.claimedSize = 0xFFFFFFF0;
    QTest::newRow("claims 4 GiB") << qm::test::craftZip({fourGiB}) << true << qint64(0xFFFFFFF0);
    CraftedMember less{"DECK.QZS", QByteArray(1000, 'x')};
    less.claimedSize = 10;
    // The listing reports the claim as written; only unpacking meets the 1000 real bytes.
    QTest::newRow("holds more than it claims") << qm::test::craftZip({less}) << true << qint64(10);
    CraftedMember more{"DECK.QZS", QByteArray(100, 'x')};
    more.claimedSize = 5000;
    QTest::newRow("holds less than it claims") << qm::test::craftZip({more}) << true << qint64(5000);
    CraftedMember negative{"DECK.QZS", "x"};
    // A size above 2^63 would be negative as qint64, so even listing refuses it as Damaged.
    negative.rawClaimedSize = 0xFFFFFFFFFFFFFFF0ull;
    QTest::newRow("size past 2^63") << qm::test::craftZip({negative}) << false << qint64(0);
}

void TestZipArchive::hostileClaims()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, lists);
    QFETCH(qint64, listedSize);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qzz"));
    writeBytes(path, archive);
    QString error;
    Result why = Result::Ok;
    const auto members = ZipArchive::list(path, &error, &why);
    QCOMPARE(members.has_value(), lists);
    if (lists)
        QCOMPARE(members->at(0).size, listedSize);
    else
        QCOMPARE(why, Result::Damaged);

    const QString out = dir.filePath(QStringLiteral("work"));
    error.clear();
    // Every row, including the ones that list, is refused when unpacked.
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error), Result::Damaged);
    QVERIFY(!error.isEmpty());
    // Nothing of a refused member is left, not even a temporary file.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // Starting from "old" shows that a refused read empties its output instead of leaving earlier
    // bytes.
    QByteArray data = "old";
    QCOMPARE(ZipArchive::read(path, QStringLiteral("DECK.QZS"), QString(), &data), Result::Damaged);
    QVERIFY(data.isEmpty());
    QCOMPARE(ZipArchive::extract(path, QStringLiteral("DECK.QZS"), out, QString()), Result::Damaged);
    QVERIFY(!QFile::exists(out + QStringLiteral("/DECK.QZS")));
}

void TestZipArchive::sumOfClaimsOverflows()
{
    using qm::test::CraftedMember;
    // Each claim alone is possible (and packed 1:1, so no bomb); their sum passes 2^63.
    CraftedMember a{"A.QZS", "a"};
    // Each claim is 0x7000000000000000; two of them pass the qint64 maximum of 0x7FFFFFFFFFFFFFFF.
    a.claimedSize = a.claimedCompressed = qint64(0x7000000000000000);
    CraftedMember b{"B.QZS", "b"};
    b.claimedSize = b.claimedCompressed = qint64(0x7000000000000000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sum.qzz"));
    writeBytes(path, qm::test::craftZip({a, b}));
    const auto members = ZipArchive::list(path);
    QVERIFY(members.has_value());
    QCOMPARE(ZipArchive::totalSize(*members), std::nullopt);
    QString error;
    QCOMPARE(ZipArchive::checkClaims(*members, &error), Result::Damaged);
    QVERIFY(error.contains(QStringLiteral("more bytes than any disk holds")));
    const QString out = dir.filePath(QStringLiteral("work"));
    QCOMPARE(ZipArchive::extractAll(path, out, QString()), Result::Damaged);
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    QList<ZipArchive::Member> claimed(2);
    claimed[0].size = std::numeric_limits<qint64>::max();
    claimed[1].size = 1;
    // max + 1 overflows, so there is no total.
    QCOMPARE(ZipArchive::totalSize(claimed), std::nullopt);
    claimed[0].size = std::numeric_limits<qint64>::max() - 1;
    // (max - 1) + 1 lands exactly on the maximum and is still a total.
    QCOMPARE(ZipArchive::totalSize(claimed), std::numeric_limits<qint64>::max());
}

void TestZipArchive::zipBombRefusedBeforeWriting()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.qzz"));
    makeZerosArchive(path, "BOMB.QZS", 200 * 1024 * 1024);  // 200 MiB from about 200 KB
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    const QString out = dir.filePath(QStringLiteral("work"));
    QString error;
    // The bomb is refused as Damaged, and the next lines show nothing was written.
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error), Result::Damaged);
    QVERIFY2(error.contains(QStringLiteral("far more than any deck needs")), qPrintable(error));
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QByteArray data;
    QCOMPARE(ZipArchive::read(path, QStringLiteral("BOMB.QZS"), QString(), &data), Result::Damaged);
}

void TestZipArchive::bombLimits_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("packed");
    QTest::addColumn<bool>("bomb");
    const qint64 MiB = 1024 * 1024;
    QTest::newRow("video packed 1:1") << 2000 * MiB << 1990 * MiB << false;
    QTest::newRow("text at 20:1") << 100 * MiB << 5 * MiB << false;
    // A high ratio alone is not a bomb: 64 MiB at 1000:1 passes, yet 100 bytes more at 100:1 on
    // the next row does not.
    QTest::newRow("small, at 1000:1") << 64 * MiB << qint64(64 * 1024) << false;
    QTest::newRow("just past both limits") << 64 * MiB + 100 << (64 * MiB + 100) / 100 << true;
    QTest::newRow("1 GiB from 1 MiB") << 1024 * MiB << MiB << true;
    // Nothing packed at all, with 65 MiB claimed, counts as a bomb.
    QTest::newRow("nothing packed") << 65 * MiB << qint64(0) << true;
}

void TestZipArchive::bombLimits()
{
    QFETCH(qint64, size);
    QFETCH(qint64, packed);
    QFETCH(bool, bomb);
    QCOMPARE(ZipArchive::looksLikeBomb(size, packed), bomb);
}

void TestZipArchive::limitsRefuseBeforeWriting_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("one member more than allowed") << "count" << "It holds 4 members, more than the 3 any deck needs.";
    QTest::newRow("70,000 members, counted by the zip64 end record")
        << "zip64" << "It holds 70000 members, more than the 3 any deck needs.";
    QTest::newRow("a deck member past a deck's limit")
        << "deck" << "The member DECK.QZS claims 209715200 bytes: more than a deck may hold (128 MB).";
}

void TestZipArchive::limitsRefuseBeforeWriting()
{
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.qzz"));
    ZipArchive::Limits limits;
    // Three members at most; .QZS names get the plain-deck limit and all others the media limit.
    limits.maxMembers = 3;
    limits.memberLimit = [](const QString& name) {
        return name.endsWith(QLatin1String(".QZS")) ? FileLimits::PlainDeck : FileLimits::Media;
    };
    if (kind == QLatin1String("count")) {
        QList<qm::test::CraftedMember> members;
        // Four members against a limit of three.
        for (const char* name : {"DECK.QZS", "DECKQ1.RTF", "DECKQ2.RTF", "DECKQ3.RTF"})
            members.append(qm::test::CraftedMember{name, "x"});
        writeBytes(path, qm::test::craftZip(members));
    } else if (kind == QLatin1String("zip64")) {
        QList<qm::test::CraftedMember> members;
        // 70000 members is more than a 16-bit count can hold, so only the zip64 end record carries
        // the real count.
        for (int n = 0; n < 70000; ++n)
            members.append(qm::test::CraftedMember{"M" + QByteArray::number(n), QByteArray()});
        writeBytes(path, qm::test::craftZip(members));
    } else {
        // Packed 1:1, so no zip bomb: only the deck's own limit refuses it.
        QVERIFY(qm::test::writeSparseZip(path, "DECK.QZS", 200u * 1024 * 1024));
    }
    const QString out = dir.filePath(QStringLiteral("work"));
    QString error;
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error, limits), Result::TooLarge);
    QCOMPARE(error, says);
    // list takes only a member count and no per-member limit, so the deck row is checked by
    // extractAll alone.
    if (kind != QLatin1String("deck")) {
        Result why = Result::Ok;
        QVERIFY(!ZipArchive::list(path, &error, &why, limits.maxMembers));
        QCOMPARE(why, Result::TooLarge);
        QCOMPARE(error, says);
    }
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestZipArchive::readRefusesAMemberPastItsLimitUnread()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("S1234567.QZR"));
    // 3584 MiB, that is 3758096384 bytes, is claimed by a sparse archive that is never really
    // written out.
    QVERIFY(qm::test::writeSparseZip(path, "RESULT.QZR", 3584u * 1024 * 1024));
    QByteArray data = "left from before";
    QString error;
    QCOMPARE(ZipArchive::read(path, QStringLiteral("RESULT.QZR"), QString(), &data, &error), Result::TooLarge);
    QVERIFY2(error.contains(QStringLiteral("claims 3758096384 bytes")), qPrintable(error));
    // Refused before reading: the earlier contents of data are cleared, not kept.
    QVERIFY(data.isEmpty());
    // An explicit FileLimit of 1024 bytes refuses it just the same.
    QCOMPARE(ZipArchive::read(path, QStringLiteral("RESULT.QZR"), QString(), &data, &error,
                              FileLimit{1024, "a small file"}),
             Result::TooLarge);
}

void TestZipArchive::fakeEndRecordInCommentCountsNoLess_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("maxMembers");
    QTest::addColumn<QString>("count");

    QList<qm::test::CraftedMember> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append({QByteArray("M") + QByteArray::number(i), "x"});
    const QByteArray honest = qm::test::craftZip(twenty);
    // The real directory holds 20 members and the fake record says 2; with a limit of 10, only the
    // real count is refused.
    QTest::newRow("honest directory, fake small count") << withFakeEndRecord(honest, 20, 2) << qint64(10)
                                                        << QStringLiteral("20");
    // libzip settles on the fake record when the real one does not fit its directory: only the
    // early count sees the real claim.
    QTest::newRow("record claims more, fake fits the directory")
        << withFakeEndRecord(honest, 60000, 20) << qint64(40000) << QStringLiteral("60000");
}

void TestZipArchive::fakeEndRecordInCommentCountsNoLess()
{
    QFETCH(QByteArray, archive);
    QFETCH(qint64, maxMembers);
    QFETCH(QString, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    writeBytes(path, archive);
    QString error;
    Result why = Result::Ok;
    QVERIFY(!ZipArchive::list(path, &error, &why, maxMembers));
    QCOMPARE(why, Result::TooLarge);
    QVERIFY2(error.contains(QStringLiteral("It holds %1 members").arg(count)), qPrintable(error));
    ZipArchive::Limits limits;
    limits.maxMembers = maxMembers;
    const QString out = dir.filePath(QStringLiteral("work"));
    error.clear();
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error, limits), Result::TooLarge);
    QVERIFY2(error.contains(QStringLiteral("It holds %1 members").arg(count)), qPrintable(error));
    // No member was unpacked before the refusal.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/M0")));
}

void TestZipArchive::unpackStopsWhenTheProgramEnds()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    writeBytes(path, qm::test::craftZip({{"DECK.QZS", "deck"}, {"DECKQ1.RTF", "side"}}));
    const QString out = dir.filePath(QStringLiteral("work"));
    // Marks the program as ending before unpacking starts.
    Ending::begin();
    QString error;
    const Result r = ZipArchive::extractAll(path, out, QString(), &error);
    QByteArray data;
    const Result read = ZipArchive::read(path, QStringLiteral("DECK.QZS"), QString(), &data);
    // Reset before the checks, since a failing QCOMPARE returns at once and would leave the ending
    // state set for later tests.
    Ending::resetForTests();
    QCOMPARE(r, Result::Cancelled);
    // A bounded read into memory still completes: a test's close adds to its result file.
    QCOMPARE(read, Result::Ok);
    QCOMPARE(data, QByteArray("deck"));
    // The cancelled unpack leaves no file, not even a hidden one.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Once reset, the same unpack runs to its end.
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error), Result::Ok);
}

void TestZipArchive::unpackReportsProgressAndStopsWhenAsked_data()
{
    QTest::addColumn<int>("stopAfter");  // calls answered true before the stop; -1: never
    QTest::newRow("to its end") << -1;
    QTest::newRow("stopped between members") << 2;
    QTest::newRow("stopped inside a large member") << 5;
}

void TestZipArchive::unpackReportsProgressAndStopsWhenAsked()
{
    QFETCH(int, stopAfter);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    // The large member comes last and reports inside itself: six of its megabytes pass per step.
    const QByteArray large(qsizetype(6 * ZipArchive::ProgressStepBytes), 'x');
    writeBytes(path, qm::test::craftZip({{"A.RTF", "a"}, {"B.RTF", "b"}, {"C.RTF", "c"}, {"BIG.WAV", large}}));
    const QString out = dir.filePath(QStringLiteral("work"));
    QList<QPair<qint64, qint64>> seen;
    // Returning false asks the unpack to stop. With stopAfter 2, calls one and two return true and
    // the third returns false, so seen holds stopAfter + 1 entries.
    const auto progress = [&](qint64 done, qint64 total) {
        seen.append({done, total});
        return stopAfter < 0 || seen.size() <= stopAfter;
    };
    QString error;
    const Result r = ZipArchive::extractAll(path, out, QString(), &error, {}, progress);
    // Each member counts ProgressBytesPerMember plus its own bytes: the three one-byte members add
    // 3, and the large member adds its full size.
    const qint64 total = 4 * ZipArchive::ProgressBytesPerMember + 3 + large.size();
    for (int i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i].second, total);
        // Every call reports the same total, and the done count never falls.
        QVERIFY(i == 0 || seen[i].first >= seen[i - 1].first);
    }
    if (stopAfter < 0) {
        QCOMPARE(r, Result::Ok);
        QCOMPARE(seen.back().first, total);
        // Four members and the large one's steps.
        QVERIFY2(seen.size() >= 4 + 5, qPrintable(QString::number(seen.size())));
        QCOMPARE(QFileInfo(out + QStringLiteral("/BIG.WAV")).size(), large.size());
    } else {
        QCOMPARE(r, Result::Cancelled);
        QCOMPARE(seen.size(), stopAfter + 1);
        QVERIFY(!error.isEmpty());
        // Stopped partway, the large member is missing or shorter than it should be; a missing
        // file reads as size 0.
        QVERIFY(QFileInfo(out + QStringLiteral("/BIG.WAV")).size() < large.size());
    }
}

void TestZipArchive::unpackNeverWritesThroughALink()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    writeBytes(path, qm::test::craftZip({{"DECK.QZS", "deck"}, {"DECKQ1.RTF", "first"}, {"deckq1.rtf", "second"}}));
    const QString out = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(out));
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    writeBytes(outside, "mine");
    // A link planted where a member will be unpacked, pointing to a file outside the folder.
    QVERIFY(QFile::link(outside, out + QStringLiteral("/DECK.QZS")));
    QString error;
    QCOMPARE(ZipArchive::extractAll(path, out, QString(), &error), Result::Ok);
    // The file outside keeps its bytes: the link was replaced, not followed.
    QCOMPARE(fileBytes(outside), QByteArray("mine"));
    QVERIFY(!QFileInfo(out + QStringLiteral("/DECK.QZS")).isSymLink());
    QCOMPARE(fileBytes(out + QStringLiteral("/DECK.QZS")), QByteArray("deck"));
    QCOMPARE(fileBytes(out + QStringLiteral("/DECKQ1.RTF")), QByteArray("first"));
    // Two names that differ only in case both end up as separate files.
    QCOMPARE(fileBytes(out + QStringLiteral("/deckq1.rtf")), QByteArray("second"));
}

void TestZipArchive::encryptedRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzz"));
    QByteArray big(200000, 'x');
    // One different byte, so a mismatch cannot hide in uniform data.
    big[123] = 'y';
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("DECK.QZS"), "[Quizmark]\r\n", QStringLiteral("pw12")),
             Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("DECK.QZG"), big, QStringLiteral("pw12")), Result::Ok);
    const auto members = ZipArchive::list(path);
    QVERIFY(members.has_value());
    QCOMPARE(members->size(), 2);
    QVERIFY(members->at(0).encrypted);
    QCOMPARE(members->at(1).size, qint64(big.size()));

    const QString out = dir.filePath(QStringLiteral("work"));
    QCOMPARE(ZipArchive::extractAll(path, out, QStringLiteral("pw12")), Result::Ok);
    QCOMPARE(fileBytes(out + QStringLiteral("/DECK.QZS")), QByteArray("[Quizmark]\r\n"));
    QCOMPARE(fileBytes(out + QStringLiteral("/DECK.QZG")), big);
    QByteArray one;
    // The member is asked for in lower case and still found.
    QCOMPARE(ZipArchive::read(path, QStringLiteral("deck.qzs"), QStringLiteral("pw12"), &one), Result::Ok);
    QCOMPARE(one, QByteArray("[Quizmark]\r\n"));
}

void TestZipArchive::wrongOrMissingPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong") << "nope";
    QTest::newRow("missing") << "";
    for (int i = 0; i < 64; ++i)  // the classic scheme's one-byte check lets some wrong ones through
        QTest::newRow(qPrintable(QStringLiteral("wrong %1").arg(i))) << QStringLiteral("w%1").arg(i);
}

void TestZipArchive::wrongOrMissingPassword()
{
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.qzt"));
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("T.QZS"), QByteArray(5000, 'q'), QStringLiteral("right")),
             Result::Ok);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QString error;
    // Every wrong or empty password must be refused as WrongPassword, including those that pass
    // the one-byte check.
    QCOMPARE(ZipArchive::extract(path, QStringLiteral("T.QZS"), out, password, &error), Result::WrongPassword);
    QVERIFY(!error.isEmpty());
    // Nothing of the member is left behind after the refusal.
    QVERIFY(!QFile::exists(out + QStringLiteral("/T.QZS")));
}

void TestZipArchive::replaceMemberKeepsOthers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.qzr"));
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("RESULT.QZR"), "one", QString()), Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("OTHER"), "keep", QString()), Result::Ok);
    QCOMPARE(ZipArchive::addOrReplace(path, QStringLiteral("RESULT.QZR"), "two", QString()), Result::Ok);
    QByteArray data;
    QCOMPARE(ZipArchive::read(path, QStringLiteral("RESULT.QZR"), QString(), &data), Result::Ok);
    QCOMPARE(data, QByteArray("two"));
    QCOMPARE(ZipArchive::read(path, QStringLiteral("OTHER"), QString(), &data), Result::Ok);
    QCOMPARE(data, QByteArray("keep"));
    // Replacing a member does not add a second entry of the same name.
    QCOMPARE(ZipArchive::list(path)->size(), 2);
}

void TestZipArchive::unsafeNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("parent") << QByteArray("../evil.txt");
    QTest::newRow("nested parent") << QByteArray("a/../../evil.txt");
    QTest::newRow("backslash parent") << QByteArray("..\\evil.txt");
    QTest::newRow("absolute") << QByteArray("/tmp/evil.txt");
    QTest::newRow("drive") << QByteArray("C:evil.txt");
}

void TestZipArchive::unsafeNames()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.qzz"));
    makeRawArchive(path, {{"GOOD.QZS", "fine"}, {name, "evil"}});
    // A nested output folder, so an escape by one "../" would land in work/ and be seen.
    const QString out = dir.filePath(QStringLiteral("work/inner"));
    QCOMPARE(ZipArchive::extractAll(path, out, QString()), Result::UnsafeName);
    // Nothing was unpacked, not even the good member, and nothing escaped the folder.
    QVERIFY(!QFile::exists(out + QStringLiteral("/GOOD.QZS")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("work/evil.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
    // Asking for the bad member by name is refused too.
    QCOMPARE(ZipArchive::extract(path, QString::fromLatin1(name), out, QString()), Result::UnsafeName);
}

void TestZipArchive::linkMemberRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("link.qzz"));
    // The member's data is the link target.
    makeRawArchive(path, {{"DECK.QZS", "/etc/passwd"}}, true);
    // The listing marks the member as a link.
    QVERIFY(ZipArchive::list(path)->at(0).isLink);
    const QString out = dir.filePath(QStringLiteral("work"));
    QCOMPARE(ZipArchive::extractAll(path, out, QString()), Result::UnsafeName);
    QCOMPARE(ZipArchive::extract(path, QStringLiteral("DECK.QZS"), out, QString()), Result::UnsafeName);
}

void TestZipArchive::notAnArchive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("junk.qzz"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("this is not a zip file at all");
    f.close();
    QString error;
    QVERIFY(!ZipArchive::list(path, &error).has_value());
    QVERIFY(!error.isEmpty());
    // An existing file that is not a zip and a missing file give different results.
    QCOMPARE(ZipArchive::extractAll(path, dir.filePath(QStringLiteral("o")), QString()), Result::NotAnArchive);
    QCOMPARE(ZipArchive::extractAll(dir.filePath(QStringLiteral("none.qzz")), dir.filePath(QStringLiteral("o")),
                                    QString()),
             Result::NotFound);
}

void TestZipArchive::interoperatesWithInfoZip()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    // The test is skipped where Info-ZIP is not installed.
    if (unzip.isEmpty() || zip.isEmpty())
        QSKIP("Info-ZIP zip/unzip not installed");
    QTemporaryDir dir;
    // Ours, read by unzip -P.
    const QString ours = dir.filePath(QStringLiteral("ours.zip"));
    QCOMPARE(ZipArchive::addOrReplace(ours, QStringLiteral("A.TXT"), "from us", QStringLiteral("s3cret")), Result::Ok);
    QProcess p;
    // -p writes the member to standard output, which is read back next.
    p.start(unzip, {QStringLiteral("-P"), QStringLiteral("s3cret"), QStringLiteral("-p"), ours, QStringLiteral("A.TXT")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray("from us"));
    // Theirs, read by us.
    QFile src(dir.filePath(QStringLiteral("B.TXT")));
    QVERIFY(src.open(QIODevice::WriteOnly));
    src.write("from zip");
    src.close();
    QProcess z;
    // Run in the temporary folder, so the archive stores the bare name B.TXT.
    z.setWorkingDirectory(dir.path());
    z.start(zip, {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), QStringLiteral("theirs.zip"),
                  QStringLiteral("B.TXT")});
    QVERIFY(z.waitForFinished(20000));
    QCOMPARE(z.exitCode(), 0);
    QByteArray data;
    QCOMPARE(ZipArchive::read(dir.filePath(QStringLiteral("theirs.zip")), QStringLiteral("B.TXT"), QStringLiteral("pw"),
                              &data),
             Result::Ok);
    QCOMPARE(data, QByteArray("from zip"));
}

QM_TEST_MAIN(TestZipArchive)
#include "tst_ZipArchive.moc"
