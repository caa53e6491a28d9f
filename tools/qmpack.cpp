// Builds a compiled study (.QZZ) or test (.QZT) archive from a source deck and its side files:
//   qmpack OUTPUT SOURCE [EXTRA...]
// Every file is stored under its bare name, encrypted with the program's default archive password.
// The demo archives shipped with the program are made with it at build time.

#include "core/CompiledArchive.h"
#include "kit/AtomicFile.h"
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
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "qmpack: cannot read %s\n", qPrintable(input));
            QFile::remove(temporary);
            return 1;
        }
        QString error;
        const auto result = qm::kit::ZipArchive::addOrReplace(temporary, QFileInfo(input).fileName(), file.readAll(),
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
