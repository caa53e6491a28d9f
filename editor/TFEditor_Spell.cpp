#include "editor/TFEditor.h"

#include "core/Globals.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "kit/base/Folders.h"
#include "kit/widgets/RichEdit.h"
#include "kit/widgets/SpellDialogs.h"

#include <QStackedWidget>
#include <QTextCursor>

namespace qm {

namespace {

QList<kit::RichEdit*> group(kit::RichEdit* first, const auto& rest)
{
    QList<kit::RichEdit*> boxes{first};
    for (kit::RichEdit* box : rest)
        boxes.append(box);
    return boxes;
}

/// What leaving a box does: its selection goes and it is painted again.
void leaveBox(kit::RichEdit* box)
{
    QTextCursor cursor = box->textCursor();
    if (cursor.hasSelection()) {
        cursor.clearSelection();
        box->setTextCursor(cursor);
    }
    box->viewport()->update();
}

/// A box the check passes over: one the pair's kind has switched off (the choices of a
/// true/false pair hold the kind's own text), and one showing the program's own text.
bool passedOver(const kit::RichEdit* box)
{
    return !box->isEnabled() || IsEditorPlaceholder(box->plainTextCRLF());
}

/// Checks one group of boxes on its page: the question, answer or hints page. A group without
/// anything to ask about is checked without turning to its page.
void checkGroup(TFEditor& editor, int page, const QList<kit::RichEdit*>& boxes)
{
    if (!SpellFirstPage)
        return;
    kit::Speller& speller = *editor.Speller;
    QList<kit::RichEdit*> checked;
    for (kit::RichEdit* box : boxes)
        if (!passedOver(box))
            checked.append(box);
    const bool anything = !speller.dictionary() ||
                          std::any_of(checked.begin(), checked.end(), [&speller](const kit::RichEdit* box) {
                              return speller.hasMisspelt(box->toPlainText());
                          });
    if (page != SpellStartPage && anything) {
        editor.Notebook->setCurrentIndex(page);
        kit::Ending::letEventsRun(QEventLoop::ExcludeUserInputEvents);
    }
    for (kit::RichEdit* box : checked) {
        if (anything && !speller.cancelled())
            kit::CheckTextSpelling(speller, box, &editor);
        leaveBox(box);
    }
    if (page == SpellStartPage && !speller.cancelled()) {
        if (kit::Dialogs::message(QStringLiteral("Continue Spelling Check?"),
                                  QStringLiteral("Spell check all Editor panels?"), kit::MsgIcon::Information,
                                  kit::MsgButtons::YesNo, &editor) != kit::MsgResult::Yes)
            SpellFirstPage = false;
    } else if (speller.cancelled()) {
        SpellFirstPage = false;
    }
}

} // namespace

void TFEditor::SetupSpeller()
{
    if (Speller)
        return;
    const QString shared = SharedFilesDir.isEmpty() ? kit::Folders::sharedFiles() : SharedFilesDir;
    Speller = std::make_unique<kit::Speller>(shared + QStringLiteral("/dictionaries"));
}

void TFEditor::SpellCheckQ()
{
    checkGroup(*this, pgQuestion, group(QMemo, EMC));
}

void TFEditor::SpellCheckA()
{
    checkGroup(*this, pgAnswer, group(AMemo, EFIB));
}

void TFEditor::SpellCheckHC()
{
    QList<kit::RichEdit*> boxes;
    for (kit::RichEdit* box : EH)
        boxes.append(box);
    for (kit::RichEdit* box : ECMT)
        boxes.append(box);
    checkGroup(*this, pgHints, boxes);
}

void TFEditor::BBSpellPairClick()
{
    SetupSpeller();
    SpellStartPage = Notebook->currentIndex();
    Speller->beginSequence();
    SpellFirstPage = true;
    try {
        switch (SpellStartPage) {
        case pgAnswer:
            SpellCheckA();
            SpellCheckHC();
            SpellCheckQ();
            break;
        case pgFiles:
        case pgHints:
            SpellCheckHC();
            SpellCheckQ();
            SpellCheckA();
            break;
        default:
            SpellCheckQ();
            SpellCheckA();
            SpellCheckHC();
            break;
        }
    } catch (...) {
        // An error stops the check early: the sequence still ends, quietly, on the start page.
        Speller->setCancelled(true);
        Speller->endSequence(this);
        Notebook->setCurrentIndex(SpellStartPage);
        throw;
    }
    Notebook->setCurrentIndex(SpellStartPage);
    Speller->endSequence(this);
}

} // namespace qm
