/*
 * Keeps a user-edited tree of subjects and deck files, read from the subject outline file and
 * written back when the window closes, and runs commands on the chosen deck through the main
 * window. ShowModal calls FormShow, which restores the window's place and size, loads the tree,
 * drops decks whose files are gone, and decorates each deck with dates from its companion settings
 * file. done() or ShowModal then calls FormCloseQuery, guarded by m_closed so it runs once, to
 * save the tree and the window's place. Deck nodes keep their bare path in PathRole while their
 * shown text carries the decoration, so saving, opening and deleting read the path and not the
 * text. Commands that open or count a deck first close any open deck, set shared globals such as
 * DeckPath and call the main window; TFSubjectName hands its entered name back through
 * NewSubjectName.
 */
#include "main/TFSubject.h"

#include "core/CompiledArchive.h"
#include "core/DeckDocument.h"
#include "core/DeckFiles.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/RecentFiles.h"
#include "core/Settings.h"
#include "core/SubjectOutline.h"
#include "kit/base/Dialogs.h"
#include "kit/base/IniFile.h"
#include "kit/base/Paths.h"
#include "kit/widgets/WindowPlace.h"
#include "main/DeckOpenRules.h"
#include "main/FormSupport.h"
#include "main/MenuState.h"
#include "main/TFMain.h"
#include "main/TFStats.h"
#include "study/Progress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qm {

namespace {

// Item data slot holding a deck node's bare path. Subject nodes leave it empty, which is how the
// code tells the two kinds apart.
constexpr int PathRole = Qt::UserRole;
// Item data slot holding the node's image index, 0 to 4, as chosen by decorate.
constexpr int ImageRole = Qt::UserRole + 1;

/// The first-use notice: where the search for an outline left by an earlier installation looks.
QString firstUseText(const QString& userFiles)
{
    return QStringLiteral("The first time the Subject Outline is called, it looks in the ") + userFiles +
           QStringLiteral(" folder and the folders below it to see if an earlier Subject Outline data file (") +
           SubjectOutlineFileName +
           QStringLiteral(") exists. This can take a little while. This only occurs ONCE though, so be patient "
                          ":-). The search will begin as soon as you 'OK' this message.");
}

/// Sorted by text without regard to case, as the user reads the outline.
class OutlineItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Used by sortItems and by the view's own sorting, so "biology" and "Biology" sort together
    // instead of every capital coming before every small letter. Decorated deck rows compare by
    // path plus decoration.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
    }
};

/// The five node images: a subject, a plain source, a study file, another file, a rich source.
QIcon nodeIcon(int image)
{
    // image must lie in 0..4: both tables have five entries and are indexed by it without a check.
    static const QColor colours[] = {QColor(0xE0, 0xB0, 0x40), QColor(0x40, 0x80, 0xD0), QColor(0x40, 0xA0, 0x60),
                                     QColor(0x90, 0x90, 0x90), QColor(0xB0, 0x50, 0xB0)};
    static const char* letters[] = {"", "S", "Z", "?", "U"};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colours[image].darker(150));
    painter.setBrush(colours[image]);
    // Image 0 draws a rounded body with a small tab above it. Every other image draws a tall
    // rectangle with its letter in white bold pixels.
    if (image == 0) {
        painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 10), 2, 2);
        painter.drawRect(QRectF(1.5, 2.5, 6, 2));
    } else {
        painter.drawRect(QRectF(2.5, 0.5, 11, 15));
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(2, 1, 12, 15), Qt::AlignCenter, QLatin1String(letters[image]));
    }
    return QIcon(pixmap);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so focusing one of these buttons does not make Enter press it.
    b->setAutoDefault(false);
    return b;
}

/// A program key with its default, written back at once when the key is missing.
int settingOr(const QString& key, int defaultValue)
{
    int value = ReadSettingInt(key);
    // A read of 30000 is taken as no stored value: the default replaces it and is stored. For
    // example, SubjectWidth read as 30000 yields 453, now and on later reads.
    if (value == 30000) {
        value = defaultValue;
        WriteSettingInt(key, value);
    }
    return value;
}

// Lists only the direct children, in view order. Callers use it to walk the tree level by level.
QList<QTreeWidgetItem*> childrenOf(QTreeWidgetItem* item)
{
    QList<QTreeWidgetItem*> list;
    for (int i = 0; i < item->childCount(); ++i)
        list.append(item->child(i));
    return list;
}

} // namespace

// ---------------------------------------------------------------- the name dialog

