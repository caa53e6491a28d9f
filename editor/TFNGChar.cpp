#include "editor/TFNGChar.h"

#include "core/Globals.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "editor/TFGlossary.h"
#include "kit/widgets/Keys.h"
#include "kit/base/RtfCodePages.h"
#include "kit/widgets/WindowPlace.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qm {

namespace {

const QString InserterHelp = QStringLiteral(
    "Click the mouse in the location where you want the first character inserted. Then click in the grid on the "
    "desired character. Multiple characters can be inserted by continuing to click within the grid.");

} // namespace

InserterMetrics InserterLayout(int dpi, bool all256)
{
    const bool large = dpi > 107;
    InserterMetrics m;
    m.cell = large ? 25 : 20;
    if (all256) {
        m.rows = 16;
        m.gridHeight = large ? 424 : 339;
        m.windowHeight = large ? 632 : 506;
        m.firstCode = 0;
    } else {
        m.rows = 8;
        m.gridHeight = large ? 213 : 171;
        m.windowHeight = large ? 410 : 328;
        m.firstCode = 128;
    }
    return m;
}

QString CodePageCharacter(int codePage, int code)
{
    if (code < 0x20 || code == 0x7F || code > 0xFF)
        return QString();
    const char16_t c = kit::rtfCodePageChar(codePage, static_cast<unsigned char>(code));
    // Bytes a code page leaves undefined come back as the C1 control of the same number.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return QString();
    return QString(QChar(c));
}

QString InserterCharacter(int code)
{
    return CodePageCharacter(1252, code);
}

// ---------------------------------------------------------------- the window

TFNGChar::TFNGChar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFNGChar"));
    setWindowTitle(QStringLiteral("Quizmark Character Inserter"));
    // A tool window in front of the others that never takes the keyboard focus: the caret stays in
    // the box the character is meant for.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setFrameShape(QFrame::NoFrame);
    // The help text takes what the window's height leaves; a large main font may need more.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        QPalette palette = Memo1->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        Memo1->setPalette(palette);
    }
    layout->addWidget(Memo1, 1);
    CBShowAllChar = new QCheckBox(QStringLiteral("Show All 256 Characters"), this);
    CBShowAllChar->setObjectName(QStringLiteral("CBShowAllChar"));
    CBShowAllChar->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(CBShowAllChar);
    StringGrid1 = new CharacterGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setCharacterOf(&InserterCharacter);
    layout->addWidget(StringGrid1, 0, Qt::AlignHCenter);

    connect(CBShowAllChar, &QCheckBox::toggled, this, &TFNGChar::CBShowAllCharClick);
    connect(StringGrid1, &CharacterGrid::released, this, &TFNGChar::StringGrid1MouseUp);
}

void TFNGChar::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        FormShow();
        // Centred on the screen when nobody placed it (the glossary dialog puts it beside itself,
        // the user may have moved it): the window manager would put it anywhere.
        if (!testAttribute(Qt::WA_Moved))
            kit::CentreFrame(this);
        else
            keepWhole();
    }
    QDialog::showEvent(event);
}

void TFNGChar::keepWhole()
{
    const QSize decoration = isVisible() ? frameGeometry().size() - geometry().size() : QSize();
    const QRect available = kit::AvailableArea(this);
    const QSize frame = size() + decoration;
    QPoint place = kit::KeepFrameOnScreen(isVisible() ? kit::FramePosition(this) : pos(), frame, available);
    // All of the grid must be reachable: a window that grew past the screen's edge moves back in.
    place.setX(std::max(available.left(), std::min(place.x(), available.right() + 1 - frame.width())));
    place.setY(std::max(available.top(), std::min(place.y(), available.bottom() + 1 - frame.height())));
    if (place != (isVisible() ? kit::FramePosition(this) : pos()))
        kit::MoveFrame(this, place);
}

void TFNGChar::FormShow()
{
    QWidget* main = EditorHooks.MainWindow ? EditorHooks.MainWindow() : nullptr;
    setFont(main ? main->font() : QApplication::font());
    Memo1->setPlainText(InserterHelp);

    // From the glossary dialog the grid shows the characters in the font of the side it edits.
    QFont gridFont = font();
    if (FGlossary && FGlossary->isVisible())
        gridFont.setFamily(GlossaryEditsQuestions == 1 ? QFontName : AFontName);
    StringGrid1->setFont(gridFont);

    const QScreen* s = screen();
    const int dpi = s ? qRound(s->logicalDotsPerInchY()) : 96;
    const InserterMetrics m = InserterLayout(dpi, ShowAll256Chars == 1);
    StringGrid1->setLayoutOf(m.rows, m.cell, m.firstCode, m.gridHeight);
    Memo1->setFixedWidth(StringGrid1->width());
    {
        const QSignalBlocker block(CBShowAllChar);
        CBShowAllChar->setChecked(ShowAll256Chars == 1);
    }
    // The window's height is the layout's; the help text above the check box and the grid takes
    // what they leave.
    layout()->activate();
    setFixedSize(std::max(layout()->minimumSize().width(), StringGrid1->width()), m.windowHeight);
}

void TFNGChar::StringGrid1MouseUp(int code)
{
    // A release beside the cells, or on a cell that stands for no character, does nothing.
    const QString character = InserterCharacter(code);
    if (character.isEmpty())
        return;
    QWidget* window = nullptr;
    if (FQuestion && FQuestion->isVisible())
        window = FQuestion;
    else if (FGlossary && FGlossary->isVisible())
        window = FGlossary;
    else if (FEditor && FEditor->isVisible())
        window = FEditor;
    if (!window)
        return;
    QWidget* target = window->focusWidget();
    if (!target)
        return;
    QApplication::clipboard()->setText(character);
    window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    SendKeys(target, QStringLiteral("^v"));
}

void TFNGChar::CBShowAllCharClick()
{
    ShowAll256Chars = CBShowAllChar->isChecked() ? 1 : 0;
    FormShow();
    // All 256 characters make the window taller: it stays whole on the screen.
    keepWhole();
}

} // namespace qm
