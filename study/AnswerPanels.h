#pragma once

// Which side of a pair is asked and which answer panel the question window shows for it, and the
// shuffled order of a choice pair's choices. Plain decisions over the options, so that they are
// tested without a window.

#include "core/Globals.h"
#include "kit/base/RichDocument.h"

#include <QColor>

#include <QString>
#include <functional>

namespace qm {

enum class TAnswerPanel { DE, MC, FI, CO, BR, TM };
enum class TChoiceKind { None, Multiple, TrueFalse, YesNo };

/// The kind told by the plain text of a pair's first choice.
TChoiceKind ChoiceKindOf(const QString& firstChoice);

struct ReversalInput {
    int ansFirst = 0;
    int randAnsFirst = 0;
    bool pseudoMC = false;
    bool pseudoFIB = false;
    double draw = 0;              // ReversalDraw
    bool firstChoiceEmpty = true; // pairs with choices are never reversed
    bool fillIn = false;
    bool secondAcceptedEmpty = true; // of a fill-in pair's answer side
};

struct ReversalResult {
    bool reversed = false;
    bool reversedPseudoFIB = false;
};

/// Whether the answer side is asked (ReversedShowing) and its text is to be typed.
ReversalResult DecideReversal(const ReversalInput& in);

struct PanelInput {
    int mode = qaEqual;
    bool preview = false;
    bool firstChoiceEmpty = true;
    bool reversed = false;
    bool pseudoMC = false;
    bool pseudoFIB = false;
    bool fibAsStandard = false;
    bool fillIn = false;
    bool multiFillIn = false;
    bool secondAcceptedEmpty = true;
};

TAnswerPanel ChooseAnswerPanel(const PanelInput& in);

/// Draws of the study windows. Empty members use the program's generators (PlatformRandom and
/// ShuffledRandom(n, 1)); tests install fixed ones.
struct StudyDrawsSet {
    std::function<double()> Unit;    // [0, 1)
    std::function<int(int n)> Below; // 0..n-1
};
inline StudyDrawsSet StudyDraws;

double DrawUnit();
int DrawBelow(int n);

/// MCChoiceOrder and MCDisplaySlot as the identity.
void SetIdentityChoiceOrder();
/// Shuffles choices 1..count into display slots 1..count through DrawBelow; slots past count keep
/// the identity. MCChoiceOrder and MCDisplaySlot stay inverse permutations.
void ShuffleChoiceOrder(int count);

/// "88 %": correct / total * 100, halves to even. Empty when nothing was counted.
QString PercentText(int correct, int incorrect);
/// The size of the group most likely asked next, for the "pairs left" panel.
int RemainingCount();

} // namespace qm

namespace qm {

/// ParsePairRecord for the shown pair, false also when the pair is not in the deck table (a pair
/// number past the deck, no deck loaded): the windows then report it instead of showing the cells
/// of the pair parsed before.
bool ParseShownSide(const QString& side, int pairNo);

/// The caption's file name: the deck's file name in capitals, its last letter "T" for a test and
/// "Z" for a compiled study file.
QString CaptionFileName();

/// Delphi colour numbers (0x00BBGGRR) as colours.
QColor ColorOfNumber(int bgr);

inline constexpr int MoneyGreen = 0xC0DCC0;
inline constexpr int SkyBlue = 0xF0CAA6;
inline constexpr int ColorRed = 0x0000FF;

/// A text style of the work document for the strings the windows add: sfQuestion or sfAnswer
/// (fonts of the deck options), sfMenu the plain style 0.
int StringStyle(int which);
/// Appends src (content of the work document) to dest; continueLast joins its first paragraph to
/// dest's last one.
void AppendContent(kit::RichContent& dest, const kit::RichContent& src, bool continueLast);
/// Appends a line break item to the last paragraph of dest (a new paragraph when it has none).
void AppendLineBreak(kit::RichContent& dest);
/// Appends text to the last paragraph of dest.
void AppendText(kit::RichContent& dest, const QString& text, int style);

} // namespace qm
