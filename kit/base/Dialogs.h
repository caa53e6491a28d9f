#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace qm::kit {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

/// One modal request as the dialog layer saw it; what a test script matches and what the log keeps.
struct DialogRequest {
    enum class Kind { Message, InputText, OpenFile, SaveFile, Folder, Color, Font, Modal };
    Kind kind = Kind::Message;
    QString caption;
    QString text;       // message text, input prompt, file filter, or the modal form's class name
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString initial;            // initial input text, folder, file name, colour name, or font description
    QColor initialColor;        // a font request that offers a text colour: the colour it starts at
    QWidget* parent = nullptr;  // the window the dialog belongs to (none: the active one)
    bool password = false;      // an input box whose text is hidden
    bool defaultNo = false;     // a question whose Enter means No
    bool confirmOverwrite = true;  // a save picker asks before an existing file is chosen
};

/// The answer a handler gives to a request. Only the member that fits the request kind is read.
struct DialogAnswer {
    MsgResult result = MsgResult::Cancel;
    std::optional<QString> text;  // input text or picked path; nullopt = cancelled
    std::optional<QColor> color;
    std::optional<QFont> font;
    int modalResult = 0;          // QDialog::Accepted / Rejected for forms
    int filterIndex = 0;          // the file type chosen in a save picker, 0 = the first of its filter
};

/// Every modal interaction of the program goes through here, so that tests can answer it
/// (see DialogScript) instead of blocking in a nested event loop.
class Dialogs {
public:
    using Handler = std::function<DialogAnswer(const DialogRequest&, QDialog* form)>;

    static MsgResult message(const QString& caption, const QString& text, MsgIcon icon = MsgIcon::None,
                             MsgButtons buttons = MsgButtons::Ok, QWidget* parent = nullptr);
    /// A Yes/No question whose default button (Enter) is given: a question that starts something
    /// named by a file gets No as its default.
    static MsgResult question(const QString& caption, const QString& text, MsgResult defaultButton,
                              QWidget* parent = nullptr, MsgButtons buttons = MsgButtons::YesNo);
    /// The plain message box: the application title as caption, OK.
    static void show(const QString& text, QWidget* parent = nullptr);
    /// The caption of the plain message box: the open deck's file name, or the program's name.
    /// Kept here and not as Qt's application display name, which the platform would append to
    /// every window title.
    static void setApplicationTitle(const QString& title);
    /// The title set last, or the application name when none was set (or it was set empty).
    static QString applicationTitle();

    static std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                            const QString& initial = QString(), bool password = false,
                                            QWidget* parent = nullptr);
    /// Empty result means cancelled.
    static QString openFileName(const QString& caption, const QString& dir, const QString& filter,
                                QWidget* parent = nullptr);
    /// filterIndex, when given, receives the file type the user chose (0 = the filter's first).
    /// confirmOverwrite false: the caller asks its own question about an existing file.
    static QString saveFileName(const QString& caption, const QString& dir, const QString& filter,
                                QWidget* parent = nullptr,
                                int* filterIndex = nullptr, bool confirmOverwrite = true);
    static QString folderName(const QString& caption, const QString& dir, QWidget* parent = nullptr);
    static std::optional<QColor> color(const QString& caption, const QColor& initial, QWidget* parent = nullptr);
    static std::optional<QFont> font(const QString& caption, const QFont& initial, QWidget* parent = nullptr);
    /// The font dialog with a text colour beside the font (the default-font buttons). An answer
    /// that names no colour keeps initialColor.
    struct FontAndColor {
        QFont font;
        QColor color;
    };
    static std::optional<FontAndColor> fontAndColor(const QString& caption, const QFont& initial,
                                                    const QColor& initialColor, QWidget* parent = nullptr);

    /// A message text or caption as the user sees it: the "&&" that menu captions need for an
    /// ampersand is one "&" in a message (menus keep their mnemonics; they never come through here).
    static QString shownText(const QString& text);

    /// Shows one of our own forms modally (ShowModal). A script sees the form with its caption and
    /// class name, may fill it and returns the result without a nested event loop.
    static int execModal(QDialog* form);

    /// Unattended: the program is ending because it was told to (a logout, a shutdown, a signal),
    /// and nobody may be there to answer. Every request that no handler takes is then answered at
    /// once without showing anything: a message with only OK gets OK, any other request Cancel
    /// (no text, no file, no colour); each is written to stderr. A test's handler still answers.
    static void setUnattended(bool unattended);
    static bool unattended();

    /// Installs a handler that answers every request (tests). Returns the previous one.
    static Handler setHandler(Handler handler);
    static bool hasHandler();

    /// What shows a request on screen when no handler answers it. The program installs Qt's
    /// dialogs (InstallWidgetDialogs, kit/widgets/DialogsWidgets.h), which the store itself does not link;
    /// without a presenter (the command-line tools) a request is written to stderr and cancelled.
    static void setPresenter(Handler presenter);

private:
    static DialogAnswer dispatch(const DialogRequest& request, QDialog* form);
};

} // namespace qm::kit
