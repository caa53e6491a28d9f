/*
 * Lets the user pick a character by font, character set and code, and puts it into an edit box.
 * CharsetCharacter turns a set and a code into the text to insert, or empty where there is none.
 * The dialog uses it to fill the grid, the preview and the Insert button's state, and
 * InsertSymbolInto checks it again before inserting. runInsertSymbol loops: each pass builds a
 * fresh dialog from LastCharCode, LastFontName and LastCharset and keeps the inserter window
 * FNGChar clear of it while it is open. It then stores the choice and inserts it.
 */
#include "editor/InsertSymbol.h"

#include "core/Globals.h"
#include "editor/CharacterGrid.h"
#include "editor/TFNGChar.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/RichEdit.h"
#include "kit/base/RtfCodePages.h"
#include "kit/widgets/WindowPlace.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qm {

namespace {

// Pairs the number a deck stores with the label the set list shows; the number becomes the combo
// item's data and is read back by charset().
struct CharsetName {
    int number;
    const char* name;
};

// The Windows character sets a deck may name; 1 is the default set, taken as Unicode.
constexpr CharsetName Charsets[] = {
    {1, "Unicode"},       {0, "Western (ANSI)"}, {2, "Symbol"},  {238, "Central European"}, {204, "Cyrillic"},
    {161, "Greek"},       {162, "Turkish"},      {177, "Hebrew"}, {178, "Arabic"},          {186, "Baltic"},
    {163, "Vietnamese"}, {255, "OEM (DOS)"},
};

// Only codes from 0x20 to 0xFFFF give a character, one UTF-16 unit each; surrogate halves such as
// 0xD800 and non-printing codes give empty.
QString unicodeCharacter(int code)
{
    if (code < 0x20 || code > 0xFFFF)
        return QString();
    const QChar c(static_cast<char16_t>(code));
    if (c.isSurrogate() || !c.isPrint())
        return QString();
    return QString(c);
}

} // namespace

QString CharsetCharacter(int charset, int code)
{
    // Set 1 takes the code as Unicode, so it alone goes past 0xFF.
    if (charset == 1)
        return unicodeCharacter(code);
    // Byte sets admit 0x20..0xFF except 0x7F; 0x1F and 0x100 give empty.
    if (code < 0x20 || code > 0xFF || code == 0x7F)
        return QString();
    // The symbol set keeps the byte as the character code: 0xB7 gives U+00B7, for the symbol font
    // to draw.
    if (charset == 2)
        return QString(QChar(static_cast<char16_t>(code)));
    // Every other number, known or not, goes through the code page kit::rtfCharsetCodePage gives
    // for it.
    return CodePageCharacter(kit::rtfCharsetCodePage(charset, 1252), code);
}

