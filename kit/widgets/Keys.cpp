/*
 * Builds key events for one widget and delivers them with QCoreApplication::sendEvent. Keys keeps
 * its own Ctrl, Alt and Shift state: each event carries the state from before its key changed it,
 * and the state is updated after the event is built. SendKeys hands the text to a Typist. The
 * Typist reads the "@", "^" and "{NAME}" syntax, holds modifiers through Keys, looks names up with
 * NamedKey, and releases anything still held when it is done.
 */
#include "kit/widgets/Keys.h"

#include "kit/base/Ending.h"

#include <QApplication>
#include <QKeyEvent>

namespace qm::kit {

namespace {

// Only the three modifier keys map to a flag; any other key gives NoModifier, so send() leaves the
// held state unchanged for it.
Qt::KeyboardModifier modifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

Keys::Keys(QWidget* target) : m_target(target) {}

void Keys::send(bool down, int key, const QString& text)
{
    if (!m_target)
        return;
    const Qt::KeyboardModifier own = modifierOf(key);
    // A modifier that is not held is not released again: the target never sees a key come up that
    // did not go down.
    if (!down && own != Qt::NoModifier && !(m_modifiers & own))
        return;
    // The event carries the modifier state from before the key changed it, as the platform
    // reports it: Qt itself turns that into the state after a modifier key went down or up.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, m_modifiers, text);
    if (down)
        m_modifiers |= own;
    else
        m_modifiers &= ~Qt::KeyboardModifiers(own);
    QCoreApplication::sendEvent(m_target, &event);
}

void Keys::press(int key, const QString& text)
{
    send(true, key, text);
}

void Keys::release(int key, const QString& text)
{
    send(false, key, text);
}

void Keys::tap(int key, const QString& text)
{
    press(key, text);
    release(key, text);
}

int Keys::keyForCharacter(const QString& character)
{
    if (character.isEmpty())
        return Qt::Key_unknown;
    // Only the first code point counts; toUcs4 joins a surrogate pair, so a character outside the
    // BMP yields its full code point.
    const char32_t c = character.toUcs4().value(0);
    switch (c) {
    case U'\t':
        return Qt::Key_Tab;
    case U'\r':
    case U'\n':
        return Qt::Key_Return;
    case U'\b':
        return Qt::Key_Backspace;
    case 0x1B:
        return Qt::Key_Escape;
    default:
        break;
    }
    // Qt's key codes for printable characters are their code points, letters in capitals.
    const QString upper = character.toUpper();
    // Example: "a" upper-cases to "A", giving 0x41, which is Qt::Key_A. When upper-casing changes
    // the length, the original code point is kept instead.
    const char32_t u = upper.size() == character.size() ? upper.toUcs4().value(0) : c;
    return static_cast<int>(u);
}

QString Keys::textWithModifiers(const QString& character, Qt::KeyboardModifiers modifiers)
{
    // Example: Ctrl with "c" gives 'C' (0x43) minus '@' (0x40), which is 0x03. Characters outside
    // '@'..'_' type nothing under Ctrl, and text longer than one UTF-16 unit keeps its own text.
    if ((modifiers & Qt::ControlModifier) && character.size() == 1) {
        const char16_t c = character.at(0).toUpper().unicode();
        if (c >= u'@' && c <= u'_')
            return QString(QChar(c - u'@'));
        return QString();
    }
    return character;
}

void Keys::typeCharacter(const QString& character)
{
    if (character.isEmpty())
        return;
    const int key = keyForCharacter(character);
    // A capital is a character that changes under toLower and equals its own upper form; digits
    // and punctuation are neither. Shift is added only when it is not already held.
    const bool capital = character != character.toLower() && character == character.toUpper();
    const bool shifted = capital && !(m_modifiers & Qt::ShiftModifier);
    if (shifted)
        press(Qt::Key_Shift);
    // The text depends on the modifiers held now, so a Ctrl held by "^" turns the letter into its
    // control character.
    const QString text = textWithModifiers(character, m_modifiers);
    tap(key, text);
    if (shifted)
        release(Qt::Key_Shift);
}

} // namespace qm::kit

namespace qm {

namespace {

struct NamedKeyEntry {
    const char* name;
    int key;
};

// Names are matched after ASCII folding, so "pgdn" and "PgDn" both find Key_PageDown.
constexpr NamedKeyEntry NamedKeys[] = {
    {"INS", Qt::Key_Insert},  {"DEL", Qt::Key_Delete},     {"RT", Qt::Key_Return},    {"TAB", Qt::Key_Tab},
    {"ESC", Qt::Key_Escape},  {"BACK", Qt::Key_Backspace}, {"UP", Qt::Key_Up},        {"DOWN", Qt::Key_Down},
    {"LEFT", Qt::Key_Left},   {"RIGHT", Qt::Key_Right},    {"PGDN", Qt::Key_PageDown}, {"PGUP", Qt::Key_PageUp},
    {"END", Qt::Key_End},     {"HOME", Qt::Key_Home},      {"PRTSC", Qt::Key_Print},  {"SHIFT", Qt::Key_Shift},
};

/// The text a named key types, as the platform gives it.
QString namedKeyText(int key)
{
    switch (key) {
    case Qt::Key_Return:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Escape:
        return QString(QChar(0x1B));
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    default:
        return QString();
    }
}

/// Folds only A to Z, as every name comparison of the program does.
QString foldAsciiUpper(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return out;
}

class Typist {
public:
    explicit Typist(QWidget* target) : m_keys(target) {}

