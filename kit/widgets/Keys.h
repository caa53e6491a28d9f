#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace qm::kit {

/// Delivers key events, with the text each key stands for, to one widget of our own program. Key
/// strokes are never injected into the desktop's input queue: they can reach no other program, and
/// the keyboard's lock states (Caps Lock) are neither read nor changed. The target is held weakly;
/// once it is gone every further call does nothing.
class Keys {
public:
    explicit Keys(QWidget* target);

    QWidget* target() const { return m_target; }
    bool alive() const { return !m_target.isNull(); }

    /// Key down and key up of one key with the modifiers held by this object. Text is what the key
    /// types (empty for keys that type nothing).
    void press(int key, const QString& text = QString());
    void release(int key, const QString& text = QString());
    void tap(int key, const QString& text = QString());
    /// Types one character (a surrogate pair counts as one): the key that stands for it, with its
    /// exact text. Shift is added for capitals so that the event looks like the real key stroke.
    void typeCharacter(const QString& character);

    /// Modifiers pressed with press(Key_Control / Key_Alt / Key_Shift) stay held until released.
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    /// The key code Qt uses for a character (letters as capitals), and the text a key types with
    /// the given modifiers held (Ctrl turns a letter into its control character, as on X11).
    static int keyForCharacter(const QString& character);
    static QString textWithModifiers(const QString& character, Qt::KeyboardModifiers modifiers);

private:
    void send(bool down, int key, const QString& text);

    QPointer<QWidget> m_target;
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace qm

namespace qm {

/// Types text into the widget that has the keyboard focus (see the overload).
void SendKeys(const QString& text);
/// Types text into target with the small key syntax of the glossary and inserter tools:
/// "@" holds Alt and "^" holds Ctrl until after the next typed character ("@@" and "^^" type the
/// character itself); "{NAME}" taps a named key (INS, DEL, RT, TAB, ESC, BACK, UP, DOWN, LEFT,
/// RIGHT, PGDN, PGUP, END, HOME, PRTSC, F1..F12, SHIFT), the name without regard to case, an
/// unknown name typing nothing; a "{" with no later "}" is typed. Every tenth character lets
/// pending events run; typing stops when the target is destroyed meanwhile.
void SendKeys(QWidget* target, const QString& text);

/// The named key of the syntax above, or 0 when the name is not one.
int NamedKey(const QString& name);

} // namespace qm
