#pragma once

// What the small study-mode dialogs share: the OK/Cancel/Help row, number fields that accept only
// integers, the main window's font, and an OK that stores all or nothing.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QHBoxLayout;

namespace qm {

class ModeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModeDialog(const QString& caption, QWidget* parent = nullptr);

    int ShowModal();
    /// The help context its Help button opens.
    int helpContext() const { return m_helpContext; }

    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* HelpBtn = nullptr;

protected:
    /// Loads the controls from the option variables (each showing).
    virtual void FormShow() = 0;
    /// Stores the controls and validates; false keeps the dialog open. OK calls it.
    virtual bool store() = 0;

    /// The row of OK, Cancel and Help, for the subclass's layout.
    QHBoxLayout* buttonRow();
    static QLineEdit* numberEdit(QWidget* parent, const char* name);
    /// The edit's integer; a text that is not one is reported and focused, and gives false.
    static bool readNumber(QLineEdit* edit, int& value);

    /// A mode with a help page of its own opens that page instead of the options dialog's.
    void setHelpContext(int context) { m_helpContext = context; }

private:
    void okClicked();
    // The options dialog's help topic: these dialogs are its mode-specific pages.
    int m_helpContext = 9;
};

/// Runs ValidateOptions with the given caller name over option values just stored; when they do
/// not pass, restore() puts the earlier values back and false is returned.
bool ValidateOrRestore(const QString& caller, const std::function<void()>& restore);

} // namespace qm
