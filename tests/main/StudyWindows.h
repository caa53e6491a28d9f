#pragma once

#include "editor/TFEditor.h"
#include "main/TFMain.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QStringList>
#include <memory>

namespace qm::test {

/// The main, question and answer windows as the program makes them at start, with the globals
/// that point at them; gone again when it goes, the editor with them (a child of the main window),
/// so the next case starts with no window left of this one.
class StudyWindows {
public:
    StudyWindows()
    {
        main = std::make_unique<TFMain>(QStringList{QStringLiteral("quizmark-learner")});
        FMain = main.get();
        question = std::make_unique<TFQuestion>();
        FQuestion = question.get();
        answer = std::make_unique<TFAnswer>();
        FAnswer = answer.get();
    }
    ~StudyWindows()
    {
        if (FEditor)
            FEditor->hide();
        FQuestion = nullptr;
        FAnswer = nullptr;
        question.reset();
        answer.reset();
        main.reset();
        FEditor = nullptr;
        FMain = nullptr;
    }
    StudyWindows(const StudyWindows&) = delete;
    StudyWindows& operator=(const StudyWindows&) = delete;

    std::unique_ptr<TFMain> main;
    std::unique_ptr<TFQuestion> question;
    std::unique_ptr<TFAnswer> answer;
};

} // namespace qm::test
