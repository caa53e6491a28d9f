/*
 * Every modal request of the program is built here as a DialogRequest and answered in answer(). An
 * installed handler (a test script) answers first; otherwise the presenter that shows real dialogs
 * answers, unless the program is unattended; otherwise the request goes to stderr with the
 * cancelling answer. Each public call fills only the request fields its kind uses and reads back
 * only the matching DialogAnswer member. The handler, presenter and title live in function-local
 * statics, while the unattended flag is a plain global.
 */
#include "kit/base/Dialogs.h"

#include <QGuiApplication>
#include <cstdio>

namespace qm::kit {

namespace {

// A function-local static is constructed on first use, so it exists whatever order the files'
// globals start in.
Dialogs::Handler& handlerSlot()
{
    static Dialogs::Handler handler;
    return handler;
}

QString& applicationTitleSlot()
{
    static QString title;
    return title;
}

Dialogs::Handler& presenterSlot()
{
    static Dialogs::Handler presenter;
    return presenter;
}

bool unattendedMode = false;

// The handler wins even in unattended mode, so a test still scripts an ending program. When
// neither takes the request, only a Message whose buttons are exactly Ok gets Ok: show() returns
// Ok, a YesNo question gets Cancel, and an input or picker gets a nullopt text, which callers turn
// into nullopt or an empty path.
DialogAnswer answer(const DialogRequest& request)
{
    if (handlerSlot())
        return handlerSlot()(request, nullptr);
    if (presenterSlot() && !unattendedMode)
        return presenterSlot()(request, nullptr);
    std::fprintf(stderr, "%s: %s\n", qPrintable(request.caption), qPrintable(request.text));
    DialogAnswer cancelled;
    cancelled.result = request.kind == DialogRequest::Kind::Message && request.buttons == MsgButtons::Ok
                           ? MsgResult::Ok
                           : MsgResult::Cancel;
    return cancelled;
}

} // namespace

// Example: "Save && quit" becomes "Save & quit"; a text without "&&" comes back as it was.
QString Dialogs::shownText(const QString& text)
{
    if (!text.contains(QLatin1String("&&")))
        return text;
    QString shown = text;
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    return shown;
}

void Dialogs::setUnattended(bool unattended)
{
    unattendedMode = unattended;
}

bool Dialogs::unattended()
{
    return unattendedMode;
}

Dialogs::Handler Dialogs::setHandler(Handler handler)
{
    // Moving the old handler out before assigning the new one lets the caller keep it and put it
    // back later, as DialogScript's destructor does.
    Handler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

bool Dialogs::hasHandler()
{
    return static_cast<bool>(handlerSlot());
}

void Dialogs::setPresenter(Handler presenter)
{
    presenterSlot() = std::move(presenter);
}

DialogAnswer Dialogs::dispatch(const DialogRequest& request, QDialog* form)
{
    // Unlike answer(), this passes the form itself and has no presenter or stderr fallback.
    return handlerSlot()(request, form);
}

MsgResult Dialogs::message(const QString& caption, const QString& text, MsgIcon icon, MsgButtons buttons,
                           QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.caption = shownText(caption);
    request.text = shownText(text);
    request.icon = icon;
    request.buttons = buttons;
    request.parent = parent;
    return answer(request).result;
}

MsgResult Dialogs::question(const QString& caption, const QString& text, MsgResult defaultButton, QWidget* parent,
                            MsgButtons buttons)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Message;
    request.caption = shownText(caption);
    request.text = shownText(text);
    request.icon = MsgIcon::Question;
    request.buttons = buttons;
    // Only No as the default sets defaultNo; Yes or any other value leaves it false.
    request.defaultNo = defaultButton == MsgResult::No;
    request.parent = parent;
    return answer(request).result;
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
    // An empty title, whether never set or set empty, falls back to Qt's application name.
    return title.isEmpty() ? QGuiApplication::applicationName() : title;
}

std::optional<QString> Dialogs::inputText(const QString& caption, const QString& prompt, const QString& initial,
                                          bool password, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::InputText;
    request.caption = shownText(caption);
    request.text = shownText(prompt);
    request.initial = initial;
    request.password = password;
    request.parent = parent;
    return answer(request).text;
}

QString Dialogs::openFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::OpenFile;
    // Pickers pass the caption as given, without shownText; the filter travels in text and the
    // start folder in initial.
    request.caption = caption;
    request.text = filter;
    request.initial = dir;
    request.parent = parent;
    // A cancelled pick (nullopt) and an empty path both come back as an empty string.
    return answer(request).text.value_or(QString());
}

QString Dialogs::saveFileName(const QString& caption, const QString& dir, const QString& filter, QWidget* parent,
                              int* filterIndex, bool confirmOverwrite)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::SaveFile;
    request.caption = caption;
    request.text = filter;
    request.initial = dir;
    request.parent = parent;
    request.confirmOverwrite = confirmOverwrite;
    const DialogAnswer given = answer(request);
    // This is written even on cancel; with no handler or presenter, the answer's default 0 lands
    // here.
    if (filterIndex)
        *filterIndex = given.filterIndex;
    return given.text.value_or(QString());
}

QString Dialogs::folderName(const QString& caption, const QString& dir, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Folder;
    request.caption = caption;
    request.initial = dir;
    request.parent = parent;
    return answer(request).text.value_or(QString());
}

std::optional<QColor> Dialogs::color(const QString& caption, const QColor& initial, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Color;
    request.caption = caption;
    // The colour travels as its name; for example, pure red becomes "#ff0000".
    request.initial = initial.name();
    request.parent = parent;
    return answer(request).color;
}

std::optional<QFont> Dialogs::font(const QString& caption, const QFont& initial, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Font;
    request.caption = caption;
    request.initial = initial.toString();
    request.parent = parent;
    return answer(request).font;
}

std::optional<Dialogs::FontAndColor> Dialogs::fontAndColor(const QString& caption, const QFont& initial,
                                                           const QColor& initialColor, QWidget* parent)
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::Font;
    request.caption = caption;
    request.initial = initial.toString();
    // An invalid starting colour becomes black before the request goes out, so the fallback below
    // never hands back an invalid colour.
    request.initialColor = initialColor.isValid() ? initialColor : QColor(Qt::black);
    request.parent = parent;
    const DialogAnswer given = answer(request);
    if (!given.font)
        return std::nullopt;
    // A font answered without a colour keeps the starting one: asked with an invalid colour and
    // answered with only a font, the result pairs that font with black.
    return FontAndColor{*given.font, given.color ? *given.color : request.initialColor};
}

// Dialogs::execModal shows one of our forms: it lives with the widgets, in DialogsWidgets.cpp.

} // namespace qm::kit
