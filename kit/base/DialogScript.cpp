/*
 * Scripts the program's dialogs for tests. The constructor installs handle() as the Dialogs
 * handler, keeping what setHandler returned, and the destructor puts that back. Builder calls
 * queue one step per caption. Each request must match the first queued step, which is then taken
 * and answered. done() and why() report dialogs that did not match and steps never reached.
 */
#include "kit/base/DialogScript.h"


namespace qm::kit {

namespace {
// kRejected, without linking the widgets for one constant.
constexpr int kRejected = 0;
} // namespace

DialogScript::DialogScript()
{
    // The lambda captures this, so the script must outlive every dialog shown while it is
    // installed.
    m_previous = Dialogs::setHandler([this](const DialogRequest& request, QDialog* form) {
        return handle(request, form);
    });
}

DialogScript::~DialogScript()
{
    Dialogs::setHandler(std::move(m_previous));
}

DialogScript& DialogScript::answer(const QString& caption, MsgResult result)
{
    Step step;
    step.caption = caption;
    step.answer.result = result;
    m_steps.append(step);
    return *this;
}

DialogScript& DialogScript::text(const QString& caption, std::optional<QString> value)
{
    Step step;
    step.caption = caption;
    step.answer.text = std::move(value);
    // A value answers as Ok and no value as a cancel, so text(caption, std::nullopt) gives Cancel.
    step.answer.result = step.answer.text ? MsgResult::Ok : MsgResult::Cancel;
    m_steps.append(step);
    return *this;
}

DialogScript& DialogScript::savedAs(const QString& caption, const QString& path, int filterIndex)
{
    text(caption, path);
    // text() appended exactly one step, so last() is the one just made.
    m_steps.last().answer.filterIndex = filterIndex;
    return *this;
}

DialogScript& DialogScript::color(const QString& caption, std::optional<QColor> value)
{
    Step step;
    step.caption = caption;
    step.answer.color = value;
    m_steps.append(step);
    return *this;
}

DialogScript& DialogScript::font(const QString& caption, std::optional<QFont> value, std::optional<QColor> color)
{
    Step step;
    step.caption = caption;
    step.answer.font = value;
    step.answer.color = color;
    m_steps.append(step);
    return *this;
}

DialogScript& DialogScript::modal(const QString& caption, std::function<int(QDialog*)> fill)
{
    Step step;
    step.caption = caption;
    step.fill = std::move(fill);
    m_steps.append(step);
    return *this;
}

DialogAnswer DialogScript::handle(const DialogRequest& request, QDialog* form)
{
    m_seen.append(request);
    // Steps are matched strictly in order: a known caption shown out of turn counts as unexpected,
    // and the queue stays as it was.
    if (m_steps.isEmpty() || m_steps.first().caption != request.caption) {
        m_unexpected.append(request.caption + QStringLiteral(": ") + request.text);
        DialogAnswer cancel;
        // A message whose only button is Ok gets Ok; any other request is declined.
        cancel.result = request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
        cancel.modalResult = kRejected;
        return cancel;
    }
    Step step = m_steps.takeFirst();
    if (request.kind == DialogRequest::Kind::Modal) {
        // A modal step without fill is rejected; fill works on the form and returns the dialog's
        // result code.
        step.answer.modalResult = step.fill ? step.fill(form) : kRejected;
    }
    return step.answer;
}

bool DialogScript::done() const
{
    return m_steps.isEmpty() && m_unexpected.isEmpty();
}

QString DialogScript::why() const
{
    QStringList parts;
    if (!m_unexpected.isEmpty())
        parts << QStringLiteral("unexpected dialogs: ") + m_unexpected.join(QStringLiteral(" | "));
    if (!m_steps.isEmpty()) {
        QStringList captions;
        for (const Step& step : m_steps)
            captions << step.caption;
        parts << QStringLiteral("dialogs never shown: ") + captions.join(QStringLiteral(" | "));
    }
    return parts.join(QStringLiteral("; "));
}

QString DialogScript::lastText(const QString& caption) const
{
    // Newest first, so for a caption shown twice the later text wins; a caption never seen gives
    // an empty string.
    for (auto it = m_seen.crbegin(); it != m_seen.crend(); ++it) {
        if (it->caption == caption)
            return it->text;
    }
    return QString();
}

} // namespace qm::kit
