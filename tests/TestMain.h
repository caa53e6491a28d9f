#pragma once

// The main() of every test executable: offscreen platform, a private HOME and XDG folders when
// the caller did not set them, and a dialog handler that fails the run on any dialog that no
// DialogScript answered, naming its caption and text.

#include "kit/base/Dialogs.h"
#include "kit/base/LockFile.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace qm::test {

inline QStringList& unansweredDialogs()
{
    static QStringList list;
    return list;
}

inline void installStrictDialogHandler()
{
    kit::Dialogs::setHandler([](const kit::DialogRequest& request, QDialog*) {
        unansweredDialogs().append(request.caption + QStringLiteral(": ") + request.text);
        std::fprintf(stderr, "FAIL: unexpected dialog \"%s\": %s\n", qPrintable(request.caption),
                     qPrintable(request.text));
        kit::DialogAnswer answer;
        answer.result = kit::MsgResult::Cancel;
        return answer;
    });
}

template <typename TestClass> int runTests(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installStrictDialogHandler();
    // A lock another process holds is tried again at once: no test waits on the clock.
    kit::LockFile::setPauseForTests([] {});
    // A test writes only in its own temporary folders. It runs in an empty current folder of its
    // own, so that a relative path it builds by mistake never reaches the folder it was started
    // from (the work tree), and whatever lands there fails the run.
    QTemporaryDir standing;
    const QString started = QDir::currentPath();
    if (!standing.isValid() || !QDir::setCurrent(standing.path())) {
        std::fprintf(stderr, "cannot make the test's own current folder\n");
        return 1;
    }
    int result = 0;
    {
        TestClass test;
        result = QTest::qExec(&test, argc, argv);
    }
    QDir::setCurrent(started);
    const QStringList left = QDir(standing.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                               QDir::System);
    if (!left.isEmpty()) {
        std::fprintf(stderr, "FAIL: the tests wrote into the current folder, outside their own folders: %s\n",
                     qPrintable(left.join(QStringLiteral(", "))));
        result = result ? result : 1;
    }
    if (!unansweredDialogs().isEmpty()) {
        std::fprintf(stderr, "%d dialog(s) were shown that no test answered\n",
                     static_cast<int>(unansweredDialogs().size()));
        result = result ? result : 1;
    }
    return result;
}

} // namespace qm::test

#define QM_TEST_MAIN(TestClass)                                                                                        \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        return qm::test::runTests<TestClass>(argc, argv);                                                              \
    }
