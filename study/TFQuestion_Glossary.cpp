// The question window's glossary rows beside its fill-in boxes: ten buttons that type the loaded
// set's texts into the focused box, the set selector and the insert-symbol button.

#include "study/TFQuestion.h"

#include "core/Globals.h"
#include "core/Glossary.h"
#include "study/GlossaryRow.h"
#include "study/StudyHooks.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace qm {

namespace {

/// The glossary buttons' own padding, narrower than a skin's.
const QString CompactButtonSheet = QStringLiteral("QToolButton { padding-left: 4px; padding-right: 4px; }");

/// The height a shown glossary row adds to a fill-in panel.
constexpr int GlossaryRowExtra = 36;
constexpr int AnswerPanelHeight = 70;

} // namespace

QFrame* TFQuestion::setupGlossaryRow(QWidget* panel, const QString& name, const QString& suffix)
{
    auto* row = new QFrame(panel);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const bool blanks = suffix == QLatin1String("AC");
    (blanks ? SBGAC : SBGA) = MakeGlossaryButtons(row, layout, suffix);
    for (int n = 1; n <= GlossaryButtonCount; ++n)
        connect((blanks ? SBGAC : SBGA)[n], &QToolButton::clicked, this, [this, n] { SBG1AClick(n); });
    auto* symbol = new QToolButton(row);
    symbol->setObjectName(blanks ? QStringLiteral("SBNGCharC") : QStringLiteral("SBNGChar"));
    symbol->setText(QStringLiteral("\u03A9"));
    symbol->setToolTip(QStringLiteral("Insert Symbol"));
    symbol->setFocusPolicy(Qt::NoFocus);
    connect(symbol, &QToolButton::clicked, this, &TFQuestion::SBNGCharInsertSymbol);
    // Captions of one or two characters need no skin's wide button padding, which would push the
    // row, and the set's caption at its end, past the window's smallest width.
    for (int n = 1; n <= GlossaryButtonCount; ++n)
        (blanks ? SBGAC : SBGA)[n]->setStyleSheet(CompactButtonSheet);
    symbol->setStyleSheet(CompactButtonSheet);
    layout->addSpacing(6);
    layout->addWidget(symbol);
    layout->addStretch(1);
    auto* label = new QLabel(QStringLiteral("Current Glossary Set:"), row);
    // One line, never cut: the stretch before it gives way first.
    label->setObjectName(blanks ? QStringLiteral("LGlossarySetC") : QStringLiteral("LGlossarySet"));
    layout->addWidget(label);
    auto* spin = new GlossarySetSpinBox(row);
    spin->setObjectName(blanks ? QStringLiteral("SEAC") : QStringLiteral("SEA"));
    spin->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(spin);
    connect(spin, &QSpinBox::valueChanged, this, &TFQuestion::SEAChange);
    if (blanks) {
        SBNGCharC = symbol;
        SEAC = spin;
        LGlossarySetC = label;
    } else {
        SBNGChar = symbol;
        SEA = spin;
        LGlossarySet = label;
    }
    row->hide();
    return row;
}

void TFQuestion::showGlossaryRow()
{
    const bool blanks = m_panel == TAnswerPanel::CO;
    QFrame* row = blanks ? PGlossaryC : PGlossaryA;
    (blanks ? PGlossaryA : PGlossaryC)->hide();
    if (ShowGlossary == 1) {
        QSpinBox* spin = blanks ? SEAC : SEA;
        {
            const QSignalBlocker block(spin);
            spin->setValue(std::clamp(UseGlossarySet, 1, GlossarySetCount));
        }
        LoadGlossarySet(UseGlossarySet);
        SetupFIBGlossaryButtons();
        const bool symbols = static_cast<bool>(StudyHooks.InsertSymbol);
        SBNGChar->setEnabled(symbols);
        SBNGCharC->setEnabled(symbols);
        row->show();
    } else {
        row->hide();
    }
    // The design's height, or more: the boxes type in the deck's answer font, which may need it.
    for (QFrame* panel : {FI, CO}) {
        QFrame* glossary = panel == CO ? PGlossaryC : PGlossaryA;
        const int least = AnswerPanelHeight + (glossary->isHidden() ? 0 : GlossaryRowExtra);
        panel->setFixedHeight(std::max(least, panel->layout()->minimumSize().height()));
    }
    if (isVisible())
        FormResize();
}

void TFQuestion::SetupFIBGlossaryButtons()
{
    const QFont mainFont = StudyMainFont();
    for (QWidget* w : {static_cast<QWidget*>(SEA), static_cast<QWidget*>(SEAC), static_cast<QWidget*>(LGlossarySet),
                       static_cast<QWidget*>(LGlossarySetC)})
        w->setFont(mainFont);
    const bool blanks = PairIsMultiFillIn;
    // A reversed showing asks the answer side: the answer is typed from the question texts.
    CaptionGlossaryButtons(blanks ? SBGAC : SBGA, ReversedShowing ? GlossaryQ : GlossaryA, ReversedShowing,
                           mainFont);
}

void TFQuestion::SBG1AClick(int n)
{
    if (n < 1 || n > GlossaryButtonCount)
        return;
    TypeGlossaryText(ReversedShowing ? GlossaryQ[n] : GlossaryA[n]);
}

void TFQuestion::SEAChange()
{
    const bool blanks = PairIsMultiFillIn;
    UseGlossarySet = (blanks ? SEAC : SEA)->value();
    LoadGlossarySet(UseGlossarySet);
    SetupFIBGlossaryButtons();
    (blanks ? CO : PGlossaryA)->update();
}

void TFQuestion::SBNGCharInsertSymbol()
{
    if (!StudyHooks.InsertSymbol)
        return;
    // The focused fill-in box, else the first box of the shown panel.
    QWidget* target = focusWidget();
    const bool isBox = target == EBFillIn || std::find(EFIM.begin() + 1, EFIM.end(), target) != EFIM.end();
    if (!isBox)
        target = CO->isVisibleTo(this) ? static_cast<QWidget*>(EFIM[1]) : static_cast<QWidget*>(EBFillIn);
    StudyHooks.InsertSymbol(this, target);
}

} // namespace qm