TFSubjectName::TFSubjectName(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFSubjectName"));
    setWindowTitle(QStringLiteral("Name for Current Subject"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* label = new QLabel(QStringLiteral("Enter New Subject Name:"), this);
    ESubjectName = new QLineEdit(this);
    ESubjectName->setObjectName(QStringLiteral("ESubjectName"));
    label->setBuddy(ESubjectName);
    BBOK = new QPushButton(QStringLiteral("OK"), this);
    BBOK->setObjectName(QStringLiteral("BBOK"));
    // OK is the default, so Enter in the name field runs BBOKClick. Cancel closes with Rejected
    // and leaves NewSubjectName as it was.
    BBOK->setDefault(true);
    BBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBCancel->setAutoDefault(false);
    connect(BBOK, &QPushButton::clicked, this, &TFSubjectName::BBOKClick);
    connect(BBCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BBOK);
    buttons->addWidget(BBCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(ESubjectName);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

void TFSubjectName::BBOKClick()
{
    // An empty name keeps the dialog open with a message. NewSubjectName is set only when the
    // dialog is accepted.
    const QString name = ESubjectName->text();
    if (name.isEmpty()) {
        kit::Dialogs::show(QStringLiteral("Please enter at least a one-letter name for the new subject"), this);
        return;
    }
    // A name that reads as a path would be taken for a deck file, and removed with everything below
    // it when no such file exists.
    if (IsDeckNodeText(name)) {
        kit::Dialogs::show(QStringLiteral("A subject name cannot begin with \"/\" or contain \":\\\": such names are "
                                          "kept for study files"),
                           this);
        return;
    }
    NewSubjectName = name;
    accept();
}

int TFSubjectName::ShowModal()
{
    // The font is applied before focus and exec, so the dialog follows the main window's font on
    // each showing.
    setFont(MainWindowFont());
    ESubjectName->setFocus();
    return kit::Dialogs::execModal(this);
}

// ---------------------------------------------------------------- the outline window

TFSubject::TFSubject(TFMain* main, QWidget* parent) : QDialog(parent), m_main(main)
{
    setObjectName(QStringLiteral("TFSubject"));
    setWindowTitle(SubjectOutlineRootText);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setMinimumSize(452, 316);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setColumnCount(1);
    TreeView1->header()->hide();
    // A deck's path is long and what the user looks for is at its end (the deck's name and dates):
    // the row fits the view and the outer folders give way, the whole path in the tooltip.
    TreeView1->header()->setStretchLastSection(true);
    TreeView1->setTextElideMode(Qt::ElideLeft);
    TreeView1->setIndentation(35);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setDragEnabled(false);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeView1->setSortingEnabled(true);
    TreeView1->sortByColumn(0, Qt::AscendingOrder);
    // Double-click opens the deck through TreeView1DblClick instead of folding the node.
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda drops the signal's item and column; TreeView1DblClick reads the current item
    // instead.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });
    // Filters the viewport, which receives the tree's mouse presses, so eventFilter sees clicks on
    // empty space.
    TreeView1->viewport()->installEventFilter(this);
    // For a scroll area the requested position is in viewport coordinates, the same ones that
    // itemAt and mapToGlobal use in TreeView1MouseDown.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeView1MouseDown(Qt::RightButton, pos); });

    setupButtons();
    setupMenus();
}

void TFSubject::setupButtons()
{
    BBAddSubject = button(this, "BBAddSubject", QStringLiteral("&Add Subject"));
    BBCreateNewFile = button(this, "BBCreateNewFile", QStringLiteral("Create &New Study File"));
    BBAddExistingFile = button(this, "BBAddExistingFile", QStringLiteral("Add Existing &File"));
    BBOpenSelected = button(this, "BBOpenSelected", QStringLiteral("&Open Selected File"));
    BBOpenInEditor = button(this, "BBOpenInEditor", QStringLiteral("&Edit Selected File"));
    BBDelete = button(this, "BBDelete", QStringLiteral("&Delete from Outline"));
    BBSelectedStats = button(this, "BBSelectedStats", QStringLiteral("&Statistics for Selected File"));
    CBExpandAll = new QCheckBox(QStringLiteral("Expand all nodes on startup "), this);
    CBExpandAll->setObjectName(QStringLiteral("CBExpandAll"));

    connect(BBAddSubject, &QPushButton::clicked, this, &TFSubject::BBAddSubjectClick);
    connect(BBCreateNewFile, &QPushButton::clicked, this, &TFSubject::BBCreateNewFileClick);
    connect(BBAddExistingFile, &QPushButton::clicked, this, &TFSubject::BBAddExistingFileClick);
    // Open Selected File and Statistics share their handlers with double-click and the context
    // menu, so each route runs the same checks.
    connect(BBOpenSelected, &QPushButton::clicked, this, &TFSubject::TreeView1DblClick);
    connect(BBOpenInEditor, &QPushButton::clicked, this, &TFSubject::BBOpenInEditorClick);
    connect(BBDelete, &QPushButton::clicked, this, &TFSubject::BBDeleteClick);
    connect(BBSelectedStats, &QPushButton::clicked, this, &TFSubject::Statistics1Click);

    // Two columns of equal width below the tree: they share the window's width as it grows.
    auto* grid = new QGridLayout;
    grid->addWidget(BBAddSubject, 0, 0);
    grid->addWidget(BBCreateNewFile, 1, 0);
    grid->addWidget(BBAddExistingFile, 2, 0);
    grid->addWidget(CBExpandAll, 3, 0);
    grid->addWidget(BBOpenSelected, 0, 1);
    grid->addWidget(BBOpenInEditor, 1, 1);
    grid->addWidget(BBDelete, 2, 1);
    grid->addWidget(BBSelectedStats, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(grid);
}

void TFSubject::setupMenus()
{
    // Adds one menu entry, names it and connects it to a member handler. The returned action is
    // kept so TreeView1MouseDown can enable or disable it.
    auto item = [this](QMenu* menu, const char* name, const QString& text, void (TFSubject::*handler)()) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // PopupMenu1 serves deck nodes whose file exists. PopupMenu2 serves subjects and decks whose
    // file is missing.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OpenSelectedFile1 =
        item(PopupMenu1, "OpenSelectedFile1", QStringLiteral("Open Selected File"), &TFSubject::TreeView1DblClick);
    OpenSelectedFileInEditor1 = item(PopupMenu1, "OpenSelectedFileInEditor1",
                                     QStringLiteral("Open Selected File In Editor"), &TFSubject::BBOpenInEditorClick);
    DeleteFromOutline1 =
        item(PopupMenu1, "DeleteFromOutline1", QStringLiteral("Delete From Outline"), &TFSubject::BBDeleteClick);
    Statistics1 = item(PopupMenu1, "Statistics1", QStringLiteral("Statistics For Selected File..."),
                       &TFSubject::Statistics1Click);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    AddSubject1 = item(PopupMenu2, "AddSubject1", QStringLiteral("Add Subject..."), &TFSubject::BBAddSubjectClick);
    CreateNewStudyFile1 = item(PopupMenu2, "CreateNewStudyFile1", QStringLiteral("Create New Study File..."),
                               &TFSubject::BBCreateNewFileClick);
    AddExistingFile1 = item(PopupMenu2, "AddExistingFile1", QStringLiteral("Add Existing File..."),
                            &TFSubject::BBAddExistingFileClick);
    RenameSubject1 =
        item(PopupMenu2, "RenameSubject1", QStringLiteral("Rename Subject..."), &TFSubject::RenameSubject1Click);
    DeleteFromOutline2 =
        item(PopupMenu2, "DeleteFromOutline2", QStringLiteral("Delete From Outline"), &TFSubject::BBDeleteClick);
}

bool TFSubject::newDeckBuilt() const
{
    // True only when the main window is known, has its FileNew action, and MenuItemBuilt reports
    // that action built. The create-new commands are offered only then.
    return m_main && m_main->FileNew && MenuItemBuilt(m_main->FileNew);
}

// ---------------------------------------------------------------- nodes

QString TFSubject::NodePath(const QTreeWidgetItem* item)
{
    // Empty for a null item and for a subject node.
    return item ? item->data(0, PathRole).toString() : QString();
}

QString TFSubject::SelectedFile() const
{
    const QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return QString();
    // The path lives in the node's data: a path that itself contains " - " is never cut at it.
    const QString path = NodePath(item);
    // Subject nodes yield their shown text; deck nodes yield their path without decoration.
    return path.isEmpty() ? item->text(0) : path;
}

QTreeWidgetItem* TFSubject::addNode(QTreeWidgetItem* parent, const QString& text)
{
    // A null parent makes a top-level item. Only text that IsDeckNodeText accepts is stored as a
    // path; any other text makes a subject node.
    auto* item = parent ? new OutlineItem(parent) : new OutlineItem(TreeView1);
    item->setText(0, text);
    if (IsDeckNodeText(text))
        item->setData(0, PathRole, text);
    return item;
}

void TFSubject::decorate(QTreeWidgetItem* item)
{
    const QString path = NodePath(item);
    // Subjects get image 0; decks get whatever OutlineNodeImage chooses for their path.
    const int image = path.isEmpty() ? 0 : OutlineNodeImage(path);
    item->setData(0, ImageRole, image);
    item->setIcon(0, nodeIcon(image));
    // A deck's row may show its path without its outer folders; the tooltip holds all of it.
    const auto show = [item](const QString& text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    };
    // Only images 1, 2 and 4 carry dates. Any other deck shows its bare path, and a subject keeps
    // its text untouched.
    if (image != 1 && image != 2 && image != 4) {
        if (!path.isEmpty())
            show(path);
        return;
    }
    // Without a companion file there are no dates to show, so the bare path is shown.
    const QString companionPath = kit::Paths::findExisting(CompanionPathFor(path));
    if (companionPath.isEmpty() || !QFileInfo(companionPath).isFile()) {
        show(path);
        return;
    }
    const kit::IniFile companion(companionPath);
    // A missing key reads as "1". Only the first 8 characters are passed to FormatShortDate.
    const QString lastDay = companion.readString(SettingsSection, QStringLiteral("LastDayUsed"), QStringLiteral("1")).left(8);
    bool isNumber = false;
    // The first character of NoPriority is parsed as the mode. A non-digit leaves isNumber false,
    // so the deck is not treated as Leitner.
    const int mode =
        companion.readString(SettingsSection, QStringLiteral("NoPriority"), QStringLiteral("1")).left(1).toInt(&isNumber);
    const bool leitner = isNumber && mode == qaLeitner;
    QString dueDate;
    if (leitner) {
        // ReadLeitnerDueCount fills dueDate, which is then reformatted. Non-Leitner decks pass an
        // empty due date.
        ReadLeitnerDueCount(companionPath, dueDate);
        dueDate = FormatShortDate(dueDate);
    }
    // The shown text is path plus decoration, while PathRole keeps the bare path; SaveChanges and
    // the commands rely on that.
    show(path + OutlineDecoration(FormatShortDate(lastDay), leitner, dueDate, LeitnerDueCountText));
}

void TFSubject::pruneMissing()
{
    // A deck node whose file has gone leaves with everything below it.
    QList<QTreeWidgetItem*> pending;
    // Walks breadth-first over the whole tree, starting from the top-level items.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        pending.append(TreeView1->topLevelItem(i));
    QList<QTreeWidgetItem*> gone;
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        const QString path = NodePath(item);
        // A gone node's children are not queued, so nothing under it is visited or deleted twice.
        // Deleting the node removes its whole subtree.
        if (!path.isEmpty() && !QFileInfo(path).isFile()) {
            gone.append(item);
            continue;
        }
        pending.append(childrenOf(item));
    }
    for (QTreeWidgetItem* item : std::as_const(gone)) {
        // Root is cleared when removed, so FormShow builds a new root.
        if (item == Root)
            Root = nullptr;
        delete item;
    }
}

void TFSubject::loadTree()
{
    TreeView1->clear();
    Root = nullptr;
    QList<OutlineLine> lines;
    const QString file = SubjectOutlineFile();
    // An outline that is there and cannot be read (too large, a folder, a pipe) is shown as a new
    // one and never saved over: the courses it lists stay in the file.
    m_readError.clear();
    // On a read error m_readError keeps the reason, and SaveChanges checks it before writing.
    bool read = ReadSubjectOutlineFile(file, &lines, &m_encoding, &m_readError);
    if (!m_readError.isEmpty())
        kit::Dialogs::message(QStringLiteral("Cannot Read File"),
                              QStringLiteral("The Subject Outline could not be read: ") + m_readError +
                                  QStringLiteral(".\n\nAn empty outline is shown, and nothing you change in it is "
                                                 "saved, so that the file keeps what it holds."),
                              kit::MsgIcon::Warning, kit::MsgButtons::Ok, this);
    // The first-use search runs only when the outline file does not exist at all.
    if (!QFileInfo(file).exists()) {
        // First use: an outline left by an earlier installation is taken over.
        kit::Dialogs::show(firstUseText(MyFilesDir), this);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        NewestFileAge.clear();
        // FindNewestFile leaves its result in NewestFileAge. When that is non-empty, the outline
        // found there is read, and its encoding is kept for the next save to SubjectOutlineFile.
        FindNewestFile(MyFilesDir, SubjectOutlineFileName);
        QApplication::restoreOverrideCursor();
        if (!NewestFileAge.isEmpty())
            read = ReadSubjectOutlineFile(NewestFileAge, &lines, &m_encoding);
    }
    // A failed read or an empty outline becomes a single root line at level 0.
    if (!read || lines.isEmpty())
        lines = {OutlineLine{0, SubjectOutlineRootText}};

    QList<QTreeWidgetItem*> parents;
    for (const OutlineLine& line : std::as_const(lines)) {
        // parents holds the chain of ancestors for the current depth. For example, levels 0, 1, 2,
        // 1 put the second line under the first and the third under the second, then pop back so
        // the fourth also sits under the first. A level that jumps ahead, say 0 then 3, puts the
        // line under the last one.
        while (parents.size() > line.level)
            parents.removeLast();
        QTreeWidgetItem* item = addNode(parents.isEmpty() ? nullptr : parents.last(), line.text);
        // Root is the first node built, i.e. the outline's first line.
        if (!Root)
            Root = item;
        parents.append(item);
    }
}

// ---------------------------------------------------------------- show and close

void TFSubject::FormShow()
{
    // Reset so that closing this showing saves again.
    m_closed = false;
    NewSubjectName.clear();
    int left = settingOr(QStringLiteral("SubjectLeft"), 10);
    int top = settingOr(QStringLiteral("SubjectTop"), 10);
    const int width = settingOr(QStringLiteral("SubjectWidth"), 453);
    const int height = settingOr(QStringLiteral("SubjectHeight"), 226);
    const int expandAll = settingOr(QStringLiteral("ExpandAll"), 1);
    // When there is a primary screen, the stored left and top pass through OutlineWindowPosition
    // against its width and height.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        left = OutlineWindowPosition(left, screen->geometry().width());
        top = OutlineWindowPosition(top, screen->geometry().height());
    }
    setFont(MainWindowFont());
    // The design's least size, or the buttons' at the chosen font (as far as the screen goes).
    layout()->activate();
    // For example, buttons needing 500 by 300 give a least size of 500 by 316, which is cut down
    // to the available area on a small screen.
    setMinimumSize(QSize(452, 316).expandedTo(layout()->minimumSize()).boundedTo(kit::AvailableArea(this).size()));
    // A stored size smaller than the least size is grown to it.
    resize(QSize(width, height).expandedTo(minimumSize()));
    // Stored places are frame places; the title bar stays on the screen wherever it came from.
    kit::MoveFrame(this, kit::KeepFrameOnScreen(QPoint(left, top), frameGeometry().size(), kit::AvailableArea(this)));
    CBExpandAll->setChecked(expandAll == 1);
    BBCreateNewFile->setEnabled(newDeckBuilt());
    CreateNewStudyFile1->setEnabled(newDeckBuilt());

    // Load, then prune, then restore a root, in that order. Pruning may delete the first line's
    // node, and both the window title and the decoration walk below need a Root.
    loadTree();
    pruneMissing();
    if (!Root) {
        Root = addNode(nullptr, SubjectOutlineRootText);
    }
    setWindowTitle(Root->text(0));

    // Root is decorated first, then the other top-level items, and then all their descendants
    // breadth-first.
    QList<QTreeWidgetItem*> pending{Root};
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        if (TreeView1->topLevelItem(i) != Root)
            pending.append(TreeView1->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeFirst();
        decorate(item);
        pending.append(childrenOf(item));
    }
    // Sorted after decorating, since decoration changes the text the sort compares.
    TreeView1->sortItems(0, Qt::AscendingOrder);
    // Otherwise only the root is opened, showing its direct children.
    if (expandAll == 1)
        TreeView1->expandAll();
    else
        Root->setExpanded(true);
}

void TFSubject::SaveChanges()
{
    // After a read error the outline on disk is never overwritten.
    if (!m_readError.isEmpty())
        return;
    QList<OutlineLine> lines;
    struct Pending {
        QTreeWidgetItem* item;
        int level;
    };
    QList<Pending> stack;
    // Top-level items are pushed last to first so they pop in view order. The same reversed push
    // for children gives a pre-order walk: e.g. A with children B and C writes A at level 0, then
    // B and C at level 1.
    for (int i = TreeView1->topLevelItemCount() - 1; i >= 0; --i)
        stack.append({TreeView1->topLevelItem(i), 0});
    while (!stack.isEmpty()) {
        const Pending next = stack.takeLast();
        const QString path = NodePath(next.item);
        // Decks are saved by their path alone: the dates shown after it are made anew each time.
        lines.append(OutlineLine{next.level, path.isEmpty() ? next.item->text(0) : path});
        for (int i = next.item->childCount() - 1; i >= 0; --i)
            stack.append({next.item->child(i), next.level + 1});
    }
    QString error;
    // On a failed write a message says the file keeps its earlier contents; the tree in the window
    // is left as it is.
    if (!WriteSubjectOutlineFile(SubjectOutlineFile(), lines, m_encoding, &error))
        kit::Dialogs::message(QStringLiteral("Cannot Save File"),
                              QStringLiteral("The file ") + SubjectOutlineFile() +
                                  QStringLiteral(" could not be written (") + error +
                                  QStringLiteral("). The Subject Outline keeps its earlier contents."),
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
}

bool TFSubject::FormCloseQuery()
{
    // Set before saving, so done(), called after this, does not save a second time.
    m_closed = true;
    SaveChanges();
    SettingsWriteBatch batch;
    // Position and size are taken from the widget and the expand flag is written as 1 or 0: the
    // values FormShow reads back through settingOr.
    WriteSettingPosition(QStringLiteral("SubjectLeft"), pos().x());
    WriteSettingPosition(QStringLiteral("SubjectTop"), pos().y());
    int value = height();
    WriteSettingInt(QStringLiteral("SubjectHeight"), value);
    value = width();
    WriteSettingInt(QStringLiteral("SubjectWidth"), value);
    value = CBExpandAll->isChecked() ? 1 : 0;
    WriteSettingInt(QStringLiteral("ExpandAll"), value);
    // Always allows the close.
    return true;
}

// Every close ends here, whether through accept, reject, Escape or closeOutline. So the outline
// and window settings are saved once, even when FormCloseQuery was not called first.
void TFSubject::done(int result)
{
    if (!m_closed)
        FormCloseQuery();
    QDialog::done(result);
}

void TFSubject::closeOutline()
{
    done(QDialog::Accepted);
}

int TFSubject::ShowModal()
{
    FormShow();
    const int result = kit::Dialogs::execModal(this);
    // A scripted showing has no event loop that would have closed the window.
    if (!m_closed)
        FormCloseQuery();
    return result;
}

// ---------------------------------------------------------------- commands

bool TFSubject::closeOpenDeck()
{
    // Asks the main window to exit the open deck. The result is true when no deck is open
    // afterwards, and false when one stays open, including when no main window is known.
    if (DeckOpen && m_main)
        m_main->ClickFileExitQA();
    return !DeckOpen;
}

bool TFSubject::askRemoveMissing(QTreeWidgetItem* item, const QString& path)
{
    // Anything other than Yes leaves the node in place and returns false.
    if (kit::Dialogs::message(QStringLiteral("Remove Missing File?"),
                              QStringLiteral("The file ") + path + QStringLiteral(" no longer exists.") +
                                  QStringLiteral(" Do you want to delete it from this Outline?"),
                              kit::MsgIcon::Question, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
        return false;
    deleteNode(item);
    return true;
}

void TFSubject::TreeView1DblClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return;
    const QString path = SelectedFile();
    // Subjects are refused with a hint; only deck text can be opened.
    if (!IsDeckNodeText(path)) {
        kit::Dialogs::show(QStringLiteral("Please click on the file you want to open to highlight it. Then click the "
                                          "Open File button again, or simply double-click on the file you want to "
                                          "open."),
                           this);
        return;
    }
    // A deck whose file is gone is offered for removal instead of being opened.
    if (!QFileInfo(path).isFile()) {
        askRemoveMissing(item, path);
        return;
    }
    // The user may cancel the close of the open deck: it then stays open and nothing else happens.
    if (!closeOpenDeck())
        return;
    // The globals tell InitQZSFile which deck to load and to start from the beginning. The outline
    // then closes whether or not the load succeeded.
    DeckPath = path;
    StartFromBeginning = 1;
    if (m_main)
        m_main->InitQZSFile();
    closeOutline();
}

void TFSubject::BBOpenInEditorClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return;
    const QString path = SelectedFile();
    if (!IsDeckNodeText(path)) {
        kit::Dialogs::show(QStringLiteral("Please click on the file you want to open to highlight it. Then click the "
                                          "Open File button again, or simply double-click on the file you want to "
                                          "open."),
                           this);
        return;
    }
    const QString lower = path.toLower();
    // The lowered path must contain .qzs or .qzu, so a .QZU deck passes too.
    if (!lower.contains(QLatin1String(".qzs")) && !lower.contains(QLatin1String(".qzu"))) {
        kit::Dialogs::show(
            QStringLiteral("Only source files - i.e. those with .qzs or .qzu extensions - can be directly edited."),
            this);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        askRemoveMissing(item, path);
        return;
    }
    if (!closeOpenDeck())
        return;
    DeckPath = path;
    StartFromBeginning = 1;
    // Editing starts only when InitQZSFile has left the deck open.
    OpenedForEditing = 1;
    if (m_main) {
        m_main->InitQZSFile();
        if (DeckOpen)
            m_main->EditFileInQMClick();
    }
    closeOutline();
}

void TFSubject::wrongPlaceForFile()
{
    // The title is the root's text, so the message names the top subject.
    const QString caption = windowTitle();
    kit::Dialogs::show(QStringLiteral("Study files must be added to a subject below ") + caption +
                           QStringLiteral(". Not to ") + caption + QStringLiteral(" itself or to another file."),
                       this);
}

void TFSubject::BBCreateNewFileClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !newDeckBuilt())
        return;
    // Files go only under a subject other than the root. The root, any deck node, and a subject
    // whose text names an existing file are refused.
    if (item == Root || !NodePath(item).isEmpty() || QFileInfo(item->text(0)).isFile()) {
        wrongPlaceForFile();
        return;
    }
    // Closed here and not by the new-deck command, so that a cancelled close is seen: the deck left
    // open must not be taken for the new one.
    if (!closeOpenDeck())
        return;
    // FileNew creates the new deck. When no deck is open afterwards, e.g. the user cancelled, the
    // outline is left unchanged and stays open.
    m_main->FileNew->trigger();
    if (!DeckOpen)
        return;
    // The new deck's DeckPath becomes a child of the chosen subject before the outline closes.
    QTreeWidgetItem* added = addNode(item, DeckPath);
    decorate(added);
    closeOutline();
}

void TFSubject::BBAddExistingFileClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        NotSelectedError();
        return;
    }
    if (item == Root || !NodePath(item).isEmpty() || QFileInfo(item->text(0)).isFile()) {
        wrongPlaceForFile();
        return;
    }
    QString folder;
    // With UseLastOpenDIR the dialog starts in the folder of UsedFiles[1] after CountUsedFiles,
    // falling back to EXAMPLES under SharedFilesDir when that entry is empty or its folder is
    // gone. With UseStartDIR it starts in StartDIR if that is a folder, else in the folder holding
    // it. Otherwise an empty folder is passed.
    if (UseLastOpenDIR == 1) {
        CountUsedFiles();
        folder = QFileInfo(UsedFiles[1]).absolutePath();
        if (UsedFiles[1].isEmpty() || !QFileInfo(folder).isDir())
            folder = SharedFilesDir + QStringLiteral("/EXAMPLES");
    } else if (UseStartDIR == 1) {
        folder = QFileInfo(StartDIR).isDir() ? StartDIR : QFileInfo(StartDIR).absolutePath();
    }
    // The list of every kind comes first, as the one chosen; both letter cases, for decks copied
    // from Windows.
    const QString filter = QStringLiteral(
        "All Quizmark files (*.qzu *.qzs *.qzt *.qzz *.QZU *.QZS *.QZT *.QZZ);;Rich Text Source files (*.qzu *.QZU);;"
        "Plain Text Source files (*.qzs *.QZS);;Study files (*.qzz *.QZZ);;Test files (*.qzt *.QZT)");
    const QString path = kit::Dialogs::openFileName(QStringLiteral("Add Study File"), folder, filter, this);
    // An empty path means the dialog was cancelled, so nothing is added.
    if (path.isEmpty())
        return;
    // Kept exactly as chosen: folders and names differ by case here.
    QTreeWidgetItem* added = addNode(item, QFileInfo(path).absoluteFilePath());
    decorate(added);
    // Re-sorted and fully expanded so the new deck shows in its place.
    TreeView1->sortItems(0, Qt::AscendingOrder);
    TreeView1->expandAll();
}

