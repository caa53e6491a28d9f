/*
 * Asks where the current pair should be copied or moved. The next-position, end-of-deck and Cancel
 * buttons close the dialog with mrYes, mrNo or mrCancel and leave CopyTarget 0. The Deck Location
 * button closes it with mrCancel as well, but only after accepting a number typed in the box,
 * which it stores in CopyTarget. ShowModal runs FormShow to set the font and size and clear
 * CopyTarget, then the modal loop; the caller reads CopyTarget afterwards.
 */
#include "editor/TFCopyPair.h"

#include "editor/EditorHooks.h"
#include "kit/base/Dialogs.h"
#include "kit/widgets/DialogsWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qm {

TFCopyPair::TFCopyPair(int pairCount, QWidget* parent) : QDialog(parent), m_pairCount(pairCount)
{
    setObjectName(QStringLiteral("TFCopyPair"));
    setWindowTitle(QStringLiteral("Copy Current Pair To..."));

    BCopyToNextPosition = new QPushButton(QStringLiteral("Next Position in Deck"), this);
    BCopyToNextPosition->setObjectName(QStringLiteral("BCopyToNextPosition"));
    BCopyToNextPosition->setDefault(true);
    BCopyToDeckLocation = new QPushButton(QStringLiteral("Deck Location"), this);
    BCopyToDeckLocation->setObjectName(QStringLiteral("BCopyToDeckLocation"));
    // Stays disabled until the user edits the box, because textEdited does not fire for text set
    // by code.
    BCopyToDeckLocation->setEnabled(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Five digits are enough for any location the dialog expects.
    Edit1->setMaxLength(5);
    BCopyToEnd = new QPushButton(QStringLiteral("End of the Deck"), this);
    BCopyToEnd->setObjectName(QStringLiteral("BCopyToEnd"));
    Button3 = new QPushButton(QStringLiteral("Cancel"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    connect(BCopyToNextPosition, &QPushButton::clicked, this, [this] { BCopyToNextPositionClick(mrYes); });
    connect(BCopyToEnd, &QPushButton::clicked, this, [this] { BCopyToNextPositionClick(mrNo); });
    connect(Button3, &QPushButton::clicked, this, [this] { BCopyToNextPositionClick(mrCancel); });
    connect(BCopyToDeckLocation, &QPushButton::clicked, this, &TFCopyPair::BCopyToDeckLocationClick);
    connect(Edit1, &QLineEdit::textEdited, this, &TFCopyPair::Edit1Change);
    // Enter in the location box accepts the location, not the default button.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (BCopyToDeckLocation->isEnabled())
            BCopyToDeckLocationClick();
    });

    auto* location = new QHBoxLayout;
    location->addWidget(BCopyToDeckLocation, 1);
    location->addWidget(Edit1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BCopyToNextPosition);
    layout->addLayout(location);
    layout->addWidget(BCopyToEnd);
    layout->addWidget(Button3);
    // Room for five zeros at the dialog's font, plus 16 pixels for the frame and margins.
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
}

void TFCopyPair::FormShow()
{
    setFont(EditorHooks.MainFont ? EditorHooks.MainFont() : QApplication::font());
    const QScreen* screen = QApplication::primaryScreen();
    // Above 107 logical DPI the larger designed size is used.
    const bool large = screen && screen->logicalDotsPerInch() > 107;
    // The designed size, grown by the layout where the font needs more, and wide enough that the
    // title bar shows the whole caption.
    resize(QSize(qMax(large ? 282 : 221, kit::TitleBarWidth(windowTitle())), large ? 204 : 163)
               .expandedTo(minimumSizeHint()));
    // Cleared so that a run ending by Esc or the title bar reports no location.
    CopyTarget = 0;
}

void TFCopyPair::Edit1Change()
{
    BCopyToDeckLocation->setEnabled(true);
}

void TFCopyPair::BCopyToDeckLocationClick()
{
    bool ok = false;
    const int location = Edit1->text().trimmed().toInt(&ok);
    // With pairCount 10, the locations 1 to 11 are accepted, where 11 is the place after the last
    // pair; 0, 12 or "abc" fall through to the message.
    if (ok && location >= 1 && location <= m_pairCount + 1) {
        CopyTarget = location;
        // This shares mrCancel with Cancel, so the caller tells the two apart only by a non-zero
        // CopyTarget.
        done(mrCancel);
        return;
    }
    kit::Dialogs::show(QStringLiteral("Please enter a numerical location greater than 0 and less than ") +
                           QString::number(m_pairCount),
                       this);
}

void TFCopyPair::BCopyToNextPositionClick(int modalResult)
{
    CopyTarget = 0;
    done(modalResult);
}

int TFCopyPair::ShowModal()
{
    FormShow();
    return kit::Dialogs::execModal(this);
}

} // namespace qm
