/*
 * Runs the spell check of a QTextEdit and the dialogs it uses: a dialog that asks about one
 * misspelt word, and one that sets the speller's language, options and personal word list.
 * CheckTextSpelling asks the Speller for each misspelt word after a position. A word with a
 * remembered "Change All" answer is replaced without asking. Any other word is selected, shown in
 * a SpellCheckDialog filled by setWord, placed off the word and run modally; the dialog's result
 * code is read as a SpellChoice. A check begins and ends a speller sequence unless one is already
 * open, in which case it shares that sequence's cancelled flag, so one Cancel stops every later
 * box. ConfigureSpeller runs the configuration dialog and calls apply only when it is accepted.
 */
#include "kit/widgets/SpellDialogs.h"

#include "kit/base/Dialogs.h"
#include "kit/base/Speller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace qm::kit {

namespace {

// Gives widget an object name and returns it unchanged, so a widget can be made, named and stored
// in one expression.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The sentence shown around the word: enough to recognise it, short enough for one dialog.
constexpr int ContextChars = 60;

// Rich text with up to ContextChars characters either side of the word, the word bold and
// underlined, and an ellipsis where the context was cut. For example, at 100, length 5 and a
// context of 130 characters give from 40 and to 130 (165 capped), so there is an ellipsis before
// but none after. Every piece is HTML-escaped because the label shows rich text.
QString contextHtml(const QString& context, int at, int length)
{
    int from = std::max(0, at - ContextChars);
    int to = std::min<int>(context.size(), at + length + ContextChars);
    QString html;
    if (from > 0)
        html += QStringLiteral("…");
    html += context.mid(from, at - from).toHtmlEscaped();
    html += QStringLiteral("<b><u>") + context.mid(at, length).toHtmlEscaped() + QStringLiteral("</u></b>");
    html += context.mid(at + length, to - at - length).toHtmlEscaped();
    if (to < context.size())
        html += QStringLiteral("…");
    // A block's text holds this character where the document has an embedded object such as a
    // picture; it is shown as a space.
    html.replace(QChar(QChar::ObjectReplacementCharacter), QStringLiteral(" "));
    return html;
}

// "en_GB" gives "English (United Kingdom) - en_GB" and "de" gives "German - de"; a name QLocale
// reads as the C locale is shown as it stands.
QString languageLabel(const QString& name)
{
    const QLocale locale(name);
    if (locale.language() == QLocale::C)
        return name;
    QString label = QLocale::languageToString(locale.language());
    if (name.contains(QLatin1Char('_')))
        label += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    return label + QStringLiteral(" - ") + name;
}

} // namespace

// ---- the check dialog

SpellCheckDialog::SpellCheckDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpellCheckDialog"));
    setWindowTitle(QStringLiteral("Check Spelling"));

    ENotFound = named(new QLineEdit(this), "ENotFound");
    ENotFound->setReadOnly(true);
    LContext = named(new QLabel(this), "LContext");
    LContext->setTextFormat(Qt::RichText);
    LContext->setWordWrap(true);
    LContext->setMinimumWidth(260);
    EChangeTo = named(new QLineEdit(this), "EChangeTo");
    LBSuggestions = named(new QListWidget(this), "LBSuggestions");
    LBSuggestions->setMinimumHeight(110);

    // Each of these buttons closes the dialog with its SpellChoice as the result code.
    // Auto-default is off so that only BChange answers Enter.
    auto button = [this](const char* name, const QString& caption, SpellChoice choice) {
        auto* b = named(new QPushButton(caption, this), name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, choice] { done(int(choice)); });
        return b;
    };
    BIgnore = button("BIgnore", QStringLiteral("&Ignore"), SpellChoice::Ignore);
    BIgnoreAll = button("BIgnoreAll", QStringLiteral("I&gnore All"), SpellChoice::IgnoreAll);
    BChange = button("BChange", QStringLiteral("&Change"), SpellChoice::Change);
    BChangeAll = button("BChangeAll", QStringLiteral("C&hange All"), SpellChoice::ChangeAll);
    BAdd = button("BAdd", QStringLiteral("&Add"), SpellChoice::Add);
    BCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "BCancel");
    BCancel->setAutoDefault(false);
    // Reject's result matches none of the answer buttons' cases and so ends the check in the
    // Cancel branch of CheckTextSpelling.
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter takes the replacement: the common answer to a misspelt word.
    BChange->setDefault(true);
    BIgnore->setToolTip(QStringLiteral("Leave this word as it is"));
    BIgnoreAll->setToolTip(QStringLiteral("Leave this word as it is wherever it appears"));
    BChange->setToolTip(QStringLiteral("Replace this word by the text in \"Change to\""));
    BChangeAll->setToolTip(QStringLiteral("Replace this word wherever it appears in this check"));
    BAdd->setToolTip(QStringLiteral("Add this word to your own word list"));

    auto* notFoundLabel = new QLabel(QStringLiteral("&Not in dictionary:"), this);
    notFoundLabel->setBuddy(ENotFound);
    auto* changeLabel = new QLabel(QStringLiteral("Change &to:"), this);
    changeLabel->setBuddy(EChangeTo);
    auto* suggestionsLabel = new QLabel(QStringLiteral("&Suggestions:"), this);
    suggestionsLabel->setBuddy(LBSuggestions);

    auto* fields = new QGridLayout;
    fields->addWidget(notFoundLabel, 0, 0);
    fields->addWidget(ENotFound, 0, 1);
    fields->addWidget(LContext, 1, 1);
    fields->addWidget(changeLabel, 2, 0);
    fields->addWidget(EChangeTo, 2, 1);
    fields->addWidget(suggestionsLabel, 3, 0, Qt::AlignTop);
    fields->addWidget(LBSuggestions, 3, 1);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(3, 1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {BIgnore, BIgnoreAll, BChange, BChangeAll, BAdd})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(BCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    // Only an enabled item is copied into "Change to", so the disabled "(no suggestions)"
    // placeholder never overwrites the word.
    connect(LBSuggestions, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (LBSuggestions->currentItem() && (LBSuggestions->currentItem()->flags() & Qt::ItemIsEnabled))
            EChangeTo->setText(text);
    });
    // A double click on a real suggestion takes it and closes the dialog as Change.
    connect(LBSuggestions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item->flags() & Qt::ItemIsEnabled) {
            EChangeTo->setText(item->text());
            done(int(SpellChoice::Change));
        }
    });
}

