// Unpacking a compiled archive of many small side files (39,000 members, under the 40,000 a deck's
// archive may hold) into the work folder, and removing it again at the deck's close, each beside
// a baseline in the same run: writing the same members one by one through the program's atomic
// writer (a temporary file, two syncs and a rename each, as every unpacked member once was), and
// removing the folder in place (QDir::removeRecursively, as the close once did).

#include "core/CompiledArchive.h"
#include "kit/base/AtomicFile.h"
#include "kit/base/BackgroundRemover.h"
#include "kit/base/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <zip.h>

using namespace qm;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QByteArray memberData(int i)
{
    // A short side file as a deck's rich text is: some hundred bytes.
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Side file " + QByteArray::number(i) +
           " of the bench deck: a short answer with a \\b bold\\b0  term.\\par}";
}

/// The archive of members members, made once per size.
QString archive(int members)
{
    const QString path = folder().filePath(QStringLiteral("BENCH%1.QZZ").arg(members));
    if (QFile::exists(path))
        return path;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    static QList<QByteArray> held;
    held.reserve(held.size() + members);
    const QByteArray password = DefaultArchivePassword().toLatin1();
    for (int i = 0; i < members; ++i) {
        held.append(memberData(i));
        const QByteArray name = "BENCHQ" + QByteArray::number(i) + ".RTF";
        zip_source_t* source = zip_source_buffer(z, held.back().constData(), zip_uint64_t(held.back().size()), 0);
        const zip_int64_t index = zip_file_add(z, name.constData(), source, ZIP_FL_ENC_UTF_8);
        zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, password.constData());
    }
    zip_close(z);
    return path;
}

void BM_UnpackIntoScratchFolder(benchmark::State& state)
{
    const QString path = archive(int(state.range(0)));
    int run = 0;
    for (auto _ : state) {
        const QString out = folder().filePath(QStringLiteral("unpack%1").arg(++run));
        QString error;
        if (kit::ZipArchive::extractAll(path, out, DefaultArchivePassword(), &error) != kit::ZipArchive::Result::Ok)
            state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["members"] = double(state.range(0));
}

// What every member cost before: an atomic write with its syncs, into the same kind of folder.
void BM_BaselineAtomicWritePerMember(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        const QString out = folder().filePath(QStringLiteral("atomic%1").arg(++run));
        QDir().mkpath(out);
        for (int i = 0; i < state.range(0); ++i)
            kit::AtomicFile::write(out + QStringLiteral("/BENCHQ%1.RTF").arg(i), memberData(i));
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["members"] = double(state.range(0));
}

QString unpackedFolder(int members, int run)
{
    const QString out = folder().filePath(QStringLiteral("QM/close%1").arg(run));
    kit::ZipArchive::extractAll(archive(members), out, DefaultArchivePassword());
    return out;
}

// The close's wait: until the call that removes the unpacked files returns.
void BM_RemoveAtClose(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = unpackedFolder(int(state.range(0)), ++run);
        state.ResumeTiming();
        kit::BackgroundRemover::remove(out, folder().filePath(QStringLiteral("QMgone")));
        state.PauseTiming();
        kit::BackgroundRemover::waitUntilIdle();
        state.ResumeTiming();
    }
}

void BM_BaselineRemoveRecursively(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = unpackedFolder(int(state.range(0)), ++run);
        state.ResumeTiming();
        QDir(out).removeRecursively();
    }
}

} // namespace

// The baseline's syncs make 39,000 members take minutes: it is timed on fewer, per member.
BENCHMARK(BM_BaselineAtomicWritePerMember)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UnpackIntoScratchFolder)->Arg(1000)->Arg(39000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BaselineRemoveRecursively)->Arg(39000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RemoveAtClose)->Arg(39000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
