/*
 * Wraps the Qt message, input, file, folder, colour, font and modal-form dialogs behind one set of
 * static calls. Once a handler is installed with setHandler, each call builds a DialogRequest of
 * its own kind and hands it to that handler in place of showing a Qt dialog, then reads back the
 * field of DialogAnswer that fits the kind. Without a handler the Qt dialog runs modally. The
 * handler and the application title are process-wide state kept in function-local statics.
 */
#include "kit/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qm::kit {

namespace {

// Empty until setApplicationTitle is called; applicationTitle then falls back to the Qt
// application name.
QString& applicationTitleSlot()
{
    static QString title;
    return title;
}

// Holds the installed handler; an empty std::function means the real Qt dialogs are shown.
Dialogs::Handler& handlerSlot()
{
    static Dialogs::Handler handler;
    return handler;
}

QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    // None leaves the switch and falls through to NoIcon, like any value outside the enum.
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(MsgButtons buttons)
{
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
    // Reached only for a value outside the enum; such a box still gets a single Ok button.
    return QMessageBox::Ok;
}

// Takes the int that QMessageBox::exec returns, which is the StandardButton pressed. Any button
// not listed, such as a closed box, reads as Cancel.
MsgResult fromButton(int button)
{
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

} // namespace

QString Dialogs::shownText(const QString& text)
{
    // Collapses the doubled ampersand that escapes a mnemonic, so "Save && Quit" shows as "Save &
    // Quit". Text without one comes back as it was.
    if (!text.contains(QLatin1String("&&")))
        return text;
    QString shown = text;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    return shown;
}

Dialogs::Handler Dialogs::setHandler(Handler handler)
{
    // The old handler is handed back so that a caller can put it back when it is done.
    Handler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

bool Dialogs::hasHandler()
{
    return static_cast<bool>(handlerSlot());
}

DialogAnswer Dialogs::dispatch(const DialogRequest& request, QDialog* form)
{
    // Callers check hasHandler first, so an empty handler is never called from here.
    return handlerSlot()(request, form);
}

MsgResult Dialogs::question(const QString& caption, const QString& text, MsgResult defaultButton, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Message;
        request.caption = caption;
        request.text = text;
        request.icon = MsgIcon::Question;
        request.buttons = MsgButtons::YesNo;
        // Only the question icon and the Yes/No buttons reach the handler; defaultButton is used
        // only by the Qt box below.
        return dispatch(request, nullptr).result;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Any default other than Yes makes No the default button.
    box.setDefaultButton(defaultButton == MsgResult::Yes ? QMessageBox::Yes : QMessageBox::No);
    return fromButton(box.exec());
}

MsgResult Dialogs::message(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons,
                           QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Message;
        request.caption = shownText(caption);
        request.text = shownText(text);
        request.icon = icon;
        request.buttons = buttons;
        return dispatch(request, nullptr).result;
    }
    QMessageBox box(toIcon(icon), shownText(caption), shownText(text), toButtons(buttons), parent);
    // A message may quote a deck's text or a file name: never read it as markup.
    box.setTextFormat(Qt::PlainText);
    return fromButton(box.exec());
}

void Dialogs::show(const QString& text, QWidget* parent)
{
    message(applicationTitle(), text, MsgIcon::None, MsgButtons::Ok, parent);
}

void Dialogs::setApplicationTitle(const QString& title)
{
    applicationTitleSlot() = title;
}

QString Dialogs::applicationTitle()
{
    const QString& title = applicationTitleSlot();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

std::optional<QString> Dialogs::inputText(const QString& caption, const QString& prompt, const QString& initial,
                                          bool password, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::InputText;
        request.caption = shownText(caption);
        request.text = shownText(prompt);
        request.initial = initial;
        // An empty optional from the handler means the same as a cancelled Qt input dialog.
        return dispatch(request, nullptr).text;
    }
    bool ok = false;
    const QString value = QInputDialog::getText(parent, shownText(caption), shownText(prompt),
                                                password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString Dialogs::openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::OpenFile;
        request.caption = caption;
        // The filter travels in text and the starting folder in initial, because DialogRequest has
        // no fields of its own for them.
        request.text = filter;
        request.initial = dir;
        // A handler that gives no text yields an empty name, as QFileDialog does when cancelled,
        // so callers test for emptiness in both cases.
        return dispatch(request, nullptr).text.value_or(QString());
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Dialogs::saveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::SaveFile;
        request.caption = caption;
        request.text = filter;
        request.initial = dir;
        return dispatch(request, nullptr).text.value_or(QString());
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Dialogs::folderName(const QString& caption, const QString& dir, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Folder;
        request.caption = caption;
        request.initial = dir;
        return dispatch(request, nullptr).text.value_or(QString());
    }
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

std::optional<QColor> Dialogs::color(const QString& caption, const QColor& initial, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Color;
        request.caption = caption;
        // The colour travels as its name, for example "#ff0000" for pure red.
        request.initial = initial.name();
        return dispatch(request, nullptr).color;
    }
    const QColor chosen = QColorDialog::getColor(initial, parent, caption);
    // QColorDialog returns an invalid colour when cancelled, and that becomes an empty optional.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QFont> Dialogs::font(const QString& caption, const QFont& initial, QWidget* parent)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Font;
        request.caption = caption;
        // The font travels as QFont::toString, so a handler can rebuild it with QFont::fromString.
        request.initial = initial.toString();
        return dispatch(request, nullptr).font;
    }
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, caption);
    if (!ok)
        return std::nullopt;
    return chosen;
}

int Dialogs::execModal(QDialog* form)
{
    if (hasHandler()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::Modal;
        request.caption = form->windowTitle();
        // The form's class name is passed so that a handler can tell apart forms that share a
        // title.
        request.text = QString::fromLatin1(form->metaObject()->className());
        const int result = dispatch(request, form).modalResult;
        // Stores the handler's answer on the form, so code that reads form->result() afterwards
        // sees it as if exec had run.
        form->setResult(result);
        return result;
    }
    return form->exec();
}

} // namespace qm::kit
