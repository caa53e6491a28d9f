#pragma once

// What the benchmarks of the whole program share: a private home, the real main, question and
// answer windows on the offscreen platform with every message answered as a reader would (the
// table print going into a PDF file), opening and closing a deck as the user does, and the
// program itself started as a new user on a deck, timed to its first question painted, with its
// memory at that moment.

#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "kit/base/Dialogs.h"
#include "kit/base/LargePages.h"
#include "kit/print/Printing.h"
#include "main/TFMain.h"
#include "main/print/TFQMPrintTables.h"
#include "study/RadioGroup.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace qm::bench {

inline QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

/// Where the table print goes.
inline QString pdfPath()
{
    return home().filePath(QStringLiteral("print.pdf"));
}

struct Windows {
    std::unique_ptr<TFMain> main;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
};

/// Messages a benchmark expects and leaves unprinted (say, a large deck's own warning).
inline QStringList& quietCaptions()
{
    static QStringList captions;
    return captions;
}

/// The windows, made at the first call: every message is answered as a user who reads it would
/// (OK, or No to a question), the table print prints every pair into pdfPath().
inline Windows& windows()
{
    static Windows w;
    if (!w.main) {
        kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog* form) {
            kit::DialogAnswer answer;
            if (auto* tables = qobject_cast<TFQMPrintTables*>(form)) {
                tables->RGStyle->setItemIndex(psTableQA);
                tables->RGPrintRange->setItemIndex(prAll);
                tables->BBOK->click();
                answer.modalResult = tables->result();
                return answer;
            }
            if (request.kind == kit::DialogRequest::Kind::SaveFile) {
                answer.text = pdfPath();
                return answer;
            }
            if (!quietCaptions().contains(request.caption))
                std::fprintf(stderr, "dialog: %s: %s\n", qPrintable(request.caption), qPrintable(request.text));
            answer.result = request.buttons == kit::MsgButtons::Ok ? kit::MsgResult::Ok : kit::MsgResult::No;
            return answer;
        });
        w.main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
        FMain = w.main.get();
        w.question = std::make_unique<TFQuestion>();
        FQuestion = w.question.get();
        w.answer = std::make_unique<TFAnswer>();
        FAnswer = w.answer.get();
        // Printing goes to the PDF file, whatever printers the machine has.
        kit::Printing::setNoPrintersForTests(true);
    }
    return w;
}

/// Opens deck as File, Open does, to its first question painted; false when it did not open.
inline bool open(const QString& deck)
{
    windows();
    DeckPath = deck;
    FMain->InitQZSFile();
    QCoreApplication::processEvents();
    if (!DeckOpen || !FQuestion->isVisible())
        return false;
    FQuestion->repaint();
    return true;
}

inline void close()
{
    FMain->ClickFileExitQA();
    QCoreApplication::processEvents();
    if (DeckOpen)
        qFatal("the deck did not close");
}

/// Resident set and its peak, in MB, of a running process.
inline std::pair<double, double> memoryOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                rss = parts[1].toDouble() / 1024;
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                peak = parts[1].toDouble() / 1024;
        }
    return {rss, peak};
}

struct ProgramRun {
    double seconds = 0; // from the start of the process to its first question painted
    double rssMB = 0;
    double peakMB = 0;
};

/// The program itself (program: its executable), started as a new user (start-up tips off) on a
/// copy of deck; copyFiles puts the deck's side files beside the copy. The start-up trace tells
/// when the first question was painted; the program is ended then.
inline ProgramRun runProgram(const QString& program, const QString& deck,
                             const std::function<void(const QString& copy)>& copyFiles = {})
{
    QTemporaryDir user;
    const QString copy = user.filePath(QFileInfo(deck).fileName());
    const QString settings = user.filePath(QStringLiteral(".config/Northgrove Software/QMLEARNER_100"));
    QDir().mkpath(settings);
    QFile ini(settings + QStringLiteral("/QUIZMARK.INI"));
    if (!QFile::copy(deck, copy) || !ini.open(QIODevice::WriteOnly) ||
        ini.write("[QUIZMARK]\r\nEnableStartupTips=  0\r\n") < 0)
        qFatal("cannot set up the user");
    ini.close();
    if (copyFiles)
        copyFiles(copy);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), user.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), user.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), user.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QM_STARTUP_TRACE"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setReadChannel(QProcess::StandardError);
    const auto start = std::chrono::system_clock::now();
    process.start(program, {copy});
    ProgramRun run;
    double shown = -1;
    QByteArray err;
    while (shown < 0 && process.waitForReadyRead(120000)) {
        err += process.readAllStandardError();
        for (const QByteArray& line : err.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "startup-trace" && parts[1] == "first-question")
                shown = double(parts[2].toLongLong() -
                               std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count());
        }
    }
    if (shown < 0)
        qFatal("the program showed no first question: %s", err.constData());
    std::tie(run.rssMB, run.peakMB) = memoryOf(process.processId());
    process.kill();
    process.waitForFinished();
    run.seconds = shown / 1e6;
    return run;
}

/// The main of a benchmark of the whole program: the heap as the program sets it up (without it,
/// a print's page buffers, freed and grown again page after page, fault the heap in afresh each
/// time) and a private home, so the program's settings and shared files stay out of the user's.
inline int runBenchmarks(int argc, char** argv)
{
    kit::UseLargePagesForHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray root = home().path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FAnswer = nullptr;
    FQuestion = nullptr;
    FMain = nullptr;
    windows() = Windows{};
    return 0;
}

} // namespace qm::bench
