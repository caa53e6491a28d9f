/*
 * Builds and runs the card printing dialog: radio groups for style, range, sides and font size
 * with the outlines box on the left, and card stock, offset, scaling and alignment controls on the
 * right, above a row of buttons. ShowModal calls FormShow, which loads the controls from the
 * globals (PrintResult decoded into TPrintOptions, plus XScale, YScale, Center, CenterV,
 * OriginalFontSize and QPTFontSize), and then runs the dialog modally. OK and Preview both go
 * through AnyOptionOKClick, which writes the controls back into those globals, records the Choice
 * and accepts. Cancel records Cancelled and rejects. m_remembered keeps the option string as it
 * was shown, so the fields this dialog does not edit are written back unchanged.
 */
#include "main/print/TFQMPrintCards.h"

#include "core/Globals.h"
#include "core/PrintOptions.h"
#include "core/RecentFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/WindowPlace.h"
#include "main/print/CardLayout.h"
#include "main/FormSupport.h"
#include "main/HelpTopics.h"
#include "study/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace qm {

namespace {

// Creates a named spin box limited to low..high. QSpinBox keeps typed and stepped values inside
// that range, so SEXOffset, for example, never reports more than 49.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    return box;
}

// With autoDefault off, a focused button does not take over the default role. Enter therefore
// keeps pressing BBOK, the only button made default.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFQMPrintCards::TFQMPrintCards(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFQMPrintCards"));
    // The title bar has no buttons of its own. Esc still reaches QDialog::reject, and that leaves
    // m_choice at Cancelled, as FormShow set it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* note = new QLabel(QStringLiteral("Please read Help info before using for first time"), this);
    RGStyle = new RadioGroup(QStringLiteral("Style"),
                             {QStringLiteral("Text-only &cards"), QStringLiteral("Include &graphics")}, this);
    RGStyle->setObjectName(QStringLiteral("RGStyle"));
    RGPrintRange = new RadioGroup(QStringLiteral("Print range"),
                                  {QStringLiteral("A&ll"), QStringLiteral("&Use current Range"),
                                   QStringLiteral("&Single test sheet")},
                                  this);
    RGPrintRange->setObjectName(QStringLiteral("RGPrintRange"));
    RGCardOptions = new RadioGroup(QStringLiteral("Card Options"),
                                   {QStringLiteral("Print &one side (1-pass)"), QStringLiteral("Print &both sides (2-pass)")},
                                   this);
    RGCardOptions->setObjectName(QStringLiteral("RGCardOptions"));
    RGFontSize = new RadioGroup(QStringLiteral("Font Size For Card Printing"),
                                {QStringLiteral("Original"), QStringLiteral("All forced to")}, this);
    RGFontSize->setObjectName(QStringLiteral("RGFontSize"));
    EQPFont = new QLineEdit(this);
    EQPFont->setObjectName(QStringLiteral("EQPFont"));
    // About five digits wide: the advance of "00000" plus 12 pixels.
    EQPFont->setMaximumWidth(EQPFont->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // Appended to the font size group's own layout, so the size box sits inside that group.
    RGFontSize->layout()->addWidget(EQPFont);
    CBCutLines = new QCheckBox(QStringLiteral("P&rint card outlines"), this);
    CBCutLines->setObjectName(QStringLiteral("CBCutLines"));

    BBOK = button(this, "BBOK", QStringLiteral("OK"));
    BBOK->setDefault(true);
    BBPrintPreview = button(this, "BBPrintPreview", QStringLiteral("&Preview"));
    BBCancel = button(this, "BBCancel", QStringLiteral("Cancel"));
    // Alt+S belongs to "&Single test sheet" in the same dialog.
    BBPrintSetup = button(this, "BBPrintSetup", QStringLiteral("S&etup"));
    BBHelp = button(this, "BBHelp", QStringLiteral("&Help"));
    // OK and Preview share one handler; the flag decides the recorded Choice and whether
    // OnPreviewWarning runs.
    connect(BBOK, &QPushButton::clicked, this, [this] { AnyOptionOKClick(false); });
    connect(BBPrintPreview, &QPushButton::clicked, this, [this] { AnyOptionOKClick(true); });
    connect(BBCancel, &QPushButton::clicked, this, &TFQMPrintCards::BBCancelClick);
    connect(BBPrintSetup, &QPushButton::clicked, this, &TFQMPrintCards::BBPrintSetupClick);
    // Help opens the hcPrintCards topic over this dialog and leaves the dialog open.
    connect(BBHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(hcPrintCards, this); });

    auto* left = new QVBoxLayout;
    left->addWidget(RGStyle);
    left->addWidget(RGPrintRange);
    left->addWidget(RGCardOptions);
    left->addWidget(RGFontSize);
    left->addWidget(CBCutLines);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(setupMaterial());
    right->addWidget(setupAdjustments());
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    // Stretch factor 1 gives any extra width to the right column.
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BBOK, BBPrintPreview, BBCancel, BBPrintSetup, BBHelp})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

