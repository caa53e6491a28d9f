#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace qm::kit {

class Speller;

/// What the user chose in the check dialog; the dialog's result code (Cancel is a rejection).
enum class SpellChoice { Cancel = 0, Ignore = 10, IgnoreAll, Change, ChangeAll, Add };

/// The check dialog: the word not found, its sentence, the suggestions and the user's choices.
/// Shown through Dialogs::execModal, so a test fills "EChangeTo" or clicks a button and returns
/// result().
class SpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    explicit SpellCheckDialog(QWidget* parent = nullptr);

    /// Fills the dialog for one word: the word, the text around it and the suggestions (the first
    /// one, or the word itself when there is none, goes into "Change to").
    void setWord(const QString& word, const QString& context, int wordInContext, const QStringList& suggestions);
    QString word() const { return m_word; }
    /// The replacement the user accepted.
    QString replacement() const;

    QLineEdit* ENotFound = nullptr;
    QLabel* LContext = nullptr;
    QLineEdit* EChangeTo = nullptr;
    QListWidget* LBSuggestions = nullptr;
    QPushButton* BIgnore = nullptr;
    QPushButton* BIgnoreAll = nullptr;
    QPushButton* BChange = nullptr;
    QPushButton* BChangeAll = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BCancel = nullptr;

private:
    QString m_word;
};

/// The checker's configuration: the dictionary, the words it skips and the personal word list.
class SpellConfigDialog : public QDialog {
    Q_OBJECT
public:
    SpellConfigDialog(Speller& speller, QWidget* parent = nullptr);

    /// Writes the choices into the checker (OK); false when a file could not be written (the
    /// user was told).
    bool apply();

    QComboBox* CBLanguage = nullptr;
    QCheckBox* CBIgnoreUppercase = nullptr;
    QCheckBox* CBIgnoreWithNumbers = nullptr;
    QListWidget* LBWords = nullptr;
    QPushButton* BRemoveWord = nullptr;
    QLabel* LFolders = nullptr;

private:
    Speller& m_speller;
};

/// Checks the text of box: each misspelt word is selected in the box while the check dialog asks
/// about it. Inside a check sequence the end message waits for the sequence's end; outside one
/// the check is a sequence of its own. False when the user cancelled (or no dictionary was found),
/// and at once when the sequence was already cancelled.
bool CheckTextSpelling(Speller& speller, QTextEdit* box, QWidget* parent = nullptr);

/// Shows the configuration dialog and applies it on OK; true when it was applied.
bool ConfigureSpeller(Speller& speller, QWidget* parent = nullptr);

} // namespace qm::kit