void TFSubject::Statistics1Click()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item)
        return;
    const QString path = NodePath(item);
    if (path.isEmpty()) {
        kit::Dialogs::show(QStringLiteral("Please click on the file you want to see statistics for to highlight it - "
                                          "then click the Statistics button again."),
                           this);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        askRemoveMissing(item, path);
        return;
    }
    // Tests and other kinds are refused; only source and study decks are loaded for counting.
    const int kind = DeckFileKindFor(path);
    if (kind != fkSource && kind != fkStudy) {
        // Loading a test starts it; its results, not statistics, are what it keeps.
        kit::Dialogs::show(QStringLiteral("Statistics are kept for study files (.qzs, .qzu and .qzz) only - not for ") +
                               path + QLatin1Char('.'),
                           this);
        return;
    }
    if (!closeOpenDeck())
        return;

    // These globals point the loader at the chosen deck. DeckDir ends with a slash, and
    // StatsDeckPath gives the name that TFStats shows.
    DeckPath = path;
    StatsDeckPath = path;
    DeckDir = QFileInfo(path).absolutePath() + QLatin1Char('/');
    DeckSettingsPath = CompanionPathFor(path);
    // A companion file found on disk replaces the built path; when none is found, the built path
    // stays.
    const QString existing = kit::Paths::findExisting(DeckSettingsPath);
    if (!existing.isEmpty())
        DeckSettingsPath = existing;
    // A deck that cannot be written keeps its progress below QMStats.
    if (!IsDeckWritable(path) || !(QFile::permissions(path) & QFileDevice::WriteOwner)) {
        const QString moved = QMStatsPathFor(path, DeckSettingsPath);
        if (QFileInfo::exists(moved))
            DeckSettingsPath = moved;
    }
    StatsFilePath = DeckSettingsPath;
    FileKind = kind;
    // The suffix test ignores case, so .QZU counts as rich text.
    RichTextSource = path.endsWith(QLatin1String(".qzu"), Qt::CaseInsensitive);
    // Reset before loading, so a status left from an earlier load is not read as this one's.
    ReadOnlyDeck = 0;
    LoadStatus = lsOK;
    bool loaded = false;
    {
        // Counted, not opened: nothing of this deck is written, so no clear is offered either.
        ReadOnlyDeckLoad readOnly;
        loaded = LoadQZSFile();
    }
    // lsNoPairs still shows the dialog, with zero counts; other statuses or a failed load show
    // nothing.
    if (loaded && (LoadStatus == lsOK || LoadStatus == lsNoPairs)) {
        TFStats stats(this);
        // Read-only hides the clear buttons and stops FormClose from moving focus, since no deck
        // is open.
        stats.SetReadOnlyView(true);
        stats.ShowModal();
    }
    // The counted deck's pair data, documents and any unpacked archive are released whatever the
    // outcome, leaving no deck loaded.
    FreePairData();
    ClearDeckDocuments();
    RemoveUnpackedArchive();
}

