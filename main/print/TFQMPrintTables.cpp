/*
 * Builds and runs the table print dialog: radio groups for style, range, font size and orientation
 * in a grid, the margin spin box below them, and a column of buttons on the right. ShowModal runs
 * FormShow, which decodes PrintResult into m_shown and loads the controls together with
 * OriginalFontSize, PrintOrient and QPTFontSize, and then runs the dialog modally.
 * AnyOptionOKClick writes the table fields into a copy of m_shown, encodes it back into
 * PrintResult, sets the other globals and PrintConfirmed, and accepts. The reject override clears
 * PrintConfirmed for Cancel and Esc alike.
 */
#include "main/print/TFQMPrintTables.h"

#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/WindowPlace.h"
#include "main/FormSupport.h"
#include "main/HelpTopics.h"
#include "main/print/PrintRun.h"
#include "main/TFMain.h"
#include "study/RadioGroup.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qm {

namespace {

// With autoDefault off, Enter keeps pressing BBOK whichever button has focus.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A RadioGroup with an object name, used for each of the four option groups.
RadioGroup* group(QWidget* parent, const char* name, const QString& title, const QStringList& items)
{
    auto* g = new RadioGroup(title, items, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

} // namespace

TFQMPrintTables::TFQMPrintTables(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFQMPrintTables"));
    // A dialog frame without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The form's two further styles (the pairs' side files, the introduction file) are not
    // offered: this edition prints neither.
    RGStyle = group(this, "RGStyle", QStringLiteral("Style"),
                    {QStringLiteral("&Text-only table (Q && A)"), QStringLiteral("Text-only table (&Q only)"),
                     QStringLiteral("Text-only table (&A only)")});
    RGPrintRange = group(this, "RGPrintRange", QStringLiteral("Print range"),
                         {QStringLiteral("A&ll"), QStringLiteral("&Use current Range"),
                          QStringLiteral("&Single test sheet")});
    RGFontSize = group(this, "RGFontSize", QStringLiteral("Font Size For Table Printing"),
                       {QStringLiteral("Original"), QStringLiteral("All forced to")});
    EQPFont = new QLineEdit(this);
    EQPFont->setObjectName(QStringLiteral("EQPFont"));
    EQPFont->setMaximumWidth(EQPFont->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // The size box goes into the font size group's own layout, inside that group.
    static_cast<QVBoxLayout*>(RGFontSize->layout())->addWidget(EQPFont);
    RGOrient = group(this, "RGOrient", QStringLiteral("Page Orientation"),
                     {QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    auto* marginLabel = new QLabel(QStringLiteral("Left and top margin (tenths of an inch):"), this);
    // Holds tableMargin of the options, from 0 to 15 tenths of an inch, as the label says.
    SEBottomMargin = new QSpinBox(this);
    SEBottomMargin->setObjectName(QStringLiteral("SEBottomMargin"));
    SEBottomMargin->setRange(0, 15);
    marginLabel->setBuddy(SEBottomMargin);

    BBOK = button(this, "BBOK", QStringLiteral("OK"));
    BBOK->setDefault(true);
    BBPrintPreview = button(this, "BBPrintPreview", QStringLiteral("&Preview"));
    BBCancel = button(this, "BBCancel", QStringLiteral("Cancel"));
    // Alt+S belongs to "&Single test sheet" in the same dialog.
    BBPrintSetup = button(this, "BBPrintSetup", QStringLiteral("S&etup"));
    BBHelp = button(this, "BBHelp", QStringLiteral("&Help"));
    connect(BBOK, &QPushButton::clicked, this, [this] { AnyOptionOKClick(false); });
    connect(BBPrintPreview, &QPushButton::clicked, this, [this] { AnyOptionOKClick(true); });
    connect(BBCancel, &QPushButton::clicked, this, &TFQMPrintTables::BBCancelClick);
    connect(BBPrintSetup, &QPushButton::clicked, this, &TFQMPrintTables::BBPrintSetupClick);
    connect(BBHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(hcPrintTables, this); });

    auto* grid = new QGridLayout;
    grid->addWidget(RGStyle, 0, 0);
    grid->addWidget(RGPrintRange, 0, 1);
    grid->addWidget(RGFontSize, 1, 0);
    grid->addWidget(RGOrient, 1, 1);
    auto* marginRow = new QHBoxLayout;
    marginRow->addWidget(marginLabel);
    marginRow->addWidget(SEBottomMargin);
    marginRow->addStretch();
    grid->addLayout(marginRow, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BBOK, BBPrintPreview, BBCancel, BBPrintSetup, BBHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(519, 241);
}

int TFQMPrintTables::ShowModal()
{
    FormShow();
    return kit::Dialogs::execModal(this);
}

void TFQMPrintTables::FormShow()
{
    setFont(MainWindowFont());
    setWindowTitle(QStringLiteral("Print Tables from File ") + ShortenFilePath(DeckPath));
    // A string that is not exactly 15 characters long starts from the defaults; a bad field of
    // one that is takes its default.
    if (PrintResult.size() != PrintResultLength)
        PrintResult = DefaultPrintResult;
    m_shown = DecodePrintResult(PrintResult);
    // Here the item index is the style value itself. Any stored style above psTableA, such as a
    // card style, shows as psTableQA, and OK then stores that table style in its place.
    RGStyle->setItemIndex(m_shown.style <= psTableA ? m_shown.style : psTableQA);
    // The stored range index selects the matching range choice.
    RGPrintRange->setItemIndex(m_shown.range);
    SEBottomMargin->setValue(m_shown.tableMargin);
    RGFontSize->setItemIndex(OriginalFontSize == 1 ? 1 : 0);
    RGOrient->setItemIndex(PrintOrient == 1 ? 1 : 0);
    EQPFont->setText(QString::number(QPTFontSize));
    BBOK->setFocus();
    kit::CentreFrame(this);
}

void TFQMPrintTables::AnyOptionOKClick(bool preview)
{
    // Both buttons accept; PrintConfirmed 1 tells the caller to preview, 0 to print.
    if (preview) {
        // With no main window, the preview warning is skipped but the preview still goes ahead.
        if (FMain)
            FMain->PrintPreviewWarning();
        PrintConfirmed = 1;
    } else {
        PrintConfirmed = 0;
    }
    // Starting from m_shown keeps the card dialog's fields, such as offsets and stock, exactly as
    // they were decoded.
    TPrintOptions options = m_shown;
    // Negative indexes are stored as 0, the first style and the first range.
    options.style = qMax(0, RGStyle->itemIndex());
    options.range = qMax(0, RGPrintRange->itemIndex());
    options.tableMargin = SEBottomMargin->value();
    PrintResult = EncodePrintResult(options);
    OriginalFontSize = RGFontSize->itemIndex() == 1 ? 1 : 0;
    // A size that is no number, or none a font can have, leaves the size as it was.
    if (const std::optional<int> size = PrintFontSizeFromText(EQPFont->text()))
        QPTFontSize = *size;
    // Orientation is kept in PrintOrient, outside the option string.
    PrintOrient = RGOrient->itemIndex() == 1 ? 1 : 0;
    accept();
}

void TFQMPrintTables::BBCancelClick()
{
    reject();
}

// Esc and the Cancel button both arrive here, so neither can leave a PrintConfirmed of 1 from an
// earlier run.
void TFQMPrintTables::reject()
{
    PrintConfirmed = 0;
    QDialog::reject();
}

void TFQMPrintTables::BBPrintSetupClick()
{
    // The setup starts from the orientation chosen here, and what it confirms is shown here.
    if (RunPrinterSetup(this, RGOrient->itemIndex() == 1 ? 1 : 0))
        RGOrient->setItemIndex(PrintOrient == 1 ? 1 : 0);
}

} // namespace qm
