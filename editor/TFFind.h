#pragma once

#include "core/DeckSearch.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm {

/// Find and replace over the open deck, with the pair editor: a search finds the next pair whose
/// cells hold the text, makes the editor show it and then walks the editor's boxes of that pair,
/// selecting each occurrence in turn. Created hidden at start-up and kept for the whole run; a
/// tool window that stays on top of the others.
class TFFind : public QDialog {
    Q_OBJECT
public:
    explicit TFFind(QWidget* parent = nullptr);

    /// Whether text (pair 0) or one of pair p's searchable cells holds find under the window's
    /// options; FindMatchPos receives the position in the text or cell that matched.
    bool FindSubjectToConditions(const QString& text, const QString& find, int pair);
    /// The first pair in from..to (ascending when forward) holding EFind's text, or 0.
    int FindStringInRange(int from, int to, bool forward);
    /// "&Find": starts a new search from the shown pair.
    void FindNew();
    /// "Find &Next" and "Find in Next &Pair" (skipPair): the next occurrence.
    void FindNextNew(bool skipPair = false);
    /// "&Replace && Find Next".
    void BBReplaceClick();
    /// Saves the editor's edited pair before a search; false when the save was refused.
    bool SaveQuery();
    void EnableButtons();
    void DisableButtons();
    void BBCancelClick();
    /// Places the window and sets the options from the settings when it is shown.
    void FormShow();
    void setVisible(bool visible) override;
    void CBIncludeRTFClick();
    void CBWholeWordClick();
    void CBMatchCaseClick();
    void CBIncludeCategoriesClick();

    QLineEdit* EFind = nullptr;
    QLineEdit* EReplace = nullptr;
    QRadioButton* RBUp = nullptr;   // toward pair 1, the beginning of the deck (FindUp 1)
    QRadioButton* RBDown = nullptr; // toward the end of the deck, higher pair numbers (FindUp 0, the default)
    QPushButton* BBFind = nullptr;
    QPushButton* BBFindNext = nullptr;
    QPushButton* BBNextPair = nullptr;
    QPushButton* BBReplace = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BBHelp = nullptr;
    QCheckBox* CBIncludeRTF = nullptr;
    QCheckBox* CBIncludeCategories = nullptr;
    QCheckBox* CBWholeWord = nullptr;
    QCheckBox* CBMatchCase = nullptr;

    // ---- state of the walk through the shown pair's boxes
    /// Index, in searchBoxes(), of the box examined next.
    int FindBoxIndex = 0;
    /// Position of the last match found by FindSubjectToConditions.
    int FindMatchPos = -1;
    /// The box of the last match may hold another one after it, from FindNextFrom on.
    bool FindMoreInBox = false;
    int FindNextFrom = 0;
    /// The box examined last; after a match, the box holding it (the target of Replace).
    QPointer<QWidget> FindLastBox;
    /// The selected match: its start and length in FindLastBox (-1 when none is selected), and
    /// the pair it was found in.
    int FindSelStart = -1;
    int FindSelLength = 0;
    int FindSelPair = 0;
    /// The whole text of FindLastBox when the match was selected.
    QString FindSelText;
    bool FindShowing = false;

    /// The editor's boxes searched, in order (the category box with its option).
    QList<QWidget*> searchBoxes() const;
    /// Whether the box's selection still is the match found last.
    bool selectionIsMatch() const;
    /// The editor has loaded its pair again (a save, a reload): the match found last in it is
    /// selected again when its box still holds it there, so that Replace acts on it.
    void PairReloaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TDeckSearchOptions options() const;
    bool findIsEmpty();
    /// Asks whether to search the rest of the deck after the end (toEnd) or the beginning was
    /// reached, and searches it; the pair found, or 0 after a No or "String Not Found".
    int askToWrap(bool toEnd);
    /// Makes the editor show pair p.
    void showPair(int p);
    /// Selects the next occurrence in the shown pair's boxes from the walk's place on.
    bool walkBoxes(bool skipPair);
    void clearSelection();
    /// FindUp of the direction shown: 0 down to the end of the deck, 1 up to its beginning.
    int directionItem() const;
    /// The deck-table column a box of the editor is saved into, or -1.
    int columnOf(const QWidget* box) const;
    /// Whether the box shows what the program put there, not the user: a placeholder, the
    /// automatic-answer header, a dummy text or kind marker, or a box the pair's kind switched off.
    bool showsProgramText(const QWidget* box) const;
    /// Moves the window off the box (the one holding the match, or the editor's page) when it
    /// covers it: beside, below or above the editor, else below or above the box, always wholly
    /// on the screen.
    void keepClearOf(const QWidget* box);
    enum class Step { Find, Next, NextPair, Replace };
    /// Runs one search step, or, while one is running, queues it to run when that step ends.
    void runStep(Step step);
    void runOne(Step step);
    /// Selects the match FindSelStart..FindSelLength in box, showing its page.
    void selectMatch(QWidget* box);
    bool m_geometryRead = false;
    /// A step is running: it lets events run while it reloads the editor, and a click handled
    /// then would start a second step inside the first, hiding and showing the editor inside its
    /// own hide or show. Such clicks wait in m_pending and run, in order, when the step ends.
    bool m_stepping = false;
    QList<Step> m_pending;
};

/// The one instance, created by the entry routine.
inline TFFind* FFind = nullptr;

} // namespace qm