// Called before the dialog is run; wordInContext is the word's offset in context, the text of the
// word's block. With no suggestions, "Change to" holds the word itself, so Change without an edit
// leaves the text alone, because CheckTextSpelling skips a replacement equal to the word.
void SpellCheckDialog::setWord(const QString& word, const QString& context, int wordInContext,
                               const QStringList& suggestions)
{
    m_word = word;
    ENotFound->setText(word);
    LContext->setText(contextHtml(context, wordInContext, word.size()));
    LBSuggestions->clear();
    if (suggestions.isEmpty()) {
        auto* none = new QListWidgetItem(QStringLiteral("(no suggestions)"), LBSuggestions);
        none->setFlags(Qt::NoItemFlags);
        EChangeTo->setText(word);
    } else {
        LBSuggestions->addItems(suggestions);
        LBSuggestions->setCurrentRow(0);
        EChangeTo->setText(suggestions.first());
    }
    // Selected and focused so that typing replaces the proposal at once.
    EChangeTo->selectAll();
    EChangeTo->setFocus();
}

// Whatever "Change to" holds when the dialog closes: a suggestion or text the user typed.
QString SpellCheckDialog::replacement() const
{
    return EChangeTo->text();
}

// ---- the configuration dialog

SpellConfigDialog::SpellConfigDialog(Speller& speller, QWidget* parent)
    : QDialog(parent)
    , m_speller(speller)
{
    setObjectName(QStringLiteral("SpellConfigDialog"));
    setWindowTitle(QStringLiteral("Configure Spell Checker"));

    CBLanguage = named(new QComboBox(this), "CBLanguage");
    const QString inUse = speller.languageInUse();
    const QStringList languages = speller.availableLanguages();
    // Each item carries the dictionary name as its data; apply reads that, not the label.
    for (const QString& name : languages)
        CBLanguage->addItem(languageLabel(name), name);
    // A language in use that no dictionary provides is still listed, marked, so that the box shows
    // the current setting; otherwise findData gives -1 and the first item is chosen.
    if (!inUse.isEmpty() && !languages.contains(inUse))
        CBLanguage->addItem(inUse + QStringLiteral(" (not found)"), inUse);
    CBLanguage->setCurrentIndex(std::max(0, CBLanguage->findData(inUse)));

    CBIgnoreUppercase = named(new QCheckBox(QStringLiteral("Ignore words in &UPPERCASE"), this), "CBIgnoreUppercase");
    CBIgnoreUppercase->setChecked(speller.options().ignoreUppercase);
    CBIgnoreWithNumbers =
        named(new QCheckBox(QStringLiteral("Ignore words with n&umbers"), this), "CBIgnoreWithNumbers");
    CBIgnoreWithNumbers->setChecked(speller.options().ignoreWithDigits);

    LBWords = named(new QListWidget(this), "LBWords");
    LBWords->addItems(speller.personalWords());
    LBWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BRemoveWord = named(new QPushButton(QStringLiteral("&Remove"), this), "BRemoveWord");
    BRemoveWord->setAutoDefault(false);
    // Only the list's items go; the speller's word list changes in apply, after OK.
    connect(BRemoveWord, &QPushButton::clicked, this, [this] { qDeleteAll(LBWords->selectedItems()); });
    BRemoveWord->setEnabled(false);
    connect(LBWords, &QListWidget::itemSelectionChanged, this,
            [this] { BRemoveWord->setEnabled(!LBWords->selectedItems().isEmpty()); });

    // The speller's own folder comes first, then those system folders that exist as folders.
    QStringList folders{speller.dictionaryFolder()};
    for (const QString& folder : Speller::systemFolders())
        if (QFileInfo(folder).isDir())
            folders << folder;
    LFolders = named(new QLabel(QStringLiteral("Dictionaries (Hunspell .aff and .dic files) are taken from:\n") +
                                    folders.join(QLatin1Char('\n')),
                                this),
                     "LFolders");
    LFolders->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* languageLabelWidget = new QLabel(QStringLiteral("&Dictionary:"), this);
    languageLabelWidget->setBuddy(CBLanguage);
    auto* wordsLabel = new QLabel(QStringLiteral("&Words you added:"), this);
    wordsLabel->setBuddy(LBWords);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("ButtonBox"));
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOK"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BCancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* language = new QHBoxLayout;
    language->addWidget(languageLabelWidget);
    language->addWidget(CBLanguage, 1);
    auto* words = new QHBoxLayout;
    words->addWidget(LBWords, 1);
    auto* wordButtons = new QVBoxLayout;
    wordButtons->addWidget(BRemoveWord);
    wordButtons->addStretch(1);
    words->addLayout(wordButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(language);
    layout->addWidget(CBIgnoreUppercase);
    layout->addWidget(CBIgnoreWithNumbers);
    layout->addWidget(wordsLabel);
    layout->addLayout(words, 1);
    layout->addWidget(LFolders);
    layout->addWidget(box);
}