void TFSubject::BBAddSubjectClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        NotSelectedError();
        return;
    }
    // A deck node whose file exists cannot hold subjects.
    if (!NodePath(item).isEmpty() && QFileInfo(NodePath(item)).isFile()) {
        const QString caption = windowTitle();
        kit::Dialogs::show(QStringLiteral("Subjects can only be added below other subjects  or below ") + caption +
                               QStringLiteral(" - not below study files."),
                           this);
        return;
    }
    // Cleared first, so a cancelled dialog adds nothing even when an earlier name is still held.
    NewSubjectName.clear();
    TFSubjectName dialog(this);
    if (dialog.ShowModal() == QDialog::Accepted && !NewSubjectName.isEmpty())
        decorate(addNode(item, NewSubjectName));
    // Sorting and expanding run even when nothing was added.
    TreeView1->sortItems(0, Qt::AscendingOrder);
    TreeView1->expandAll();
}

void TFSubject::RenameSubject1Click()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Only subject nodes can be renamed. The root counts as one, and renaming it also renames the
    // window.
    if (!item || !NodePath(item).isEmpty())
        return;
    TFSubjectName dialog(this);
    // The field is prefilled with the current name.
    dialog.ESubjectName->setText(item->text(0));
    if (dialog.ShowModal() != QDialog::Accepted || NewSubjectName.isEmpty())
        return;
    item->setText(0, NewSubjectName);
    if (item == Root)
        setWindowTitle(NewSubjectName);
}

