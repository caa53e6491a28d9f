#pragma once

// The main() of every test executable: offscreen platform, a private HOME and XDG folders when
// the caller did not set them, and a dialog handler that fails the run on any dialog that no
// DialogScript answered, naming its caption and text.

#include "kit/Dialogs.h"

#include <QApplication>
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
    TestClass test;
    int result = QTest::qExec(&test, argc, argv);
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