// Returns false, after telling the user, when either save fails. Options are saved only when they
// differ, and the word list only when the options were saved and the list differs.
bool SpellConfigDialog::apply()
{
    SpellerOptions options = m_speller.options();
    const QString chosen = CBLanguage->currentData().toString();
    // A language the user did not change stays as it was set, so an empty setting keeps
    // following the system's language.
    if (chosen != m_speller.languageInUse())
        options.language = chosen;
    options.ignoreUppercase = CBIgnoreUppercase->isChecked();
    options.ignoreWithDigits = CBIgnoreWithNumbers->isChecked();
    QString error;
    // Short-circuit: setOptions is not called when nothing changed.
    bool ok = options == m_speller.options() || m_speller.setOptions(options, &error);
    QStringList words;
    for (int i = 0; i < LBWords->count(); ++i)
        words << LBWords->item(i)->text();
    if (ok && words != m_speller.personalWords())
        ok = m_speller.setPersonalWords(words, &error);
    if (!ok)
        Dialogs::message(windowTitle(), QStringLiteral("The spell checker's settings could not be saved: ") + error,
                         MsgIcon::Warning, MsgButtons::Ok, parentWidget());
    return ok;
}

// True only when the dialog was accepted and its settings were saved.
bool ConfigureSpeller(Speller& speller, QWidget* parent)
{
    SpellConfigDialog dialog(speller, parent);
    if (Dialogs::execModal(&dialog) != QDialog::Accepted)
        return false;
    return dialog.apply();
}

// ---- checking a box

