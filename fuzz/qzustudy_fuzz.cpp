// libFuzzer target: a rich-text deck (.qzu) of any bytes opened as the program opens a deck, and
// each of its first pairs' question and answer laid out as the study windows show them. Whatever
// the deck holds, what is laid out stays within what a window lays out in about a second (the
// rest cut, with the note that says so), so that no pair holds the window or a logout for long.

#include "fuzz/DeckChecks.h"
#include "fuzz/LayoutChecks.h"
#include "kit/base/LayoutBudget.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Enough pairs to reach what follows the first row of a deck, few enough that an input of many
// pairs stays a short run.
constexpr int kPairsLaidOut = 6;

/// Lays content out as a study window does: cut to the budget, then laid out in a box of the
/// window's width. Empty when sound, else what went wrong.
QString layOutAsShown(const qm::kit::RichContent& content, const qm::kit::RichStyleSheet& styles)
{
    using qm::kit::LayoutBudget;
    qm::kit::RichContent shown = content;
    const bool cut = LayoutBudget::cut(shown, 0, LayoutBudget::ShownUnits, &styles);
    if (LayoutBudget::cost(shown, 4 * LayoutBudget::ShownUnits, &styles) > LayoutBudget::ShownUnits)
        return QStringLiteral("what is shown costs more than the budget");
    QTextDocument text;
    qm::kit::RichDocument::contentToTextDocument(shown, styles, text);
    if (cut && text.lastBlock().text() != LayoutBudget::cutNote())
        return QStringLiteral("a cut pair does not end with the note");
    text.setTextWidth(280);
    (void)text.size();
    return qm::fuzz::shownWithinPage(text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Laying text out needs fonts: a GUI application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deck.qzu"));
    {
        QFile deck(path);
        if (!deck.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        deck.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    qm::fuzz::AnswerEveryDialog answers;
    QStringList cells;
    if (qm::fuzz::loadPlainDeck(path, cells) && qm::DeckTable) {
        const int pairs = std::min(qm::PairCount, std::min(kPairsLaidOut, qm::DeckTable->rows));
        for (int n = 0; n < pairs; ++n) {
            for (int column : {int(qm::colQuestion), int(qm::colAnswer)}) {
                if (column >= qm::DeckTable->columns)
                    continue;
                const QString problem =
                    layOutAsShown(qm::DeckTable->cell(n, column).content, qm::DeckDocument.styles);
                if (!problem.isEmpty()) {
                    std::fprintf(stderr, "qzustudy_fuzz: pair %d: %s\n", n + 1, qPrintable(problem));
                    std::abort();
                }
            }
        }
    }
    qm::fuzz::closePlainDeck();
    return 0;
}
