/*
 * Builds the pair editor's pages. Each constructor creates its controls, names each one through
 * named(), arranges them in nested box and grid layouts, and keeps the pointers in public members.
 * richBox and lineBox make the rich-text boxes, the latter one line high without wrapping.
 * buildSide makes one side's file controls and runs once for the question and once for the answer.
 * AnswerRadioCaptionsFor gives the two answer radios' captions for a pair kind. The glossary panel
 * sits at the foot of the question and answer pages, each with its own object names.
 */
#include "editor/EditorPages.h"

#include "core/Globals.h"
#include "editor/PairTableView.h"
#include "kit/widgets/RichEdit.h"
#include "study/GlossaryRow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// Sets the object name and returns the same pointer, so a widget is created, named and stored in
// one expression; the names are how findChild and the tests reach a control.
template <typename W> W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A minHeight of 0 or less leaves the box's own minimum height as it is.
kit::RichEdit* richBox(const QString& name, QWidget* parent, int minHeight = 0)
{
    auto* box = named(new kit::RichEdit(parent), name);
    if (minHeight > 0)
        box->setMinimumHeight(minHeight);
    return box;
}

/// A one-line rich box (choices, fill-in answers, hints, comments).
kit::RichEdit* lineBox(const QString& name, QWidget* parent)
{
    auto* box = richBox(name, parent);
    // Two text lines plus 6 pixels, measured with the box's own font, so its height does not
    // follow its content: a 15-pixel line gives a 36-pixel box.
    box->setFixedHeight(box->fontMetrics().height() * 2 + 6);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return box;
}

// Used for the numbered names and captions, e.g. num(3) gives the "3" in "EMC3".
QString num(int k)
{
    return QString::number(k);
}

} // namespace

// The texts depend only on the pair kind; any kind other than the three listed falls to the
// default pair.
AnswerRadioCaptions AnswerRadioCaptionsFor(int pairType)
{
    switch (pairType) {
    case ptTrueFalse:
        return {QStringLiteral("True"), QStringLiteral("False")};
    case ptYesNo:
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    case ptMultipleChoice:
        return {QStringLiteral("All The Above"), QStringLiteral("None Of Above")};
    default:
        // The radios are disabled under the other kinds: they show the captions they were made with.
        return {QStringLiteral("A&ll the Above"), QStringLiteral("N&one of the Above")};
    }
}

EditorGlossaryPanel::EditorGlossaryPanel(const QString& name, const QString& setName, const QString& pageButtonName,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // SBG1Q..SBG10Q on the question page, SBG1A..SBG10A on the answer page.
    Buttons = MakeGlossaryButtons(this, layout, name.right(1));
    layout->addSpacing(6);
    PageButton = named(new QToolButton(this), pageButtonName);
    PageButton->setText(QStringLiteral("Edit Buttons..."));
    // With no focus policy, clicking the page button leaves the keyboard focus where it was.
    PageButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(PageButton);
    SetNumber = named(new GlossarySetSpinBox(this), setName);
    layout->addWidget(SetNumber);
    // The stretch keeps the buttons and the set selector packed at the left when the panel is
    // wider than they need.
    layout->addStretch(1);
}