void TFSubject::NotSelectedError()
{
    kit::Dialogs::show(QStringLiteral("This operation requires that an entry in the outline be selected (highlighted)."),
                       this);
}

void TFSubject::deleteNode(QTreeWidgetItem* item)
{
    // The root is never deleted; deleting any other item takes its whole subtree with it.
    if (item == Root)
        return;
    delete item;
}

void TFSubject::BBDeleteClick()
{
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        NotSelectedError();
        return;
    }
    const QString caption = windowTitle();
    if (item == Root) {
        kit::Dialogs::show(QStringLiteral("Cannot delete ") + caption, this);
        return;
    }
    // Deck files on disk are never touched: only the outline's entries go.
    if (item->childCount() > 0 &&
        kit::Dialogs::message(QStringLiteral("Delete All Items in this Subject?"),
                              QStringLiteral("Do you want to delete ") + item->text(0) +
                                  QStringLiteral(" AND all the subitems that it contains from this Outline View?"),
                              kit::MsgIcon::Question, kit::MsgButtons::YesNo, this) != kit::MsgResult::Yes)
        return;
    deleteNode(item);
}

bool TFSubject::eventFilter(QObject* watched, QEvent* event)
{
    // A click beside every node selects none, so that no command acts on a node the user left.
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left press on no item is handled here; presses on items are left to the view.
        if (mouse->button() == Qt::LeftButton && !TreeView1->itemAt(mouse->position().toPoint()))
            TreeView1MouseDown(Qt::LeftButton, mouse->position().toPoint());
    }
    // The event always goes on to normal handling.
    return QDialog::eventFilter(watched, event);
}

