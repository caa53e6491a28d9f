/*
 * Holds the plain decisions behind the study windows: the kind of a pair's choices, whether a pair
 * is asked in reverse, which answer panel shows, a shuffled choice order, and the percent and
 * remaining-count texts. It also has helpers that build the rich text the windows display. Random
 * draws go through StudyDraws so tests can replace the generators. The choice order lives in the
 * shared arrays MCChoiceOrder and MCDisplaySlot, with MCShuffleWork as scratch. The text helpers
 * append to the last paragraph of a kit::RichContent and start a paragraph when there is none.
 */
#include "study/AnswerPanels.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/GeneralRoutines.h"
#include "core/RecentFiles.h"

#include <QFileInfo>

#include <cmath>

namespace qm {

// Only the exact texts "TrueFalse Pair" and "YesNo Pair" are special; any other non-empty text is
// Multiple.
TChoiceKind ChoiceKindOf(const QString& firstChoice)
{
    if (firstChoice.isEmpty())
        return TChoiceKind::None;
    if (firstChoice == QLatin1String("TrueFalse Pair"))
        return TChoiceKind::TrueFalse;
    if (firstChoice == QLatin1String("YesNo Pair"))
        return TChoiceKind::YesNo;
    return TChoiceKind::Multiple;
}

ReversalResult DecideReversal(const ReversalInput& in)
{
    ReversalResult out;
    // A pair can be reversed when answer-first is set, or when random answer-first is set and
    // either the draw is below 0.5 or pseudoMC holds. For example, with randAnsFirst 1, a draw of
    // 0.7 and no pseudoMC, it cannot.
    const bool candidate = in.ansFirst == 1 || (in.randAnsFirst == 1 && (in.draw < 0.5 || in.pseudoMC));
    if (!candidate || !in.firstChoiceEmpty)
        return out;
    if (in.fillIn) {
        // Two accepted answers cannot be shown as one word under the answer text.
        if (!in.secondAcceptedEmpty)
            return out;
        out.reversed = true;
        out.reversedPseudoFIB = true;
        return out;
    }
    out.reversed = true;
    out.reversedPseudoFIB = in.pseudoFIB;
    return out;
}

TAnswerPanel ChooseAnswerPanel(const PanelInput& in)
{
    // Timed and browse modes take their own panel whatever the pair, unless previewing.
    if (in.mode == qaFastTimed && !in.preview)
        return TAnswerPanel::TM;
    if (in.mode == qaBrowse && !in.preview)
        return TAnswerPanel::BR;
    // The choice panel is used for a pair with choices that is not reversed, or for a pseudoMC
    // pair that is not fill-in.
    if ((!in.firstChoiceEmpty && !in.reversed) || (in.pseudoMC && !in.fillIn))
        return TAnswerPanel::MC;
    // A reversed fill-in pair with a second accepted answer falls through to DE. The other fill-in
    // cases get FI, or CO for multiFillIn, or DE when fibAsStandard is set.
    if ((in.fillIn && (!in.reversed || in.secondAcceptedEmpty)) || in.pseudoFIB) {
        if (in.fibAsStandard)
            return TAnswerPanel::DE;
        return in.multiFillIn ? TAnswerPanel::CO : TAnswerPanel::FI;
    }
    return TAnswerPanel::DE;
}

double DrawUnit()
{
    return StudyDraws.Unit ? StudyDraws.Unit() : PlatformRandom();
}

int DrawBelow(int n)
{
    return StudyDraws.Below ? StudyDraws.Below(n) : ShuffledRandom(n, 1);
}

void SetIdentityChoiceOrder()
{
    for (int k = 0; k <= 6; ++k) {
        MCChoiceOrder[k] = k;
        MCDisplaySlot[k] = k;
    }
}

void ShuffleChoiceOrder(int count)
{
    SetIdentityChoiceOrder();
    // The order arrays are indexed 0..6, so at most six choices are shuffled.
    count = std::clamp(count, 0, 6);
    for (int k = 1; k <= count; ++k)
        MCShuffleWork[k] = k;
    for (int d = 1; d <= count; ++d) {
        int i = 0;
        // A draw that hits a taken choice is drawn again; a broken generator that keeps returning
        // taken ones must not hang the window, so after many tries the first free one is taken.
        for (int tries = 0; tries < 1000; ++tries) {
            // DrawBelow(count) gives 0..count-1 and the +1 makes it a choice number. The range
            // check also rejects out-of-range values from an installed generator.
            const int drawn = DrawBelow(count) + 1;
            if (drawn >= 1 && drawn <= count && MCShuffleWork[drawn] != 0) {
                i = drawn;
                break;
            }
        }
        for (int k = 1; i == 0 && k <= count; ++k) {
            if (MCShuffleWork[k] != 0)
                i = k;
        }
        // Slot d shows choice i, and MCDisplaySlot records the inverse. For example, with count 3
        // and draws giving 2, then 1, then 3, the order becomes 2,1,3 and the slots of choices
        // 1..3 become 2,1,3.
        MCChoiceOrder[d] = i;
        MCDisplaySlot[i] = d;
        // Zero marks the choice as taken for the later slots.
        MCShuffleWork[i] = 0;
    }
}

QString PercentText(int correct, int incorrect)
{
    const int total = correct + incorrect;
    if (total < 1)
        return QString();
    // nearbyint in the default rounding mode rounds halves to even (12.5 gives 12).
    const long percent = std::lrint(std::nearbyint(double(correct) / total * 100.0));
    return QString::number(percent) + QStringLiteral(" %");
}

int RemainingCount()
{
    switch (QAMode) {
    case qaEqual:
    case qaLeitner:
        return AllCandidateCount;
    case qaPriorityList:
        // Below 50, the other group is asked more often; Frequency 30, for example, reports
        // OtherCount.
        return Frequency < 50 ? OtherCount : PriorityCount;
    case qaRange:
        return Frequency < 50 ? OutOfRangeCount : InRangeCount;
    case qaHistory: {
        // Long term gets the rest of 100. A group wins only when it is strictly the largest, so
        // ties go to LongTermCount: u=40, s=40, l=20 reports LongTermCount.
        const int u = UnFrequency;
        const int s = ShortFrequency;
        const int l = 100 - u - s;
        if (l < u && s < u)
            return UnlearnedCount;
        if (u < s && l < s)
            return ShortTermCount;
        return LongTermCount;
    }
    default:
        // Any other mode reports 0.
        return 0;
    }
}

} // namespace qm