EditorQuestionPage::EditorQuestionPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    GBQuestion = named(new QGroupBox(QStringLiteral("Text for Question"), this), QStringLiteral("GBQuestion"));
    auto* q = new QVBoxLayout(GBQuestion);
    QMemo = richBox(QStringLiteral("QMemo"), GBQuestion, 60);
    q->addWidget(QMemo);
    // Stretch 2 here against 3 for the choices splits the page's spare height 2:3 between the two
    // groups.
    layout->addWidget(GBQuestion, 2);

    GBMultipleChoice =
        named(new QGroupBox(QStringLiteral("Multiple Choice Text"), this), QStringLiteral("GBMultipleChoice"));
    auto* mc = new QGridLayout(GBMultipleChoice);
    // Six rows, k = 0..5: tick box CBMCn in column 0 and one-line choice box EMCn in column 1,
    // with n = k + 1; "MC#&1" makes the digit the mnemonic.
    for (int k = 0; k < 6; ++k) {
        CBMC[k] = named(new QCheckBox(QStringLiteral("MC#&") + num(k + 1), GBMultipleChoice),
                        QStringLiteral("CBMC") + num(k + 1));
        EMC[k] = lineBox(QStringLiteral("EMC") + num(k + 1), GBMultipleChoice);
        mc->addWidget(CBMC[k], k, 0);
        mc->addWidget(EMC[k], k, 1);
    }
    auto* answers = new QHBoxLayout;
    Label26 = named(new QLabel(QStringLiteral("Correct Answer:"), GBMultipleChoice), QStringLiteral("Label26"));
    // The radios start with the multiple-choice captions; the same function gives the other kinds'
    // captions.
    const AnswerRadioCaptions captions = AnswerRadioCaptionsFor(ptMultipleChoice);
    RBAll = named(new QRadioButton(captions.all, GBMultipleChoice), QStringLiteral("RBAll"));
    RBNone = named(new QRadioButton(captions.none, GBMultipleChoice), QStringLiteral("RBNone"));
    RBCorrect = named(new QRadioButton(QStringLiteral("From &MC#"), GBMultipleChoice), QStringLiteral("RBCorrect"));
    answers->addWidget(Label26);
    answers->addWidget(RBAll);
    answers->addWidget(RBNone);
    answers->addWidget(RBCorrect);
    answers->addStretch(1);
    // The answer row sits under the six choice rows at row 6, across both columns.
    mc->addLayout(answers, 6, 0, 1, 2);
    // Column 1 takes all the extra width, so the choice boxes widen while the tick boxes stay
    // narrow.
    mc->setColumnStretch(1, 1);
    layout->addWidget(GBMultipleChoice, 3);

    auto* bottom = new QHBoxLayout;
    GBType = named(new QGroupBox(QStringLiteral("Type of Question"), this), QStringLiteral("GBType"));
    auto* type = new QHBoxLayout(GBType);
    RBStandard = named(new QRadioButton(QStringLiteral("S&tandard"), GBType), QStringLiteral("RBStandard"));
    RBMultipleChoice =
        named(new QRadioButton(QStringLiteral("Multiple &Choice"), GBType), QStringLiteral("RBMultipleChoice"));
    RBFillIn = named(new QRadioButton(QStringLiteral("&Fill-in-the-Blank"), GBType), QStringLiteral("RBFillIn"));
    RBTrueFalse = named(new QRadioButton(QStringLiteral("T&rue/False"), GBType), QStringLiteral("RBTrueFalse"));
    RBYesNo = named(new QRadioButton(QStringLiteral("&Yes/No"), GBType), QStringLiteral("RBYesNo"));
    // The five kind radios share the parent GBType, and Qt's auto-exclusive radios make one choice
    // among siblings, so picking a kind does not clear RBAll, RBNone or RBCorrect in
    // GBMultipleChoice.
    for (QRadioButton* radio : {RBStandard, RBMultipleChoice, RBFillIn, RBTrueFalse, RBYesNo})
        type->addWidget(radio);
    bottom->addWidget(GBType, 1);
    layout->addLayout(bottom);
    // The question side's panel: spin box SEQ, page button SBPQ.
    PGlossaryQ =
        new EditorGlossaryPanel(QStringLiteral("PGlossaryQ"), QStringLiteral("SEQ"), QStringLiteral("SBPQ"), this);
    layout->addWidget(PGlossaryQ);
}

EditorAnswerPage::EditorAnswerPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    GBAnswer = named(new QGroupBox(QStringLiteral("Text for Answer"), this), QStringLiteral("GBAnswer"));
    auto* a = new QVBoxLayout(GBAnswer);
    AMemo = richBox(QStringLiteral("AMemo"), GBAnswer, 60);
    a->addWidget(AMemo);
    // As on the question page, text and fill-in groups share the spare height 2:3.
    layout->addWidget(GBAnswer, 2);

    GBFillIn =
        named(new QGroupBox(QStringLiteral("Possible Fill-in-the-Blank Answers"), this), QStringLiteral("GBFillIn"));
    auto* fib = new QGridLayout(GBFillIn);
    for (int k = 0; k < 6; ++k) {
        // The labels are numbered Label10..Label15 (10 + k), while their boxes count EFIB1..EFIB6
        // from k + 1.
        LabelFIB[k] =
            named(new QLabel(QStringLiteral("FIB #") + num(k + 1), GBFillIn), QStringLiteral("Label") + num(10 + k));
        EFIB[k] = lineBox(QStringLiteral("EFIB") + num(k + 1), GBFillIn);
        LabelFIB[k]->setBuddy(EFIB[k]);
        fib->addWidget(LabelFIB[k], k, 0);
        fib->addWidget(EFIB[k], k, 1);
    }
    CBConjugate = named(
        new QCheckBox(QStringLiteral("Use Multiple Fill-in Mode (all answers must match answers below)"), GBFillIn),
        QStringLiteral("CBConjugate"));
    // The check box goes under the six answer rows at row 6, across both columns.
    fib->addWidget(CBConjugate, 6, 0, 1, 2);
    fib->setColumnStretch(1, 1);
    layout->addWidget(GBFillIn, 3);
    // Created without text.
    LPairKind = named(new QLabel(this), QStringLiteral("LPairKindA"));
    layout->addWidget(LPairKind);
    PGlossaryA =
        new EditorGlossaryPanel(QStringLiteral("PGlossaryA"), QStringLiteral("SEA"), QStringLiteral("SBPA"), this);
    layout->addWidget(PGlossaryA);
}