void TFSubject::TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    QTreeWidgetItem* item = TreeView1->itemAt(pos);
    if (item) {
        TreeView1->setCurrentItem(item);
    } else {
        // Both are cleared: the current item is what the commands read, and the selection is what
        // the user sees.
        TreeView1->setCurrentItem(nullptr);
        TreeView1->clearSelection();
    }
    // Left clicks only change the selection, and a right click on empty space shows no menu.
    if (button != Qt::RightButton || !item)
        return;
    const QString path = NodePath(item);
    const QPoint at = TreeView1->viewport()->mapToGlobal(pos);
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // Statistics is enabled only for source and study decks, and the editor only for source
        // decks.
        Statistics1->setEnabled(DeckFileKindFor(path) == fkSource || DeckFileKindFor(path) == fkStudy);
        OpenSelectedFileInEditor1->setEnabled(DeckFileKindFor(path) == fkSource);
        // popup() returns at once; the chosen action runs its handler later.
        PopupMenu1->popup(at);
    } else {
        // For subjects and missing decks, create-new needs the new-deck command and a node other
        // than the root, and rename needs a subject.
        CreateNewStudyFile1->setEnabled(newDeckBuilt() && item != Root);
        RenameSubject1->setEnabled(path.isEmpty());
        PopupMenu2->popup(at);
    }
}

} // namespace qm