TFInsertSymbol::TFInsertSymbol(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFInsertSymbol"));
    setWindowTitle(QStringLiteral("Insert Symbol"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    CBFont = new QFontComboBox(this);
    CBFont->setObjectName(QStringLiteral("CBFont"));
    form->addRow(QStringLiteral("&Font:"), CBFont);
    CBCharset = new QComboBox(this);
    CBCharset->setObjectName(QStringLiteral("CBCharset"));
    for (const CharsetName& c : Charsets)
        CBCharset->addItem(QString::fromLatin1(c.name), c.number);
    form->addRow(QStringLiteral("Character &set:"), CBCharset);
    SECode = new QSpinBox(this);
    SECode->setObjectName(QStringLiteral("SECode"));
    // The code is shown and typed in hexadecimal, e.g. 0x2022.
    SECode->setDisplayIntegerBase(16);
    SECode->setPrefix(QStringLiteral("0x"));
    form->addRow(QStringLiteral("Character &code:"), SECode);
    layout->addLayout(form);

    auto* middle = new QHBoxLayout;
    Grid = new CharacterGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setLayoutOf(16, 24, 0);
    middle->addWidget(Grid);
    LPreview = new QLabel(this);
    LPreview->setObjectName(QStringLiteral("LPreview"));
    LPreview->setAlignment(Qt::AlignCenter);
    LPreview->setMinimumSize(96, 96);
    LPreview->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(LPreview, 0, Qt::AlignTop);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BBInsert = new QPushButton(QStringLiteral("Insert"), this);
    BBInsert->setObjectName(QStringLiteral("BBInsert"));
    BBInsert->setDefault(true);
    BBClose = new QPushButton(QStringLiteral("Close"), this);
    BBClose->setObjectName(QStringLiteral("BBClose"));
    BBClose->setAutoDefault(false);
    buttons->addWidget(BBInsert);
    buttons->addWidget(BBClose);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BBInsert, &QPushButton::clicked, this, &QDialog::accept);
    connect(BBClose, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of font, set or code redraws everything through refresh; while setChoice changes
    // them, m_updating makes these calls do nothing.
    connect(CBFont, &QFontComboBox::currentFontChanged, this, [this] { refresh(); });
    connect(CBCharset, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(SECode, &QSpinBox::valueChanged, this, [this] { refresh(); });
    // A release on a negative code or on a cell with no character leaves the code as it is, so the
    // selection never rests on an empty cell.
    connect(Grid, &CharacterGrid::released, this, [this](int code) {
        if (code >= 0 && !CharsetCharacter(charset(), code).isEmpty())
            SECode->setValue(code);
    });
    // A double click on a drawable character selects and accepts, like Insert; on an empty cell it
    // does nothing.
    connect(Grid, &CharacterGrid::doubleClicked, this, [this](int code) {
        if (!CharsetCharacter(charset(), code).isEmpty()) {
            SECode->setValue(code);
            accept();
        }
    });
    // Fills the grid with the dialog's own font and Unicode until a caller sets its own choice.
    setChoice(0x20, font().family(), 1);
}

void TFInsertSymbol::setChoice(int code, const QString& fontName, int charset)
{
    // Font and set change with refresh suppressed. The first refresh then sets the code range for
    // the new set before setValue: QSpinBox clamps to its range, and its initial range ends at 99,
    // so 0x2022 would become 99. The second refresh covers a code equal to the current value,
    // which emits no valueChanged.
    m_updating = true;
    CBFont->setCurrentFont(QFont(fontName));
    m_askedFont = fontName;
    m_shownFont = CBFont->currentFont().family();
    const int index = CBCharset->findData(charset);
    // A set number not in the list falls back to the first entry, Unicode.
    CBCharset->setCurrentIndex(index >= 0 ? index : 0);
    m_updating = false;
    refresh();
    SECode->setValue(code);
    refresh();
}

int TFInsertSymbol::charCode() const
{
    return SECode->value();
}

QString TFInsertSymbol::fontName() const
{
    const QString shown = CBFont->currentFont().family();
    // The asked name is returned while the list still shows the family it resolved that name to,
    // so a missing font keeps its name for the deck; once the user picks another family, that
    // family is returned. An empty asked name gives the shown family.
    return shown == m_shownFont && !m_askedFont.isEmpty() ? m_askedFont : shown;
}

int TFInsertSymbol::charset() const
{
    return CBCharset->currentData().toInt();
}

void TFInsertSymbol::refresh()
{
    if (m_updating)
        return;
    const int set = charset();
    // Setting the range clamps the code, so going from Unicode 0x2022 to a byte set leaves 0xFF;
    // the clamp re-enters refresh through valueChanged, and this pass then reads the clamped
    // value.
    SECode->setRange(0x20, set == 1 ? 0xFFFF : 0xFF);
    const int code = SECode->value();
    QFont f = CBFont->currentFont();
    f.setPointSize(11);
    Grid->setFont(f);
    Grid->setCharacterOf([set](int c) { return CharsetCharacter(set, c); });
    // The grid starts at the 256-code block holding the code: 0x2022 & ~0xFF gives 0x2000.
    Grid->setLayoutOf(16, 24, code & ~0xFF);
    Grid->setSelected(code);
    QFont big = CBFont->currentFont();
    big.setPixelSize(48);
    LPreview->setFont(big);
    LPreview->setText(CharsetCharacter(set, code));
    // Four hex digits, upper-cased: 0x2022 gives "U+2022", 0x41 gives "U+0041".
    LPreview->setToolTip(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
    // Insert is off where the set has no character for the code, so an accepted dialog never
    // carries an empty choice.
    BBInsert->setEnabled(!CharsetCharacter(set, code).isEmpty());
}

void InsertSymbolInto(QWidget* target, int code, const QString& fontName, int charset)
{
    const QString character = CharsetCharacter(charset, code);
    if (!target || character.isEmpty())
        return;
    // The rich box is tested first so it takes the font path; the three plain kinds get the
    // character alone, and read-only boxes are left untouched.
    if (auto* rich = qobject_cast<kit::RichEdit*>(target)) {
        if (rich->isReadOnly())
            return;
        // The format current before is restored after the insert, so typing after the symbol does
        // not go on in the symbol's font.
        const QTextCharFormat previous = rich->currentCharFormat();
        QTextCharFormat format = previous;
        // A plain-text deck keeps no fonts: the character goes in alone.
        if (!rich->plainOnly())
            format.setFontFamilies({fontName});
        QTextCursor cursor = rich->textCursor();
        cursor.insertText(character, format);
        rich->setTextCursor(cursor);
        rich->setCurrentCharFormat(previous);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        if (!line->isReadOnly())
            line->insert(character);
        return;
    }
    if (auto* text = qobject_cast<QTextEdit*>(target)) {
        if (!text->isReadOnly())
            text->insertPlainText(character);
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) {
        if (!plain->isReadOnly())
            plain->insertPlainText(character);
    }
}

namespace {

// The character inserter stays in front of every window: the symbol dialog goes where the inserter
// does not cover it (its Insert and Close buttons among it), as near as it can to the middle of
// the window it serves; where there is no such place the inserter moves aside for the dialog and
// goes back afterwards. On a screen too small for both, the inserter (which cannot be used while
// the dialog is open anyway) is hidden until the dialog closes.
class InserterAside {
public:
    InserterAside(QDialog& dialog, QWidget* window)
    {
        // Without a visible inserter nothing moves, and m_inserter stays null so the destructor
        // has nothing to undo.
        if (!FNGChar || !FNGChar->isVisible())
            return;
        dialog.adjustSize();
        // The dialog has no frame before it is shown; the inserter's says how much the title bar adds.
        const QSize decoration = FNGChar->frameGeometry().size() - FNGChar->size();
        // E.g. an inserter frame of 310x240 around a 300x210 client gives 10x30, added to the
        // dialog's own size.
        const QSize frame = dialog.size() + decoration;
        const QRect available = kit::AvailableArea(window ? window : static_cast<QWidget*>(FNGChar));
        // The dialog is centred over the window it serves when that is visible, else over the
        // available screen area.
        const QRect over = window && window->isVisible() ? window->frameGeometry() : available;
        const QPoint preferred = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
        const QRect inserter = FNGChar->frameGeometry();
        const kit::ApartPlaces places = kit::PlaceApart(preferred, frame, inserter, available);
        kit::MoveFrame(&dialog, places.window);
        m_inserter = FNGChar;
        // With no place for the inserter it is hidden; with a place other than its own, its old
        // top-left is kept for the destructor.
        if (!places.front) {
            m_hidden = true;
            m_inserter->hide();
        } else if (*places.front != inserter.topLeft()) {
            m_moved = true;
            m_place = inserter.topLeft();
            kit::MoveFrame(m_inserter, *places.front);
        }
    }
    ~InserterAside()
    {
        // The QPointer is null if the inserter was deleted while the dialog ran, and then nothing
        // is restored.
        if (!m_inserter)
            return;
        if (m_hidden)
            m_inserter->show();
        if (m_moved)
            kit::MoveFrame(m_inserter, m_place);
    }
    InserterAside(const InserterAside&) = delete;
    InserterAside& operator=(const InserterAside&) = delete;

private:
    QPointer<QWidget> m_inserter;
    QPoint m_place;
    bool m_hidden = false;
    bool m_moved = false;
};

} // namespace

void runInsertSymbol(QWidget* window, QWidget* target)
{
    // If the target is deleted while a dialog runs, the loop ends after storing the choice,
    // without inserting.
    QPointer<QWidget> box = target;
    for (;;) {
        TFInsertSymbol dialog(window);
        dialog.setChoice(LastCharCode, LastFontName.isEmpty() ? QStringLiteral("Arial") : LastFontName,
                         LastCharset);
        int result = QDialog::Rejected;
        {
            // The inner block ends InserterAside before the insert and before the next dialog, so
            // the inserter is back in place between passes.
            const InserterAside aside(dialog, window);
            result = kit::Dialogs::execModal(&dialog);
        }
        if (result != QDialog::Accepted)
            return;
        LastCharCode = dialog.charCode();
        LastFontName = dialog.fontName();
        LastCharset = dialog.charset();
        if (!box)
            return;
        InsertSymbolInto(box, LastCharCode, LastFontName, LastCharset);
    }
}

} // namespace qm
