#pragma once

// The Subject Outline: the user's own tree of subjects with deck files hung below them, kept in
// the outline file; decks are opened, edited, created, added and counted from here.

#include "kit/base/TextCodec.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class TFMain;

/// The name typed into TFSubjectName.
inline QString NewSubjectName;

/// "Name for Current Subject": asks for a subject's name; OK refuses an empty one.
class TFSubjectName : public QDialog {
    Q_OBJECT
public:
    explicit TFSubjectName(QWidget* parent = nullptr);
    void BBOKClick();
    int ShowModal();

    QLineEdit* ESubjectName = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;
};

class TFSubject : public QDialog {
    Q_OBJECT
public:
    /// main: the window whose deck commands the outline uses.
    explicit TFSubject(TFMain* main, QWidget* parent = nullptr);

    void FormShow();
    /// Saves the outline and the window's place; closing is always allowed.
    bool FormCloseQuery();
    void SaveChanges();
    void TreeView1DblClick();
    void BBOpenInEditorClick();
    void BBCreateNewFileClick();
    void BBAddExistingFileClick();
    void Statistics1Click();
    void BBAddSubjectClick();
    void RenameSubject1Click();
    void BBDeleteClick();
    void NotSelectedError();
    /// A mouse button pressed in the tree at pos (viewport coordinates): selects the node there
    /// (or none); the right button pops up the file or the subject menu.
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos);
    int ShowModal();

    /// The file a command acts on: a deck node's path, or a subject's name.
    QString SelectedFile() const;
    /// The deck path a node stands for (empty for a subject).
    static QString NodePath(const QTreeWidgetItem* item);

    QTreeWidget* TreeView1 = nullptr;
    QPushButton* BBAddSubject = nullptr;
    QPushButton* BBCreateNewFile = nullptr;
    QPushButton* BBAddExistingFile = nullptr;
    QPushButton* BBOpenSelected = nullptr;
    QPushButton* BBOpenInEditor = nullptr;
    QPushButton* BBDelete = nullptr;
    QPushButton* BBSelectedStats = nullptr;
    QCheckBox* CBExpandAll = nullptr;
    QMenu* PopupMenu1 = nullptr;  // files
    QMenu* PopupMenu2 = nullptr;  // subjects
    QAction* OpenSelectedFile1 = nullptr;
    QAction* OpenSelectedFileInEditor1 = nullptr;
    QAction* DeleteFromOutline1 = nullptr;
    QAction* Statistics1 = nullptr;
    QAction* AddSubject1 = nullptr;
    QAction* CreateNewStudyFile1 = nullptr;
    QAction* AddExistingFile1 = nullptr;
    QAction* RenameSubject1 = nullptr;
    QAction* DeleteFromOutline2 = nullptr;
    /// The first node: the window's caption, never deleted.
    QTreeWidgetItem* Root = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupButtons();
    void setupMenus();
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text);
    void decorate(QTreeWidgetItem* item);
    void pruneMissing();
    void loadTree();
    /// Closes the open deck first when one is open; false when it stayed open (the user cancelled).
    bool closeOpenDeck();
    bool askRemoveMissing(QTreeWidgetItem* item, const QString& path);
    void wrongPlaceForFile();
    void deleteNode(QTreeWidgetItem* item);
    void closeOutline();
    bool newDeckBuilt() const;

    TFMain* m_main = nullptr;
    kit::TextEncoding m_encoding = kit::TextEncoding::Utf8;
    QString m_readError; // why the outline file there could not be read; nothing is saved over it
    bool m_closed = false;
};

} // namespace qm