QWidget* TFQMPrintCards::setupMaterial()
{
    auto* group = new QGroupBox(QStringLiteral("Card Material "), this);
    RBFullSheet = new QRadioButton(QStringLiteral("&>1 per page"), group);
    RBFullSheet->setObjectName(QStringLiteral("RBFullSheet"));
    RBSingle = new QRadioButton(QStringLiteral("&1 per page (use setup to set page size)"), group);
    RBSingle->setObjectName(QStringLiteral("RBSingle"));
    CBSize = new QComboBox(group);
    CBSize->setObjectName(QStringLiteral("CBSize"));
    CBSize->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // One entry per CardStocks() item, in order, so the combo index is the stock number stored in
    // o.stock.
    for (const CardStock& stock : CardStocks())
        CBSize->addItem(stock.text);
    // Only RBFullSheet is connected. Both buttons share the group box and are mutually exclusive,
    // so checking either one toggles RBFullSheet and reaches RBSingleClick.
    connect(RBFullSheet, &QRadioButton::toggled, this, &TFQMPrintCards::RBSingleClick);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(RBFullSheet);
    layout->addWidget(CBSize);
    layout->addWidget(RBSingle);
    return group;
}

QWidget* TFQMPrintCards::setupAdjustments()
{
    auto* box = new QWidget(this);
    auto* offsets = new QGroupBox(QStringLiteral("Offset and Margin Adjustment"), box);
    // Offsets run from -49 to 49 and the card margin from 0 to 50, all in hundredths of an inch.
    SEXOffset = spin(offsets, "SEXOffset", -49, 49);
    SEYOffset = spin(offsets, "SEYOffset", -49, 49);
    SECardMargin = spin(offsets, "SECardMargin", 0, 50);
    auto* grid = new QGridLayout(offsets);
    grid->addWidget(new QLabel(QStringLiteral("(Hundredths of an Inch)"), offsets), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Horiz/vert offset "), offsets), 1, 0);
    grid->addWidget(SEXOffset, 1, 1);
    grid->addWidget(SEYOffset, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Margin on card "), offsets), 2, 0);
    grid->addWidget(SECardMargin, 2, 1);

    auto* scaling = new QGroupBox(QStringLiteral("Scaling Adjustment"), box);
    // Scaling runs from 50 to 100 percent on each axis.
    SEXScale = spin(scaling, "SEXScale", 50, 100);
    SEYScale = spin(scaling, "SEYScale", 50, 100);
    auto* sgrid = new QGridLayout(scaling);
    sgrid->addWidget(new QLabel(QStringLiteral("(Percent)"), scaling), 0, 0, 1, 3);
    sgrid->addWidget(new QLabel(QStringLiteral("Horiz/vert scaling"), scaling), 1, 0);
    sgrid->addWidget(SEXScale, 1, 1);
    sgrid->addWidget(SEYScale, 1, 2);
    sgrid->addWidget(new QLabel(QStringLiteral("Note: Leave this adjustment\nset to 100/100 unless you \n"
                                               "have a  specific reason to\nchange it."),
                                scaling),
                     2, 0, 1, 3);

    auto* alignment = new QGroupBox(QStringLiteral("Alignment"), box);
    // Alt+H belongs to the Help button, as in the table dialog: the box keeps its words and takes Z.
    CBCenterH = new QCheckBox(QStringLiteral("Center hori&zontally"), alignment);
    CBCenterH->setObjectName(QStringLiteral("CBCenterH"));
    CBCenterV = new QCheckBox(QStringLiteral("Center &vertically"), alignment);
    CBCenterV->setObjectName(QStringLiteral("CBCenterV"));
    auto* alayout = new QVBoxLayout(alignment);
    alayout->addWidget(CBCenterH);
    alayout->addWidget(CBCenterV);

    auto* layout = new QVBoxLayout(box);
    // No margins, so the wrapper widget adds no space of its own around its three group boxes.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(offsets);
    layout->addWidget(scaling);
    layout->addWidget(alignment);
    return box;
}

void TFQMPrintCards::FormShow()
{
    setFont(MainWindowFont());
    setWindowTitle(QStringLiteral("Print Cards from File ") + ShortenFilePath(DeckPath));
    // The stock names in full, in the font just taken.
    int textWidth = 0;
    for (int i = 0; i < CBSize->count(); ++i)
        textWidth = std::max(textWidth, CBSize->fontMetrics().horizontalAdvance(CBSize->itemText(i)));
    // sizeFromContents turns the widest name plus 8 pixels, at one line's height, into the full
    // box size for the current style, arrow and frame included. That width becomes the minimum.
    QStyleOptionComboBox option;
    option.initFrom(CBSize);
    CBSize->setMinimumWidth(
        CBSize->style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth + 8, CBSize->fontMetrics().height()), CBSize)
            .width());
    // A string of the wrong length is replaced in the global itself, before any decoding, even if
    // the dialog is then cancelled.
    if (PrintResult.size() != PrintResultLength)
        PrintResult = DefaultPrintResult;
    // Kept for AnyOptionOKClick, which decodes it again so that the fields this dialog does not
    // show come back as they were.
    m_remembered = PrintResult;
    // Reset on every show, so a previous run's choice never remains after Esc.
    m_choice = Choice::Cancelled;
    const TPrintOptions o = DecodePrintResult(m_remembered);
    // Only psCardsPictures selects "Include graphics"; any other stored style, a table style
    // included, shows as text-only.
    RGStyle->setItemIndex(o.style == psCardsPictures ? 1 : 0);
    RGPrintRange->setItemIndex(o.range);
    RGCardOptions->setItemIndex(o.bothSides == 1 ? 1 : 0);
    // Both settings run the click handler, which enables the stock list or not.
    RBFullSheet->setChecked(o.sheetLayout == 1);
    RBSingle->setChecked(o.sheetLayout != 1);
    // Also called directly, because setChecked emits toggled only when the state changes, for
    // example when RBFullSheet is already checked from the last run.
    RBSingleClick();
    CBSize->setCurrentIndex(o.stock);
    SEXOffset->setValue(o.offsetX);
    SEYOffset->setValue(o.offsetY);
    SECardMargin->setValue(o.cardMargin);
    // The scales are kept in XScale and YScale, not in PrintResult.
    SEXScale->setValue(XScale);
    SEYScale->setValue(YScale);
    CBCutLines->setChecked(o.outlines == 1);
    // A stored value of 1 selects the second choice, "All forced to"; any other value selects
    // "Original".
    RGFontSize->setItemIndex(OriginalFontSize == 1 ? 1 : 0);
    EQPFont->setText(QString::number(QPTFontSize));
    CBCenterH->setChecked(Center == 1);
    CBCenterV->setChecked(CenterV == 1);
    BBOK->setFocus();
    kit::CentreFrame(this);
}

