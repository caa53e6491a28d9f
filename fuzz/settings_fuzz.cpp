// libFuzzer target for the files the program keeps for itself and the user's own files beside
// them: the program settings file (with what is read from it, and the ini reader and writer, whose
// every value must read back exactly and stay on its line), skin files, the Subject Outline, the
// record of shipped files, an introduction written in a text editor, the printer choice and the
// speller's own files. Never a crash, never a value that comes back otherwise.

#include "fuzz/SettingsChecks.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "settings_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString problem = qm::fuzz::checkSettingsInput(bytes, dir.filePath(QStringLiteral("run")));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "settings_fuzz: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
