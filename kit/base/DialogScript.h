#pragma once

#include "kit/base/Dialogs.h"

#include <QList>

namespace qm::kit {

/// Answers the program's modal dialogs in tests, in order, each matched by its caption.
/// A request that does not match the next scripted step is recorded as unexpected and gets the
/// cancelling answer, so a wrong dialog fails the test loudly instead of hanging it.
/// Installing a script replaces the handler; the destructor restores the previous one.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    /// A message box with this caption is answered with result.
    DialogScript& answer(const QString& caption, MsgResult result = MsgResult::Ok);
    /// An input box or file/folder picker with this caption gets text (nullopt = Cancel).
    DialogScript& text(const QString& caption, std::optional<QString> value);
    /// A save picker with this caption gets path, chosen with the file type at filterIndex.
    DialogScript& savedAs(const QString& caption, const QString& path, int filterIndex);
    DialogScript& color(const QString& caption, std::optional<QColor> value);
    /// A font dialog gets value (nullopt = Cancel); one that offers a colour gets color too (nullopt:
    /// the colour it opened with).
    DialogScript& font(const QString& caption, std::optional<QFont> value, std::optional<QColor> color = {});
    /// One of our own forms shown with Dialogs::execModal; fill may set its widgets and returns the result code.
    DialogScript& modal(const QString& caption, std::function<int(QDialog*)> fill);

    /// Every request seen, in order (expected or not).
    const QList<DialogRequest>& seen() const { return m_seen; }
    /// Requests that had no matching step, as "caption: text" lines.
    QStringList unexpected() const { return m_unexpected; }
    /// Steps not yet used.
    int pending() const { return static_cast<int>(m_steps.size()); }
    /// True when every step was used and nothing unexpected happened; otherwise why() says what.
    bool done() const;
    QString why() const;
    /// Last message text shown with that caption, or empty.
    QString lastText(const QString& caption) const;

private:
    struct Step {
        QString caption;
        DialogAnswer answer;
        std::function<int(QDialog*)> fill;
    };
    DialogAnswer handle(const DialogRequest& request, QDialog* form);

    QList<Step> m_steps;
    QList<DialogRequest> m_seen;
    QStringList m_unexpected;
    Dialogs::Handler m_previous;
};

} // namespace qm::kit