namespace {

// s is "Q" or "A" and forms every name of the side, e.g. GBQFiles, EQAVI, BQAVI, BQPAVI, EQBMP and
// BQPasteGraphic for the question. The caption labels get no object names.
void buildSide(EditorSideFiles& side, const QString& s, const QString& title, QWidget* page, QVBoxLayout* layout)
{
    auto* group = named(new QGroupBox(title, page), QStringLiteral("GB") + s + QStringLiteral("Files"));
    auto* grid = new QGridLayout(group);
    auto button = [&](const QString& name, const QString& caption) {
        return named(new QPushButton(caption, group), name);
    };
    grid->addWidget(new QLabel(QStringLiteral("Audio/Video File"), group), 0, 0);
    side.AVI = named(new QLineEdit(group), QStringLiteral("E") + s + QStringLiteral("AVI"));
    grid->addWidget(side.AVI, 0, 1);
    side.BAVI = button(QStringLiteral("B") + s + QStringLiteral("AVI"), QStringLiteral("Browse"));
    side.BPAVI = button(QStringLiteral("B") + s + QStringLiteral("PAVI"), QStringLiteral("Play"));
    grid->addWidget(side.BAVI, 0, 2);
    grid->addWidget(side.BPAVI, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Graphics File"), group), 1, 0);
    side.BMP = named(new QLineEdit(group), QStringLiteral("E") + s + QStringLiteral("BMP"));
    grid->addWidget(side.BMP, 1, 1);
    side.BBMP = button(QStringLiteral("B") + s + QStringLiteral("BMP"), QStringLiteral("Browse"));
    side.BPBMP = button(QStringLiteral("B") + s + QStringLiteral("PBMP"), QStringLiteral("Display"));
    grid->addWidget(side.BBMP, 1, 2);
    grid->addWidget(side.BPBMP, 1, 3);
    // Paste and Delete sit on row 2 under the graphics row's Browse and Display columns, with
    // columns 0 and 1 left empty.
    side.BPasteGraphic = button(QStringLiteral("B") + s + QStringLiteral("PasteGraphic"),
                             QStringLiteral("Paste from Clipboard"));
    side.BDeletePasted = button(QStringLiteral("B") + s + QStringLiteral("DeletePasted"), QStringLiteral("Delete"));
    grid->addWidget(side.BPasteGraphic, 2, 2);
    grid->addWidget(side.BDeletePasted, 2, 3);
    side.BRecAudio = button(QStringLiteral("B") + s + QStringLiteral("RecAudio"), QStringLiteral("Record/Overwrite"));
    // BRecAudio is created and named but hidden and never placed in the grid.
    side.BRecAudio->hide();
    // The six placed buttons all start disabled.
    for (QPushButton* b : {side.BAVI, side.BPAVI, side.BBMP, side.BPBMP, side.BPasteGraphic, side.BDeletePasted})
        b->setEnabled(false);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
}

} // namespace

// Both sides go into one column, question above answer; the final stretch keeps the two groups at
// the top.
EditorFilesPage::EditorFilesPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    buildSide(Q, QStringLiteral("Q"), QStringLiteral("Question"), this, layout);
    buildSide(A, QStringLiteral("A"), QStringLiteral("Answer"), this, layout);
    layout->addStretch(1);
}