namespace {

/// Keeps the dialog off the word it asks about: below the word, or above it when the screen has
/// no room below, centred on the box's window.
void placeAwayFromWord(QDialog& dialog, QTextEdit* box)
{
    // A hidden box has no word on screen to avoid; the dialog keeps its default place.
    if (!box->isVisible())
        return;
    const QTextCursor selection = box->textCursor();
    QTextCursor start(selection);
    start.setPosition(selection.selectionStart());
    QTextCursor end(selection);
    end.setPosition(selection.selectionEnd());
    // The word's rectangle runs from the cursor rectangle at its start to the one at its end; a
    // word split over two lines gives the rectangle around both.
    const QRect local = box->cursorRect(start).united(box->cursorRect(end));
    const QRect word(box->viewport()->mapToGlobal(local.topLeft()), local.size());
    dialog.adjustSize();
    // The frame is not known before the first show: allow for a title bar.
    const QSize size = dialog.size() + QSize(8, 32);
    const QRect screen = box->screen()->availableGeometry();
    const QRect window = box->window()->frameGeometry();
    constexpr int Gap = 12;
    // Centred across the box's window, below the word. For example, a word ending at y 900 with a
    // 300-pixel dialog gives y 912, and if 1212 passes the screen's bottom the dialog goes to 300
    // + 12 pixels above the word's top.
    int x = window.center().x() - size.width() / 2;
    int y = word.bottom() + Gap;
    if (y + size.height() > screen.bottom())
        y = word.top() - Gap - size.height();
    // The std::max keeps the upper bound at or above the lower one when the dialog is larger than
    // the screen, as std::clamp requires.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() - size.height()));
    dialog.move(x, y);
}

// Selects the word and scrolls it into view, so the user sees it beside the dialog.
void selectWord(QTextEdit* box, int position, int length)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

/// Replaces the word at position by replacement in the format of the word's first letter.
void replaceWord(QTextEdit* box, int position, int length, const QString& replacement)
{
    // A cursor's charFormat is that of the character before it, so position + 1 reads the word's
    // first letter.
    QTextCursor format(box->document());
    format.setPosition(position + 1);
    const QTextCharFormat charFormat = format.charFormat();
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    // Inserting over the selection replaces the word in one edit, keeping its format.
    cursor.insertText(replacement, charFormat);
}

} // namespace

bool CheckTextSpelling(Speller& speller, QTextEdit* box, QWidget* parent)
{
    // A check that finds a sequence open joins it rather than opening one; a sequence already
    // cancelled stops this box before anything is shown.
    const bool ownSequence = !speller.inSequence();
    if (ownSequence)
        speller.beginSequence();
    else if (speller.cancelled())
        return false;
    // Dialogs and messages belong to parent when given, else to the box's window.
    QWidget* owner = parent ? parent : box->window();
    // A missing dictionary ends the check with false, closing the sequence only when this call
    // opened it.
    if (speller.reportMissingDictionary(owner)) {
        if (ownSequence)
            speller.endSequence(owner);
        return false;
    }
    QTextDocument* document = box->document();
    int position = 0;
    // Position moves past each word handled, by the replacement's length when the word was
    // replaced, so the scan goes on after the new text and never rechecks it.
    while (const std::optional<SpellWord> found = speller.nextMisspelt(*document, position)) {
        // A word answered "Change All" earlier in this sequence is replaced without asking.
        if (const std::optional<QString> replacement = speller.changeAllReplacement(found->text)) {
            replaceWord(box, found->position, found->length, *replacement);
            position = found->position + int(replacement->size());
            continue;
        }
        selectWord(box, found->position, found->length);
        // The dialog's context is the word's block, and the offset is taken relative to that
        // block's start.
        const QTextBlock block = document->findBlock(found->position);
        SpellCheckDialog dialog(owner);
        dialog.setWord(found->text, block.text(), found->position - block.position(),
                       speller.suggestions(found->text));
        placeAwayFromWord(dialog, box);
        const auto choice = static_cast<SpellChoice>(Dialogs::execModal(&dialog));
        const QString replacement = dialog.replacement();
        // Past the word by default; the Change cases move it to the end of the replacement.
        position = found->position + found->length;
        switch (choice) {
        case SpellChoice::Ignore:
            break;
        case SpellChoice::IgnoreAll:
            speller.ignoreAll(found->text);
            break;
        // Records the pair for the rest of the sequence, then falls through to replace this
        // occurrence too; a replacement equal to the word records nothing.
        case SpellChoice::ChangeAll:
            if (replacement != found->text)
                speller.changeAll(found->text, replacement);
            [[fallthrough]];
        case SpellChoice::Change:
            if (replacement != found->text) {
                replaceWord(box, found->position, found->length, replacement);
                position = found->position + int(replacement.size());
            }
            break;
        // When the word list cannot be saved, the user is warned and the check goes on.
        case SpellChoice::Add: {
            QString error;
            if (!speller.addWord(found->text, &error))
                Dialogs::message(dialog.windowTitle(),
                                 QStringLiteral("The word is accepted for now, but your word list could not be "
                                                "saved: ") +
                                     error,
                                 MsgIcon::Warning, MsgButtons::Ok, owner);
            break;
        }
        // Cancel, reject or any other code marks the speller cancelled, so an outer sequence stops
        // its later boxes too.
        case SpellChoice::Cancel:
        default:
            speller.setCancelled(true);
            if (ownSequence)
                speller.endSequence(owner);
            return false;
        }
    }
    // Ends the sequence only when this call began it; a shared sequence is ended by its owner.
    if (ownSequence)
        speller.endSequence(owner);
    return true;
}

} // namespace qm::kit