namespace qm {

bool ParseShownSide(const QString& side, int pairNo)
{
    // The table checks apply only outside deck loading; while LoadingDeck is set, the record is
    // parsed unchecked.
    if (!LoadingDeck && (!DeckTable || !SideTable || pairNo < 1 || pairNo > PairCount || pairNo > DeckTable->rows ||
                         DeckTable->columns < DeckColumnCount))
        return false;
    return ParsePairRecord(side, pairNo);
}

QString CaptionFileName()
{
    return ShownDeckName(QFileInfo(DeckPath).fileName(), FileKind);
}

QColor ColorOfNumber(int bgr)
{
    // The low byte is red and the third is blue: 0x123456 gives red 0x56, green 0x34 and blue
    // 0x12.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int StringStyle(int which)
{
    // sfMenu and any other value give the plain style 0.
    if (which != sfQuestion && which != sfAnswer)
        return 0;
    kit::RichTextStyle style;
    const bool question = which == sfQuestion;
    style.fontFamily = question ? QFontName : AFontName;
    style.pointSize = question ? QFontSize : AFontSize;
    const int bits = question ? QFontStyle : AFontStyle;
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strike-out; 5, for example, is bold and
    // underlined.
    style.bold = bits & 1;
    style.italic = bits & 2;
    style.underline = bits & 4;
    style.strikeOut = bits & 8;
    style.color = ColorOfNumber(question ? QFontColor : AFontColor);
    // Returns the index that WorkDocument.styles gives for this style.
    return WorkDocument.styles.textStyleIndex(style);
}

void AppendContent(kit::RichContent& dest, const kit::RichContent& src, bool continueLast)
{
    if (src.blocks.isEmpty())
        return;
    qsizetype from = 0;
    // Joining happens only when both sides are paragraphs. Empty text items are skipped so that an
    // empty-paragraph marker does not enter the joined paragraph.
    if (continueLast && !dest.blocks.isEmpty() && dest.blocks.last().kind == kit::RichBlock::Kind::Paragraph &&
        src.blocks.first().kind == kit::RichBlock::Kind::Paragraph) {
        auto& last = dest.blocks.last().inlines;
        for (const kit::RichInline& item : src.blocks.first().inlines) {
            if (item.kind == kit::RichInline::Kind::Text && item.text.isEmpty())
                continue;
            last.append(item);
        }
        // The joined first block is not appended again.
        from = 1;
    }
    for (qsizetype i = from; i < src.blocks.size(); ++i)
        dest.blocks.append(src.blocks[i]);
}

namespace {

// The paragraph to add to: the last one, without the empty text that marks an empty paragraph.
QList<kit::RichInline>& lastParagraph(kit::RichContent& dest)
{
    // A new, empty paragraph is started when dest has no blocks or ends in a block that is not a
    // paragraph.
    if (dest.blocks.isEmpty() || dest.blocks.last().kind != kit::RichBlock::Kind::Paragraph)
        dest.blocks.append(kit::RichBlock{});
    auto& inlines = dest.blocks.last().inlines;
    // A lone empty text item marks an empty paragraph; it is dropped so the new item does not
    // follow it.
    if (inlines.size() == 1 && inlines[0].kind == kit::RichInline::Kind::Text && inlines[0].text.isEmpty())
        inlines.clear();
    return inlines;
}

} // namespace

void AppendLineBreak(kit::RichContent& dest)
{
    kit::RichInline item;
    item.kind = kit::RichInline::Kind::LineBreak;
    lastParagraph(dest).append(item);
}

void AppendText(kit::RichContent& dest, const QString& text, int style)
{
    // Empty text adds nothing and starts no paragraph, unlike a line break.
    if (text.isEmpty())
        return;
    kit::RichInline item;
    item.text = text;
    item.textStyle = style;
    lastParagraph(dest).append(item);
}

} // namespace qm