    void run(const QString& text)
    {
        const qsizetype n = text.size();
        int count = 0;
        for (qsizetype i = 0; i < n && m_keys.alive(); ++i) {
            // Let pending events run now and then, as a long text would on a real keyboard; the
            // target may be gone afterwards.
            if (++count % 10 == 0) {
                kit::Ending::letEventsRun();
                if (!m_keys.alive())
                    break;
            }
            const QChar c = text.at(i);
            const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
            // An "@" or "^" in the last position fails the length test and is typed as itself.
            // "@@" and "^^" type one character and skip the second.
            if ((c == u'@' || c == u'^') && i + 1 < n) {
                if (next == c) {
                    typed(QString(c));
                    ++i;
                } else {
                    hold(c == u'@' ? Qt::Key_Alt : Qt::Key_Control);
                }
                continue;
            }
            if (c == u'{') {
                // indexOf gives -1 when no "}" follows, so the "{" is typed. "{}" looks up an
                // empty name, which is unknown and types nothing.
                const qsizetype close = text.indexOf(u'}', i + 1);
                if (close > i) {
                    named(text.mid(i + 1, close - i - 1));
                    i = close;
                    continue;
                }
            }
            if (c.isHighSurrogate() && next.isLowSurrogate()) {
                typed(text.mid(i, 2));
                ++i;
                continue;
            }
            typed(QString(c));
        }
        // Named keys do not end a hold: "^{TAB}" sends Ctrl+Tab, and Ctrl stays down until the
        // next typed character or this final release.
        releaseHeld();
    }

private:
    void hold(int key)
    {
        // Holding an already held key is skipped, so the target sees one press. "@^" holds both
        // Alt and Ctrl.
        bool& flag = key == Qt::Key_Alt ? m_alt : m_ctrl;
        if (!flag) {
            m_keys.press(key);
            flag = true;
        }
    }

    void releaseHeld()
    {
        if (m_alt) {
            m_keys.release(Qt::Key_Alt);
            m_alt = false;
        }
        if (m_ctrl) {
            m_keys.release(Qt::Key_Control);
            m_ctrl = false;
        }
        if (m_shiftPending) {
            m_keys.release(Qt::Key_Shift);
            m_shiftPending = false;
        }
    }

    void typed(const QString& character)
    {
        // Control characters that are no key of their own type nothing.
        const char16_t u = character.at(0).unicode();
        // Dropped control characters return before releaseHeld, so a pending Alt or Ctrl still
        // applies to the next character typed.
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n' && u != u'\b' && u != 0x1B) || u == 0x7F)
            return;
        m_keys.typeCharacter(character);
        // Released after every character: "^c" becomes Ctrl down, c down and up, then Ctrl up.
        releaseHeld();
    }

    void named(const QString& name)
    {
        const int key = NamedKey(name);
        if (key == 0)
            return;
        m_keys.tap(key, namedKeyText(key));
        if (key == Qt::Key_Shift)
            m_shiftPending = true;
    }

    kit::Keys m_keys;
    bool m_alt = false;
    bool m_ctrl = false;
    bool m_shiftPending = false;
};

} // namespace

int NamedKey(const QString& name)
{
    const QString upper = foldAsciiUpper(name);
    for (const NamedKeyEntry& entry : NamedKeys)
        if (upper == QLatin1String(entry.name))
            return entry.key;
    // The second-character test rejects "F01" and "F+1", which toInt would accept. Example: "f10"
    // folds to "F10", so k is 10 and the result is Key_F1 + 9.
    if (upper.size() >= 2 && upper.size() <= 3 && upper.at(0) == u'F') {
        bool ok = false;
        const int k = upper.mid(1).toInt(&ok);
        if (ok && k >= 1 && k <= 12 && upper.at(1) != u'0' && upper.at(1) != u'+')
            return Qt::Key_F1 + k - 1;
    }
    return 0;
}

void SendKeys(const QString& text)
{
    // With no focus widget the target is null, and the overload does nothing.
    SendKeys(QApplication::focusWidget(), text);
}

void SendKeys(QWidget* target, const QString& text)
{
    if (!target)
        return;
    // The Typist lives only for this call; its Keys holds the target weakly, so a target destroyed
    // while events run stops the typing.
    Typist(target).run(text);
}

} // namespace qm
