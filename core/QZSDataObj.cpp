/*
 * Keeps each pair's question and answer lines in two parallel lists sized at construction; storing
 * trims a pair to SlotSize characters, question first, and an index out of range is ignored on
 * store and reads back empty.
 */
#include "core/QZSDataObj.h"

namespace qm {

TAbstractQZSDataObj::TAbstractQZSDataObj(int count)
{
    // A negative count gives an empty store.
    const qsizetype n = qMax(count, 0);
    m_questions.resize(n);
    m_answers.resize(n);
}

void TAbstractQZSDataObj::PutPairText(int index, const QString& questionLine, const QString& answerLine)
{
    if (index < 0 || index >= Count())
        return;
    const int size = SlotSize();
    m_questions[index] = questionLine.left(size);
    // The answer gets only the room the question left: with SlotSize 2200, a 2000-character
    // question leaves 200 for the answer, and one of 2200 leaves none.
    m_answers[index] = answerLine.left(qMax<qsizetype>(0, size - m_questions[index].size()));
}

void TAbstractQZSDataObj::GetPairText(int index, QString& questionLine, QString& answerLine) const
{
    if (index < 0 || index >= Count()) {
        questionLine.clear();
        answerLine.clear();
        return;
    }
    questionLine = m_questions[index];
    answerLine = m_answers[index];
}

} // namespace qm
