/*
 * Shows the requests of kit::Dialogs with Qt's standard widgets. InstallWidgetDialogs hands
 * present to Dialogs as its presenter; present switches on the request's kind, opens the matching
 * Qt dialog under the owner that DialogOwner picks, and fills a DialogAnswer. Message boxes come
 * from MessageBoxFor, which translates the icon and buttons through toIcon and toButtons and
 * widens the box with TitleBarWidth; the pressed button comes back through fromButton. execModal
 * runs a form through the handler when there is one, rejects it at once when unattended, and
 * otherwise runs it with exec.
 */
#include "kit/widgets/DialogsWidgets.h"

#include "kit/base/Dialogs.h"
#include "kit/widgets/FontColorDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <cstdio>

namespace qm::kit {

namespace {

QMessageBox::Icon toIcon(MsgIcon icon)
{
    // MsgIcon::None falls out of the switch to NoIcon, and so would a value outside the
    // enumeration.
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(MsgButtons buttons)
{
    // A value outside the enumeration gets a lone Ok button, so the box still has a button to
    // close it with.
    switch (buttons) {
    case MsgButtons::Ok:
        return QMessageBox::Ok;
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

MsgResult fromButton(int button)
{
    // Cancel and any button not listed here map to MsgResult::Cancel.
    switch (button) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    default:
        return MsgResult::Cancel;
    }
}

DialogAnswer present(const DialogRequest& request, QDialog*)
{
    DialogAnswer answer;
    QWidget* parent = DialogOwner(request.parent);
    switch (request.kind) {
    case DialogRequest::Kind::Message: {
        // The unique_ptr owns the box and destroys it at the end of this statement, after exec has
        // returned.
        answer.result = fromButton(MessageBoxFor(request)->exec());
        break;
    }
    case DialogRequest::Kind::InputText: {
        QInputDialog input(parent);
        input.setWindowTitle(request.caption);
        input.setLabelText(request.text);
        input.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
        input.setTextValue(request.initial);
        // Wide enough for its caption, as the message boxes are.
        // (the dialog's layout fixes its size from its contents, so the edit box is widened).
        if (auto* edit = input.findChild<QLineEdit*>())
            edit->setMinimumWidth(TitleBarWidth(request.caption) - 20);
        if (input.exec() == QDialog::Accepted)
            answer.text = input.textValue();
        break;
    }
    case DialogRequest::Kind::OpenFile:
        answer.text = QFileDialog::getOpenFileName(parent, request.caption, request.initial, request.text);
        break;
    case DialogRequest::Kind::SaveFile: {
        QString chosen;
        answer.text = QFileDialog::getSaveFileName(parent, request.caption, request.initial, request.text, &chosen,
                                                   request.confirmOverwrite ? QFileDialog::Options()
                                                                            : QFileDialog::DontConfirmOverwrite);
        // The selected filter's position among the ";;"-separated filters. For example, with "PDF
        // (*.pdf);;All (*)" and "All (*)" chosen, the index is 1; an unmatched or empty choice
        // makes indexOf return -1, which is clamped to 0.
        answer.filterIndex = qMax(0, request.text.split(QStringLiteral(";;")).indexOf(chosen));
        break;
    }
    case DialogRequest::Kind::Folder:
        answer.text = QFileDialog::getExistingDirectory(parent, request.caption, request.initial);
        break;
    case DialogRequest::Kind::Color: {
        // request.initial holds the colour as text for QColor's string constructor. An invalid
        // result means the user cancelled, and answer.color then stays unset.
        const QColor chosen = QColorDialog::getColor(QColor(request.initial), parent, request.caption);
        if (chosen.isValid())
            answer.color = chosen;
        break;
    }
    case DialogRequest::Kind::Font: {
        QFont initial;
        // request.initial is read as QFont's string form of the starting font.
        initial.fromString(request.initial);
        // A valid starting colour asks for the font and colour together in FontColorDialog;
        // without one, only the font is asked for.
        if (request.initialColor.isValid()) {
            FontColorDialog dialog(initial, request.initialColor, parent);
            dialog.setWindowTitle(request.caption);
            if (dialog.exec() == QDialog::Accepted) {
                answer.font = dialog.chosenFont();
                answer.color = dialog.chosenColor();
            }
            break;
        }
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parent, request.caption);
        if (ok)
            answer.font = chosen;
        break;
    }
    case DialogRequest::Kind::Modal:
        break;
    }
    return answer;
}

} // namespace

QWidget* DialogOwner(QWidget* parent)
{
    // A missing parent, or one whose window is shown, is used as given. A parent in a hidden
    // window is replaced by the active window if that is visible, and otherwise by no owner.
    if (!parent || parent->window()->isVisible())
        return parent;
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

std::unique_ptr<QMessageBox> MessageBoxFor(const DialogRequest& request)
{
    QWidget* owner = DialogOwner(request.parent);
    auto box = std::make_unique<QMessageBox>(toIcon(request.icon), request.caption, request.text,
                                             toButtons(request.buttons), owner);
    // A message may quote a deck's text or a file name: never read it as markup.
    box->setTextFormat(Qt::PlainText);
    if (request.defaultNo)
        box->setDefaultButton(QMessageBox::No);
    // A caption longer than a short text would be cut in the title bar: the box is made wide
    // enough for it (with room for the title bar's icon and buttons).
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int width = TitleBarWidth(request.caption);
        // The spacer spans every column in a new bottom row, so its width sets the box's minimum
        // width without moving the existing items.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box;
}

int TitleBarWidth(const QString& caption)
{
    QFont title = QApplication::font();
    title.setBold(true);
    // The window manager draws the title in a font of its own, often larger than the program's
    // (openbox cut "Please Enter Your Name And Student ID" in a dialog measured at 9 points): it is
    // measured at 11 points at least.
    if (title.pointSizeF() > 0 && title.pointSizeF() < 11)
        title.setPointSizeF(11);
    // The 120 pixels leave room for the title bar's icon and buttons; a caption measuring 200
    // pixels gives 320.
    return QFontMetrics(title).horizontalAdvance(caption) + 120;
}

void InstallWidgetDialogs()
{
    Dialogs::setPresenter(&present);
}

int Dialogs::execModal(QDialog* form)
{
    // The handler answers in the form's place. Its modalResult is set on the form, so
    // form->result() agrees with the value returned.
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Modal;
        request.caption = form->windowTitle();
        // The form's class name goes in the text field so the handler can tell which form it is
        // answering.
        request.text = QString::fromLatin1(form->metaObject()->className());
        const int result = dispatch(request, form).modalResult;
        form->setResult(result);
        return result;
    }
    // With no one to answer, the form is never shown. Its title goes to stderr and it counts as
    // rejected, so callers take their cancel path.
    if (unattended()) {
        std::fprintf(stderr, "%s: closed unanswered\n", qPrintable(form->windowTitle()));
        form->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return form->exec();
}

} // namespace qm::kit
