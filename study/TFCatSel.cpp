/*
 * Lets the user split the deck's categories between an included and an excluded list, and stores
 * the included names in IncludedCategories on OK. ShowModal sets the font, refills both lists
 * through FormShow and runs the dialog modally. Each name from RebuildCategoryNames goes to the
 * include list when IncludedCategories already contains it, else to the exclude list. The two
 * arrow buttons move the selected rows between the two sorted lists. OK refuses an empty include
 * list and keeps the dialog open; Cancel rejects and leaves IncludedCategories as it was.
 */
#include "study/TFCatSel.h"

#include "core/Globals.h"
#include "core/PairLists.h"
#include "kit/base/Dialogs.h"
#include "study/StudyHooks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace qm {

namespace {

// Extended selection lets several categories be moved in one click; sorting keeps each list
// alphabetical however items arrive.
QListWidget* categoryList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(true);
    return list;
}

// Rows are visited from the last to the first, so taking a row out never shifts a row still to be
// visited; only the text is carried over, and the destination's sorting places it.
void moveSelected(QListWidget* from, QListWidget* to)
{
    for (int row = from->count() - 1; row >= 0; --row) {
        if (!from->item(row)->isSelected())
            continue;
        to->addItem(from->item(row)->text());
        delete from->takeItem(row);
    }
}

} // namespace

TFCatSel::TFCatSel(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFCatSel"));
    setWindowTitle(QStringLiteral("Select Categories for Inclusion"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    LBInclude = categoryList(this, "LBInclude");
    LBExclude = categoryList(this, "LBExclude");
    BBExcludeCats = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QString(), this);
    BBExcludeCats->setObjectName(QStringLiteral("BBExcludeCats"));
    BBExcludeCats->setToolTip(QStringLiteral("Exclude the selected categories"));
    BBIncludeCats = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QString(), this);
    BBIncludeCats->setObjectName(QStringLiteral("BBIncludeCats"));
    BBIncludeCats->setToolTip(QStringLiteral("Include the selected categories"));
    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    BBOK->setDefault(true);
    BBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    // Only OK stays auto-default, so Enter confirms the dialog instead of pressing a focused arrow
    // or Cancel.
    for (QPushButton* b : {BBExcludeCats, BBIncludeCats, BBCancel})
        b->setAutoDefault(false);
    connect(BBExcludeCats, &QPushButton::clicked, this, &TFCatSel::BBExcludeCatsClick);
    connect(BBIncludeCats, &QPushButton::clicked, this, &TFCatSel::BBIncludeCatsClick);
    connect(BBOK, &QPushButton::clicked, this, &TFCatSel::BBOKClick);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    auto* includeLabel = new QLabel(QStringLiteral("Included Categories"), this);
    includeLabel->setBuddy(LBInclude);
    auto* excludeLabel = new QLabel(QStringLiteral("Excluded Categories"), this);
    excludeLabel->setBuddy(LBExclude);
    grid->addWidget(includeLabel, 0, 0);
    grid->addWidget(excludeLabel, 0, 2);
    grid->addWidget(LBInclude, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(BBExcludeCats);
    moves->addWidget(BBIncludeCats);
    moves->addStretch(1);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(LBExclude, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TFCatSel::FormShow()
{
    // Both lists are cleared first, so a second showing does not list any category twice.
    LBInclude->clear();
    LBExclude->clear();
    // Every category of the deck is listed, also beyond what the shared name table holds.
    for (const QString& name : RebuildCategoryNames())
        (IncludedCategories.contains(name) ? LBInclude : LBExclude)->addItem(name);
}

void TFCatSel::BBExcludeCatsClick()
{
    moveSelected(LBInclude, LBExclude);
}

void TFCatSel::BBIncludeCatsClick()
{
    moveSelected(LBExclude, LBInclude);
}

void TFCatSel::BBOKClick()
{
    // With nothing included the dialog stays open and IncludedCategories is left untouched.
    if (LBInclude->count() == 0) {
        kit::Dialogs::show(QStringLiteral("You must select at least one of the categories."), this);
        return;
    }
    // The stored names follow the include list's sorted order, not the order in which they were
    // moved.
    QStringList included;
    for (int row = 0; row < LBInclude->count(); ++row)
        included.append(LBInclude->item(row)->text());
    IncludedCategories = included;
    accept();
}

int TFCatSel::ShowModal()
{
    setFont(StudyMainFont());
    FormShow();
    return kit::Dialogs::execModal(this);
}

} // namespace qm