void TFQMPrintCards::RBSingleClick()
{
    // The stock list applies only to several cards per page, so it is enabled only with
    // RBFullSheet checked.
    CBSize->setEnabled(RBFullSheet->isChecked());
}

void TFQMPrintCards::AnyOptionOKClick(bool preview)
{
    // Card font sizes above 50 points come only from a hand-edited deck file; the dialog would
    // otherwise never let the user print, so they are brought down with a word to the user.
    if (QPCFontSize > 50 || APCFontSize > 50) {
        kit::Dialogs::show(QStringLiteral("The card font sizes are limited to 50 points. The sizes above 50 in this "
                                          "file have been set to 50."),
                           this);
        QPCFontSize = std::min(QPCFontSize, 50);
        APCFontSize = std::min(APCFontSize, 50);
    }
    // The warning runs before anything is stored or the dialog closes. An empty hook is skipped.
    if (preview && OnPreviewWarning)
        OnPreviewWarning();
    // The table dialog's fields stay as the dialog found them.
    TPrintOptions o = DecodePrintResult(m_remembered);
    o.style = RGStyle->itemIndex() == 1 ? psCardsPictures : psCardsText;
    // A negative index is stored as 0, the first range choice.
    o.range = std::max(RGPrintRange->itemIndex(), 0);
    o.bothSides = RGCardOptions->itemIndex() == 1 ? 1 : 0;
    // sheetLayout 1 means several cards per page, as read back in FormShow.
    o.sheetLayout = RBSingle->isChecked() ? 0 : 1;
    // QComboBox reports -1 when no item is current; that case is stored as stock 0.
    o.stock = std::max(CBSize->currentIndex(), 0);
    o.offsetX = SEXOffset->value();
    o.offsetY = SEYOffset->value();
    o.cardMargin = SECardMargin->value();
    o.outlines = CBCutLines->isChecked() ? 1 : 0;
    // Only the card fields assigned above differ from the string as shown.
    PrintResult = EncodePrintResult(o);
    XScale = SEXScale->value();
    YScale = SEYScale->value();
    OriginalFontSize = RGFontSize->itemIndex() == 1 ? 1 : 0;
    // The forced size changes only when PrintFontSizeFromText accepts the text; otherwise
    // QPTFontSize keeps its value.
    if (const std::optional<int> size = PrintFontSizeFromText(EQPFont->text()))
        QPTFontSize = *size;
    Center = CBCenterH->isChecked() ? 1 : 0;
    CenterV = CBCenterV->isChecked() ? 1 : 0;
    // Set before accept, so the caller can read choice() as soon as the modal run returns; Print
    // and Preview both end Accepted.
    m_choice = preview ? Choice::Preview : Choice::Print;
    accept();
}

void TFQMPrintCards::BBCancelClick()
{
    m_choice = Choice::Cancelled;
    reject();
}

void TFQMPrintCards::BBPrintSetupClick()
{
    // With no hook installed, the Setup button does nothing.
    if (OnPrinterSetup)
        OnPrinterSetup();
}

int TFQMPrintCards::ShowModal()
{
    // FormShow runs on every show, so a dialog that is reused always starts from the current
    // globals.
    FormShow();
    return kit::Dialogs::execModal(this);
}

} // namespace qm
