#include "editor/TFGlossary.h"

#include "core/Globals.h"
#include "core/Glossary.h"
#include "editor/EditorHooks.h"
#include "editor/TFNGChar.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/WindowPlace.h"
#include "study/AnswerPanels.h"
#include "study/GlossaryRow.h"
#include "study/StudyView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qm {

namespace {

/// Room between the glossary dialog and the character inserter beside it.
constexpr int InserterGap = 8;

template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

/// The character-map button's picture: a few characters that are hard to type.
QIcon charMapIcon(const QFont& font)
{
    QPixmap pixmap(32, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = font;
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("\u00E9\u00DF\u03A9"));
    return QIcon(pixmap);
}

QFont mainWindowFont()
{
    QWidget* main = EditorHooks.MainWindow ? EditorHooks.MainWindow() : nullptr;
    return main ? main->font() : QApplication::font();
}

} // namespace

TFGlossary::TFGlossary(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFGlossary"));
    setWindowTitle(QStringLiteral("Program or Edit Glossary Buttons"));
    // No close box: the dialog ends with OK or Cancel (Esc).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* layout = new QHBoxLayout(this);
    auto* boxes = new QGridLayout;
    for (int n = 1; n <= GlossaryButtonCount; ++n) {
        auto* label = named(new QLabel(QStringLiteral("Button ") + QString::number(n), this),
                            QStringLiteral("LEG") + QString::number(n));
        EG[n] = named(new QLineEdit(this), QStringLiteral("EG") + QString::number(n));
        // The settings file keeps 256 characters of a text: longer ones are refused as typed,
        // never cut silently when saved.
        EG[n]->setMaxLength(GlossaryTextMax);
        EG[n]->setMinimumWidth(260);
        label->setBuddy(EG[n]);
        boxes->addWidget(label, n - 1, 0);
        boxes->addWidget(EG[n], n - 1, 1);
    }
    layout->addLayout(boxes, 1);

    auto* right = new QVBoxLayout;
    auto* sets = new QGroupBox(QStringLiteral("Program/Edit/Use Glossary Button Set:"), this);
    sets->setObjectName(QStringLiteral("GBUseGSet"));
    auto* setGrid = new QGridLayout(sets);
    auto* setGroup = new QButtonGroup(this);
    for (int s = 1; s <= GlossarySetCount; ++s) {
        RBUseGSet[s] = named(new QRadioButton(QStringLiteral("&") + QString::number(s), sets),
                             QStringLiteral("RBUseGSet") + QString::number(s));
        setGroup->addButton(RBUseGSet[s], s);
        setGrid->addWidget(RBUseGSet[s], (s - 1) / 3, (s - 1) % 3);
        connect(RBUseGSet[s], &QRadioButton::toggled, this, [this, s](bool on) {
            if (on)
                RBUseGSet1Click(s);
        });
    }
    right->addWidget(sets);
    auto* faces = new QGroupBox(QStringLiteral("Button Face Labels"), this);
    auto* faceBox = new QVBoxLayout(faces);
    RBUseFirstCharacter = named(new QRadioButton(QStringLiteral("&First char."), faces), QStringLiteral("RBUseFirstCharacter"));
    RBUseFirstTwoChars = named(new QRadioButton(QStringLiteral("First &two chars."), faces), QStringLiteral("RBUseFirstTwoChars"));
    RBUseNumbers = named(new QRadioButton(QStringLiteral("&Numbers"), faces), QStringLiteral("RBUseNumbers"));
    for (QRadioButton* r : {RBUseFirstCharacter, RBUseFirstTwoChars, RBUseNumbers})
        faceBox->addWidget(r);
    right->addWidget(faces);
    right->addStretch(1);

    auto* buttons = new QHBoxLayout;
    BBOK = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    BBCancel = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("BBCancel"));
    BBCharMap = named(new QPushButton(this), QStringLiteral("BBCharMap"));
    BBCharMap->setIcon(charMapIcon(font()));
    BBCharMap->setIconSize(QSize(32, 20));
    BBCharMap->setToolTip(QStringLiteral("Character Inserter"));
    BBCharMap->setAccessibleName(QStringLiteral("Character Inserter"));
    BBCharMap->setAutoDefault(false);
    // The inserter pastes into the box that has the focus: its button must not take it.
    BBCharMap->setFocusPolicy(Qt::NoFocus);
    BBCancel->setAutoDefault(false);
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    buttons->addWidget(BBCharMap);
    right->addLayout(buttons);
    layout->addLayout(right);

    connect(BBOK, &QPushButton::clicked, this, &TFGlossary::BBOKClick);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BBCharMap, &QPushButton::clicked, this, &TFGlossary::BBCharMapClick);
}

void TFGlossary::LoadNewGlossarySet(int set)
{
    LoadGlossarySet(set);
    const GlossaryTextArray& texts = GlossaryEditsQuestions == 1 ? GlossaryQ : GlossaryA;
    for (int n = 1; n <= GlossaryButtonCount; ++n)
        EG[n]->setText(texts[n]);
}

