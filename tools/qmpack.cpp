// Builds a compiled study (.QZZ) or test (.QZT) archive from a source deck and its side files:
//   qmpack OUTPUT SOURCE [EXTRA...]
// Every file is stored under its bare name, encrypted with the program's default archive password.
// The demo archives shipped with the program are made with it at build time.

#include "core/CompiledArchive.h"
#include "kit/AtomicFile.h"
#include "kit/Paths.h"
#include "kit/ZipArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: qmpack OUTPUT.QZZ|OUTPUT.QZT SOURCE.QZS|SOURCE.QZU [EXTRA FILES...]\n");
        return 2;
    }
    const QString output = args[0];
    const QString temporary = output + QStringLiteral(".part");
    QFile::remove(temporary);
    for (const QString& input : args.mid(1)) {
        // A member is at most as large as the largest deck a study file carries.
        QString error;
        const std::optional<QByteArray> bytes =
            qm::kit::Paths::readRegular(input, qm::kit::FileLimits::RichDeck, &error);
        if (!bytes) {
            std::fprintf(stderr, "qmpack: cannot read %s\n", qPrintable(error));
            QFile::remove(temporary);
            return 1;
        }
        const auto result = qm::kit::ZipArchive::addOrReplace(temporary, QFileInfo(input).fileName(), *bytes,
                                                              qm::DefaultArchivePassword(), &error);
        if (result != qm::kit::ZipArchive::Result::Ok) {
            std::fprintf(stderr, "qmpack: %s: %s\n", qPrintable(input), qPrintable(error));
            QFile::remove(temporary);
            return 1;
        }
    }
    QFile::remove(output);
    QString why;
    if (!qm::kit::AtomicFile::rename(temporary, output, &why)) {
        std::fprintf(stderr, "qmpack: cannot write %s: %s\n", qPrintable(output), qPrintable(why));
        return 1;
    }
    return 0;
}