EditorHintsPage::EditorHintsPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* hints = named(new QGroupBox(QStringLiteral("Hints"), this), QStringLiteral("GBHints"));
    auto* h = new QGridLayout(hints);
    auto* comments = named(new QGroupBox(QStringLiteral("Comments"), this), QStringLiteral("GBComments"));
    auto* c = new QGridLayout(comments);
    // With autoDefault off, a button that gains focus does not become the dialog's default, so
    // Enter typed in a box does not press Browse or Play.
    auto button = [](const QString& name, const QString& caption, QWidget* parent) {
        auto* b = named(new QPushButton(caption, parent), name);
        b->setAutoDefault(false);
        return b;
    };
    // Pass k builds row k of both groups at once: hint box EHn with Browse and Play in the hints
    // group, comment box ECMTn with its own Browse and Play in the comments group, n = k + 1.
    for (int k = 0; k < 3; ++k) {
        EH[k] = lineBox(QStringLiteral("EH") + num(k + 1), hints);
        h->addWidget(new QLabel(QStringLiteral("Hint #") + num(k + 1), hints), k, 0);
        h->addWidget(EH[k], k, 1);
        BBrowseH[k] = button(QStringLiteral("BBrowseH") + num(k + 1), QStringLiteral("Browse"), hints);
        BPlayH[k] = button(QStringLiteral("BPlayH") + num(k + 1), QStringLiteral("Play"), hints);
        h->addWidget(BBrowseH[k], k, 2);
        h->addWidget(BPlayH[k], k, 3);
        h->setColumnStretch(1, 1);
        ECMT[k] = lineBox(QStringLiteral("ECMT") + num(k + 1), comments);
        c->addWidget(new QLabel(QStringLiteral("Comment #") + num(k + 1), comments), k, 0);
        c->addWidget(ECMT[k], k, 1);
        BBrowseC[k] = button(QStringLiteral("BBrowseC") + num(k + 1), QStringLiteral("Browse"), comments);
        BPlayC[k] = button(QStringLiteral("BPlayC") + num(k + 1), QStringLiteral("Play"), comments);
        c->addWidget(BBrowseC[k], k, 2);
        c->addWidget(BPlayC[k], k, 3);
        c->setColumnStretch(1, 1);
    }
    layout->addWidget(hints);
    layout->addWidget(comments);
    layout->addStretch(1);
}

EditorTablePage::EditorTablePage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto* fontLabel = new QLabel(QStringLiteral("Font size"), this);
    tools->addWidget(fontLabel);
    SETableFont = named(new QSpinBox(this), QStringLiteral("SETableFont"));
    // Sizes 6 to 16; the spin box clamps any value set outside them.
    SETableFont->setRange(6, 16);
    // Only the arrows change the size: a half-typed number would re-lay the whole table.
    if (auto* edit = SETableFont->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    fontLabel->setBuddy(SETableFont);
    tools->addWidget(SETableFont);
    CBOneLineTable = named(new QCheckBox(QStringLiteral("One line per pair"), this), QStringLiteral("CBOneLineTable"));
    tools->addWidget(CBOneLineTable);
    CBUpdateGrid =
        named(new QCheckBox(QStringLiteral("Update grid after each save"), this), QStringLiteral("CBUpdateGrid"));
    // The update check box and button are hidden and never added to the tools row.
    CBUpdateGrid->hide();
    BBUpdateGrid = named(new QPushButton(QStringLiteral("U&pdate Grid"), this), QStringLiteral("BBUpdateGrid"));
    BBUpdateGrid->hide();
    tools->addStretch(1);
    layout->addLayout(tools);
    RichViewEdit1 = named(new PairTableView(this), QStringLiteral("RichViewEdit1"));
    RichViewEdit1->setMinimumHeight(80);
    // Shown by its first build.
    RichViewEdit1->hide();
    // Stretch 1 gives the table all the spare height once it is shown.
    layout->addWidget(RichViewEdit1, 1);
    // Keeps the tools at the top while the table is not shown yet.
    layout->addStretch(0);
}

EditorQuickDeckPage::EditorQuickDeckPage(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The captions' Tab hints describe moving between the two boxes.
    GBQDQuestion = named(new QGroupBox(QStringLiteral("Text for Question - Tab to Move To Text for Answer"), this),
                         QStringLiteral("GBQDQuestion"));
    auto* q = new QVBoxLayout(GBQDQuestion);
    // Minimum height 40 here, against 60 for the full question and answer pages, so both boxes fit
    // on one page.
    QQDMemo = richBox(QStringLiteral("QQDMemo"), GBQDQuestion, 40);
    q->addWidget(QQDMemo);
    GBQDAnswer = named(new QGroupBox(QStringLiteral("Text for Answer - Tab to Move To or Add Next Pair"), this),
                       QStringLiteral("GBQDAnswer"));
    auto* a = new QVBoxLayout(GBQDAnswer);
    AQDMemo = richBox(QStringLiteral("AQDMemo"), GBQDAnswer, 40);
    a->addWidget(AQDMemo);
    // Equal stretch gives the question and the answer the same share of the height.
    layout->addWidget(GBQDQuestion, 1);
    layout->addWidget(GBQDAnswer, 1);
    // Named LPairKindQD, apart from the answer page's LPairKindA, so each label is found by its
    // own name.
    LPairKind = named(new QLabel(this), QStringLiteral("LPairKindQD"));
    layout->addWidget(LPairKind);
}

} // namespace qm