void TFGlossary::FormShow()
{
    setFont(mainWindowFont());
    // A group box does not widen for its title by itself.
    if (auto* sets = findChild<QGroupBox*>(QStringLiteral("GBUseGSet")))
        sets->setMinimumWidth(sets->fontMetrics().horizontalAdvance(sets->title()) + 24);
    GlossaryDialogSet = std::clamp(UseGlossarySet, 1, GlossarySetCount);
    RBUseGSet[GlossaryDialogSet]->setChecked(true);
    if (UseFirstCharacter == gcFirstCharacter)
        RBUseFirstCharacter->setChecked(true);
    else if (UseFirstCharacter == gcFirstTwoChars)
        RBUseFirstTwoChars->setChecked(true);
    else
        RBUseNumbers->setChecked(true);

    const bool question = GlossaryEditsQuestions == 1;
    QFont boxFont = GlossaryRowFont(question, font());
    boxFont.setPointSize(8);
    const QColor colour = ColorOfNumber(question ? QFontColor : AFontColor);
    for (int n = 1; n <= GlossaryButtonCount; ++n) {
        EG[n]->setFont(boxFont);
        SetEditColours(EG[n], question ? QCurBkGndColor : ACurBkGndColor);
        QPalette palette = EG[n]->palette();
        palette.setColor(QPalette::Text, colour);
        EG[n]->setPalette(palette);
        EG[n]->setStyleSheet(EG[n]->styleSheet() + QStringLiteral(" color: ") + colour.name() + QLatin1Char(';'));
    }
    LoadNewGlossarySet(GlossaryDialogSet);
    EG[1]->setFocus();
}

void TFGlossary::RBUseGSet1Click(int set)
{
    GlossaryDialogSet = set;
    LoadNewGlossarySet(set);
}

void TFGlossary::BBOKClick()
{
    UseGlossarySet = GlossaryDialogSet;
    UseFirstCharacter = RBUseFirstCharacter->isChecked()  ? gcFirstCharacter
                        : RBUseFirstTwoChars->isChecked() ? gcFirstTwoChars
                                                          : gcNumbers;
    GlossaryTextArray texts;
    for (int n = 1; n <= GlossaryButtonCount; ++n)
        texts[n] = EG[n]->text();
    WriteGlossaryTexts(GlossaryEditsQuestions == 1, UseGlossarySet, texts);
    LoadNewGlossarySet(UseGlossarySet);
    accept();
}

void TFGlossary::BBCharMapClick()
{
    if (!FNGChar)
        return;
    // Where the user put it, if anywhere; reparenting below forgets the window's place.
    const bool placed = FNGChar->testAttribute(Qt::WA_Moved);
    const QPoint place = kit::FramePosition(FNGChar);
    // A modal dialog blocks every other window but its own children: the inserter becomes one
    // while the dialog is up, so its grid takes clicks.
    if (FNGChar->parentWidget() != this)
        FNGChar->setParent(this, FNGChar->windowFlags());
    FNGChar->hide();
    // Laid out now, to be placed before it shows: beside the dialog (on its right where the screen
    // has room), never over the boxes its characters go into.
    FNGChar->FormShow();
    FNGChar->adjustSize();
    const QRect dialog = frameGeometry();
    const QRect available = kit::AvailableArea(this);
    const QSize frame = FNGChar->size() + (dialog.size() - size());
    const QPoint wanted = placed ? place : QPoint(dialog.right() + 1 + InserterGap, dialog.top());
    QPoint where = kit::PlaceClearOf(wanted, frame, dialog, available);
    if (QRect(where, frame).intersects(dialog)) {
        // No room beside the whole dialog: at least the ten boxes stay uncovered.
        QRect boxes;
        for (int n = 1; n <= GlossaryButtonCount; ++n) {
            boxes |= QRect(EG[n]->mapToGlobal(QPoint(0, 0)), EG[n]->size());
            if (const QWidget* label = findChild<QLabel*>(QStringLiteral("LEG%1").arg(n)))
                boxes |= QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
        }
        where = kit::PlaceClearOf(wanted, frame, boxes, available);
    }
    kit::MoveFrame(FNGChar, where);
    FNGChar->show();
}

void TFGlossary::done(int result)
{
    if (FNGChar && FNGChar->parentWidget() == this) {
        const bool shown = FNGChar->isVisible();
        const QPoint place = FNGChar->pos();
        FNGChar->setParent(nullptr, FNGChar->windowFlags());
        FNGChar->move(place);
        if (shown)
            FNGChar->show();
    }
    QDialog::done(result);
}

bool EditGlossary(bool questions)
{
    if (!FGlossary)
        return false;
    GlossaryEditsQuestions = questions ? 1 : 0;
    FGlossary->FormShow();
    const bool ok = kit::Dialogs::execModal(FGlossary) == QDialog::Accepted;
    // Choosing a set in the dialog loaded it; without OK the buttons go back to the set they show.
    if (!ok && GlossaryDialogSet != UseGlossarySet)
        LoadGlossarySet(UseGlossarySet);
    return ok;
}

} // namespace qm
