/*
 * Writes the global option variables at once, without waiting for OK, and tells the main window
 * through the OptionsEffects callbacks, skipping any that are empty. Colours are kept as integers
 * with red in the low byte, and numberOfColor and colorOfNumber convert between those and QColor.
 * The colour dialog's custom colours are kept as six-digit hex strings in CustomColors. A font
 * choice updates the global font variables and, when a style sheet was given, its text styles
 * 0..2; ApplyDefaultFont carries a new question or answer font into derived styles. The pickers
 * only fill line edits, which OK reads later.
 */
#include "main/options/TFOptionsDlg.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Picture.h"
#include "kit/widgets/Skins.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cctype>

// The buttons that act at once: colours, fonts, skin, answer images, and the pickers that fill
// the folder, picture and editor fields.

namespace qm {

namespace {

const QString FontWarningCaption = QStringLiteral("Default Font Settings Warning");

// Example: QColor(0x12, 0x34, 0x56) gives 0x563412.
int numberOfColor(const QColor& color)
{
    // Colours are stored as the deck options always held them: blue, green, red from high to low.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor colorOfNumber(int bgr)
{
    // Bits above 23 are dropped, so 0x01563412 gives the same colour as 0x563412.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int styleBits(const kit::RichTextStyle& style)
{
    // The same bit layout as QFontStyle, AFontStyle and WFontStyle: bold 1, italic 2, underline 4,
    // strike-out 8; bold and underline give 5.
    return (style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0) | (style.strikeOut ? 8 : 0);
}

QFont fontOf(const kit::RichTextStyle& style)
{
    // The colour is not part of a QFont; callers pass it to the dialog separately.
    QFont font(style.fontFamily);
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

kit::RichTextStyle styleOf(const QFont& font, const QColor& color)
{
    kit::RichTextStyle style;
    style.fontFamily = font.family();
    // A font sized in pixels reports a point size of -1, so 10 points is used instead.
    style.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    style.bold = font.bold();
    style.italic = font.italic();
    style.underline = font.underline();
    style.strikeOut = font.strikeOut();
    style.color = color;
    return style;
}

/// The same folder, ignoring a closing separator and symbolic links.
bool sameFolder(const QString& a, const QString& b)
{
    // An empty path never matches. canonicalFilePath is empty for a folder that does not exist, so
    // two missing folders never count as the same.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString left = QFileInfo(a).canonicalFilePath();
    const QString right = QFileInfo(b).canonicalFilePath();
    return !left.isEmpty() && left == right;
}

} // namespace

std::optional<QColor> ParseCustomColor(const QString& text)
{
    // Only exactly six characters pass, each 0-9, a-f or A-F. A non-Latin character becomes 0
    // under toLatin1, which fails the check.
    if (text.size() != 6)
        return std::nullopt;
    for (const QChar c : text)
        if (!isxdigit(c.toLatin1()))
            return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // The digits are read in the stored order, so "0000FF" is red, not blue: 0xFF puts 255 in red.
    return colorOfNumber(number);
}

void ApplyDefaultFont(kit::RichStyleSheet& styles, int index, const kit::RichTextStyle& chosen)
{
    // An index outside the sheet changes nothing.
    if (index < 0 || index >= styles.textStyles.size())
        return;
    // A copy taken before the target is overwritten, because the loop below compares derived
    // styles with the old values.
    const kit::RichTextStyle old = styles.textStyles[index];
    kit::RichTextStyle& target = styles.textStyles[index];
    target.fontFamily = chosen.fontFamily;
    target.pointSize = chosen.pointSize;
    target.bold = chosen.bold;
    target.italic = chosen.italic;
    target.underline = chosen.underline;
    target.strikeOut = chosen.strikeOut;
    target.color = chosen.color;
    // Styles 0..2 are skipped, so only `index` among them changes. A derived style is matched by
    // family; then size, style bits and colour are each replaced only where they equalled the old
    // one. Example: old Arial 12 bold black, new Verdana 14 plain blue; a derived Arial 12 italic
    // red becomes Verdana 14 italic red.
    for (int i = 3; i < styles.textStyles.size(); ++i) {
        kit::RichTextStyle& derived = styles.textStyles[i];
        if (derived.fontFamily != old.fontFamily)
            continue;
        derived.fontFamily = chosen.fontFamily;
        if (derived.pointSize == old.pointSize)
            derived.pointSize = chosen.pointSize;
        // The whole bit set is compared, so a derived style differing in any single flag keeps all
        // four flags.
        if (styleBits(derived) == styleBits(old)) {
            derived.bold = chosen.bold;
            derived.italic = chosen.italic;
            derived.underline = chosen.underline;
            derived.strikeOut = chosen.strikeOut;
        }
        if (derived.color == old.color)
            derived.color = chosen.color;
    }
}

void TFOptionsDlg::BBMWColorClick(QPushButton* sender)
{
    // Loads the stored custom colours into the colour dialog's slots; an entry that does not parse
    // shows as white.
    for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i)
        QColorDialog::setCustomColor(i, ParseCustomColor(CustomColors[static_cast<size_t>(i)]).value_or(Qt::white));
    // The dialog starts at the colour the button changes: from black, an OK without a choice
    // would blacken the window.
    int* const target = sender == BBMWColor  ? &MWCurBkGndColor
                        : sender == BBQColor ? &QCurBkGndColor
                        : sender == BBAColor ? &ACurBkGndColor
                                             : &IntCurBkGndColor;
    const std::optional<QColor> chosen = kit::Dialogs::color(QStringLiteral("Color"), colorOfNumber(*target), this);
    // Cancel leaves both the colour variable and the custom colours unchanged.
    if (!chosen)
        return;
    // Written back as six upper-case hex digits in the stored order, which ParseCustomColor reads
    // back the same: pure blue becomes "FF0000".
    for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i)
        CustomColors[static_cast<size_t>(i)] =
            QStringLiteral("%1").arg(numberOfColor(QColorDialog::customColor(i)), 6, 16, QLatin1Char('0')).toUpper();
    *target = numberOfColor(*chosen);
    // The fourth button has no callback; only its variable changes.
    if (sender == BBMWColor && m_effects.mainWindowColor)
        m_effects.mainWindowColor(*chosen);
    else if (sender == BBQColor && m_effects.questionColor)
        m_effects.questionColor(*chosen);
    else if (sender == BBAColor && m_effects.answerColor)
        m_effects.answerColor(*chosen);
}

void TFOptionsDlg::chooseDefaultFont(int index)
{
    // Index 1 is the question font; any other index is handled as the answer font.
    const bool question = index == 1;
    kit::RichTextStyle current;
    current.fontFamily = question ? QFontName : AFontName;
    current.pointSize = question ? QFontSize : AFontSize;
    const int bits = question ? QFontStyle : AFontStyle;
    current.bold = bits & 1;
    current.italic = bits & 2;
    current.underline = bits & 4;
    current.strikeOut = bits & 8;
    current.color = colorOfNumber(question ? QFontColor : AFontColor);
    // With a style sheet, its style replaces the values read from the variables, which seed the
    // dialog only without one.
    if (m_styles && index < m_styles->textStyles.size())
        current = m_styles->textStyles[index];
    const std::optional<kit::Dialogs::FontAndColor> chosen =
        kit::Dialogs::fontAndColor(QStringLiteral("Font"), fontOf(current), current.color, this);
    if (!chosen)
        return;
    // The other default font's family comes from the sheet when it has at least three styles,
    // otherwise from the variables.
    const QString otherName = m_styles && m_styles->textStyles.size() > 2
                                  ? m_styles->textStyles[question ? 2 : 1].fontFamily
                                  : (question ? AFontName : QFontName);
    // An exact family match asks first; any answer but Yes abandons the whole choice and nothing
    // is stored.
    if (chosen->font.family() == otherName) {
        const QString text =
            question ? QStringLiteral("We don't recommend setting the default Question font to be the same as the "
                                      "default Answer font, although this CAN be done if you understand the "
                                      "implications. Please be sure to read the Font Control section in the Help "
                                      "file before setting the two default fonts to be the same. If you're sure you "
                                      "want to make the two default fonts the same, click \"Yes\" - otherwise click "
                                      "\"No\"")
                     : QStringLiteral("We don't recommend setting the default Answer font to be the same as the "
                                      "default Question font, although this CAN be done as long as you understand "
                                      "the implications. Please be sure to read the Font Control section in the "
                                      "Help file before setting the two default fonts to be the same. If you're "
                                      "sure you want to make the two default fonts the same, click \"Yes\" - "
                                      "otherwise click \"No\"");
        if (kit::Dialogs::message(FontWarningCaption, text, kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this) !=
            kit::MsgResult::Yes)
            return;
    }
    // The colour chosen with the font is the default text colour; derived styles follow it below.
    const kit::RichTextStyle style = styleOf(chosen->font, chosen->color);
    if (m_styles)
        ApplyDefaultFont(*m_styles, index, style);
    // The variables hold whole points while the sheet keeps the fraction: 10.5 is stored as 11.
    const int size = qRound(style.pointSize);
    if (question) {
        QFontName = style.fontFamily;
        QFontSize = size;
        QFontStyle = styleBits(style);
        QFontColor = numberOfColor(style.color);
    } else {
        AFontName = style.fontFamily;
        AFontSize = size;
        AFontStyle = styleBits(style);
        AFontColor = numberOfColor(style.color);
    }
    // Called even without a style sheet.
    if (m_effects.reformatDeck)
        m_effects.reformatDeck(index, style);
}

void TFOptionsDlg::BBQFontClick()
{
    chooseDefaultFont(1);
}

void TFOptionsDlg::BBAFontClick()
{
    chooseDefaultFont(2);
}

void TFOptionsDlg::BBMDFontClick()
{
    kit::RichTextStyle current;
    // Without a style sheet, the dialog's own font in black seeds the picker.
    if (m_styles && !m_styles->textStyles.isEmpty())
        current = m_styles->textStyles[0];
    else
        current = styleOf(font(), Qt::black);
    // The colour the menus and dialogs are written in, as the main window shows it.
    current.color = colorOfNumber(WFontColor.trimmed().toInt());
    const std::optional<kit::Dialogs::FontAndColor> chosen =
        kit::Dialogs::fontAndColor(QStringLiteral("Font"), fontOf(current), current.color, this);
    if (!chosen)
        return;
    const kit::RichTextStyle style = styleOf(chosen->font, chosen->color);
    // Unlike the question and answer fonts, nothing is carried into derived styles.
    if (m_styles && !m_styles->textStyles.isEmpty()) {
        kit::RichTextStyle& target = m_styles->textStyles[0];
        target.fontFamily = style.fontFamily;
        target.pointSize = style.pointSize;
        target.bold = style.bold;
        target.italic = style.italic;
        target.underline = style.underline;
        target.strikeOut = style.strikeOut;
        target.color = style.color;
    }
    WFontName = style.fontFamily;
    WFontSize = qRound(style.pointSize);
    WFontStyle = styleBits(style);
    // Stored back as decimal text: pure red becomes "255".
    WFontColor = QString::number(numberOfColor(style.color));
    if (m_effects.mainWindowFont)
        m_effects.mainWindowFont(chosen->font, style.color);
}

void TFOptionsDlg::fillSkinList()
{
    // Rebuilt on each call, with the no-skin entry always first.
    CBSkins->clear();
    CBSkins->addItem(kit::Skins::none());
    const QDir folder(QDir(SharedFilesDir).filePath(QStringLiteral("Skins")));
    // Hidden and system files are listed too, sorted by name.
    const QStringList files =
        folder.entryList({QStringLiteral("*.skn")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // Drops the four-character ".skn" ending: "Ocean.skn" becomes "Ocean".
    for (const QString& file : files)
        CBSkins->addItem(file.left(file.size() - 4));
    // After the refill, the current skin is selected again and the box recoloured.
    CBSkinsDropDown();
    colorSkinBox();
}

void TFOptionsDlg::colorSkinBox()
{
    // The box shows the skin's own colour; the plain style shows the button face.
    QColor colour = QApplication::palette().color(QPalette::Button);
    // The skin's colour is asked for only when a skin is in use; an invalid colour keeps the
    // button face.
    if (MainSkin != kit::Skins::none() && m_effects.skinColor) {
        const QColor skin = m_effects.skinColor();
        if (skin.isValid())
            colour = skin;
    }
    QPalette palette = CBSkins->palette();
    palette.setColor(QPalette::Button, colour);
    palette.setColor(QPalette::Base, colour);
    CBSkins->setPalette(palette);
}

void TFOptionsDlg::CBSkinsDropDown()
{
    // The match is exact and case-sensitive. An unknown name selects entry 0 (no skin) but leaves
    // MainSkin as it was.
    const int index = CBSkins->findText(MainSkin, Qt::MatchExactly | Qt::MatchCaseSensitive);
    CBSkins->setCurrentIndex(index >= 0 ? index : 0);
}

void TFOptionsDlg::CBSkinsChange()
{
    // Set before applySkin runs, without waiting for OK.
    MainSkin = CBSkins->currentText();
    if (m_effects.applySkin)
        m_effects.applySkin();
    colorSkinBox();
}

void TFOptionsDlg::loadImages()
{
    // Without a callback the pixmap is empty, which clears the label.
    const auto image = [this](int index) {
        return m_effects.answerImage ? m_effects.answerImage(index) : QPixmap();
    };
    // Set n shows pictures 2n and 2n+1; set 2 shows 4 and 5.
    Image1->setPixmap(image(2 * ImageSet));
    Image2->setPixmap(image(2 * ImageSet + 1));
}

void TFOptionsDlg::BBToggleImageListClick()
{
    // The pictures change in place: the other edits on the pages stay as the user left them.
    ImageSet = (ImageSet + 1) % 6;
    // The six sets wrap from 5 back to 0, so picture indices run 0..11.
    loadImages();
}

void TFOptionsDlg::BQZSDirClick(QPushButton* sender)
{
    // Any button other than the first three fills the CJ folder field.
    QLineEdit* edit = sender == BQZSDir ? EditStartDir
                      : sender == BGraphicsDir ? EditGraphicsDir
                      : sender == BAVDir      ? EditSoundDir
                                               : EditCJDir;
    // The folder dialog always starts at SharedFilesDir, not at the field's text. Cancel gives an
    // empty name and leaves the field unchanged.
    const QString folder = kit::Dialogs::folderName(QStringLiteral("Browse for Folder"), SharedFilesDir, this);
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

void TFOptionsDlg::BAllQGraphicClick(QPushButton* sender)
{
    // Uses the stored UseGraphicsDIR variable, not the radio buttons on the page.
    const QString start = UseGraphicsDIR == 1 ? GraphicsDIR : DeckDir;
    // Only the kinds the study windows can show: a picture offered here must not fail later.
    const QString file =
        kit::Dialogs::openFileName(QStringLiteral("Open"), start, kit::Picture::fileFilter(QStringLiteral("Image files")), this);
    if (file.isEmpty())
        return;
    // A picture anywhere else keeps its full path.
    const QFileInfo info(file);
    // Pictures beside the deck or in the graphics folder are kept as bare names, so the deck can move.
    const bool local = sameFolder(info.absolutePath(), DeckDir) || sameFolder(info.absolutePath(), GraphicsDIR);
    (sender == BAllQGraphic ? EAllQGraphic : EAllAGraphic)->setText(local ? info.fileName() : file);
}

void TFOptionsDlg::BTextEditorClick(QPushButton* sender)
{
    // Any file may be picked; the check below decides whether it is accepted.
    const QString file = kit::Dialogs::openFileName(QStringLiteral("Open"), QStringLiteral("/usr/bin"),
                                                    QStringLiteral("All files (*)"), this);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // A folder or a file that cannot be run is reported, and the field keeps its old text.
    if (!info.isFile() || !info.isExecutable()) {
        kit::Dialogs::show(QStringLiteral("\"%1\" is not a program that can be run.").arg(file), this);
        return;
    }
    (sender == BTextEditor ? ETextEditor : EGraphicsEditor)->setText(file);
}

} // namespace qm
