/*
 * Tests qm::SendKeys, which turns text in a small key syntax into simulated key presses and
 * releases, and qm::NamedKey, which maps a key name to a Qt key code. The events rows type into a
 * KeyLog widget that records each event as a short string, which checks the order of modifier
 * presses and releases and the text each key carries. Other tests type into real line and
 * rich-text boxes, paste through the focus widget, and delete the target partway through to check
 * that typing stops.
 */
#include "kit/widgets/Keys.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

/// Simulated key strokes: the key syntax, the exact text of each key, and a target that goes away.
class TestKeys : public QObject {
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void typesIntoRealBoxes_data();
    void typesIntoRealBoxes();
    void ctrlVPastesTheClipboard();
    void stopsWhenTheTargetIsDestroyed();
    void namedKeys_data();
    void namedKeys();
};

namespace {

/// Writes every key event it gets as "+Name[mods]'text'" (press) or "-Name[mods]" (release).
class KeyLog : public QWidget {
public:
    // One entry per key event, in arrival order.
    QStringList log;

protected:
    // Accepts every key press and release and returns true, so the base class never handles them;
    // all other events go to QWidget as usual.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(e);
            QString name;
            // The three modifier keys get fixed names; any other key is named by QKeySequence, so
            // Qt::Key_Home logs as "Home".
            switch (k->key()) {
            case Qt::Key_Control:
                name = QStringLiteral("Ctrl");
                break;
            case Qt::Key_Alt:
                name = QStringLiteral("Alt");
                break;
            case Qt::Key_Shift:
                name = QStringLiteral("Shift");
                break;
            default:
                name = QKeySequence(k->key()).toString();
            }
            // The letters always come out in the order C, A, S, whatever order the modifiers were
            // pressed in.
            QString mods;
            if (k->modifiers() & Qt::ControlModifier)
                mods += u'C';
            if (k->modifiers() & Qt::AltModifier)
                mods += u'A';
            if (k->modifiers() & Qt::ShiftModifier)
                mods += u'S';
            QString entry = (e->type() == QEvent::KeyPress ? QStringLiteral("+") : QStringLiteral("-")) + name;
            if (!mods.isEmpty())
                entry += u'[' + mods + u']';
            // Only presses log text, and a control character is written as \x and two hex digits:
            // Ctrl+V carries character 0x16 and logs "\x16", and Tab logs "\x09".
            if (e->type() == QEvent::KeyPress && !k->text().isEmpty()) {
                QString shown;
                for (QChar c : k->text())
                    shown += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
                entry += u'\'' + shown + u'\'';
            }
            log.append(entry);
            return true;
        }
        return QWidget::event(e);
    }
};

// Builds an expected log from UTF-8 literals, so rows holding é or € compare as text.
QStringList keyLog(std::initializer_list<const char*> entries)
{
    QStringList list;
    for (const char* e : entries)
        list.append(QString::fromUtf8(e));
    return list;
}

} // namespace

void TestKeys::events_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // ^ holds Ctrl for the next key only: Ctrl is pressed first and released last, and the V press
    // carries the control character that Ctrl+V makes.
    QTest::newRow("^v holds Ctrl over V") << QStringLiteral("^v")
                                          << keyLog({"+Ctrl[C]", "+V[C]'\\x16'", "-V[C]", "-Ctrl"});
    // A doubled @ or ^ types the character itself instead of holding Alt or Ctrl.
    QTest::newRow("@@ types @") << QStringLiteral("a@@b") << keyLog({"+A'a'", "-A", "+@'@'", "-@", "+B'b'", "-B"});
    QTest::newRow("^^ types ^") << QStringLiteral("^^") << keyLog({"+^'^'", "-^"});
    QTest::newRow("@f is Alt+F, released after it")
        << QStringLiteral("@fx") << keyLog({"+Alt[A]", "+F[A]'f'", "-F[A]", "-Alt", "+X'x'", "-X"});
    QTest::newRow("{tab} lower case") << QStringLiteral("{tab}") << keyLog({"+Tab'\\x09'", "-Tab"});
    QTest::newRow("{TAB} capitals") << QStringLiteral("{TAB}") << keyLog({"+Tab'\\x09'", "-Tab"});
    // A brace name that is not known is dropped whole, while a { with no closing } is typed as a
    // plain character followed by the rest.
    QTest::newRow("unknown name types nothing") << QStringLiteral("{nope}x") << keyLog({"+X'x'", "-X"});
    QTest::newRow("{ without } is typed")
        << QStringLiteral("{abc") << keyLog({"+{'{'", "-{", "+A'a'", "-A", "+B'b'", "-B", "+C'c'", "-C"});
    // An upper-case letter is typed with Shift held around it, the same way ^ holds Ctrl.
    QTest::newRow("capital gets Shift") << QStringLiteral("Q")
                                        << keyLog({"+Shift[S]", "+Q[S]'Q'", "-Q[S]", "-Shift"});
    QTest::newRow("exact text of non-ASCII keys")
        << QStringLiteral("é€ß") << keyLog({"+É'é'", "-É", "+€'€'", "-€", "+ß'ß'", "-ß"});
    QTest::newRow("Ctrl held over a named key until the end")
        << QStringLiteral("^{HOME}") << keyLog({"+Ctrl[C]", "+Home[C]", "-Home[C]", "-Ctrl"});
    // {SHIFT} presses and releases Shift on its own; the next key gets no Shift and there is no
    // extra release.
    QTest::newRow("{SHIFT} taps Shift; no release of a key that is up")
        << QStringLiteral("{SHIFT}a") << keyLog({"+Shift[S]", "-Shift", "+A'a'", "-A"});
    QTest::newRow("trailing @ is typed") << QStringLiteral("@") << keyLog({"+@'@'", "-@"});
}

void TestKeys::events()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    KeyLog target;
    qm::SendKeys(&target, text);
    QCOMPARE(target.log, expected);
}

void TestKeys::typesIntoRealBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lineText");
    QTest::addColumn<QString>("richText");
    QTest::newRow("@@") << QStringLiteral("a@@b") << QStringLiteral("a@b") << QStringLiteral("a@b");
    QTest::newRow("AltGr and Latin-1 characters") << QStringLiteral("é€ß½") << QStringLiteral("é€ß½")
                                                  << QStringLiteral("é€ß½");
    QTest::newRow("capitals") << QStringLiteral("AbC") << QStringLiteral("AbC") << QStringLiteral("AbC");
    // A Tab moves the focus out of a one-line box; the rest still goes to the box typing began in.
    QTest::newRow("{TAB} in a rich box") << QStringLiteral("x{TAB}y") << QStringLiteral("xy") << QStringLiteral("x\ty");
    // Typing abc and one Backspace leaves ab, and one Left puts the cursor between a and b, so X
    // lands there.
    QTest::newRow("{BACK} and {LEFT}") << QStringLiteral("abc{BACK}{left}X") << QStringLiteral("aXb")
                                       << QStringLiteral("aXb");
    // U+1D11E takes two UTF-16 units in a QString and must reach each box intact.
    QTest::newRow("astral character") << QStringLiteral("a\U0001D11Eb") << QStringLiteral("a\U0001D11Eb")
                                      << QStringLiteral("a\U0001D11Eb");
    QTest::newRow("long text lets events run") << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz")
                                               << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz")
                                               << QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
}

void TestKeys::typesIntoRealBoxes()
{
    QFETCH(QString, text);
    QFETCH(QString, lineText);
    QFETCH(QString, richText);
    QLineEdit line;
    qm::SendKeys(&line, text);
    QCOMPARE(line.text(), lineText);
    QTextEdit rich;
    qm::SendKeys(&rich, text);
    QCOMPARE(rich.toPlainText(), richText);
}

void TestKeys::ctrlVPastesTheClipboard()
{
    QWidget window;
    auto* box = new QTextEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    // Without an explicit target, SendKeys goes to the focus widget, so the window must be active
    // and the box focused first.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    box->setPlainText(QStringLiteral("ab"));
    QTextCursor cursor = box->textCursor();
    // The cursor sits between a and b, so pasting XY gives aXYb.
    cursor.setPosition(1);
    box->setTextCursor(cursor);
    QApplication::clipboard()->setText(QStringLiteral("XY"));
    qm::SendKeys(QStringLiteral("^v"));
    QCOMPARE(box->toPlainText(), QStringLiteral("aXYb"));
    // The other box stays empty, which shows the keys reached only the focused box.
    QVERIFY(other->text().isEmpty());
}

void TestKeys::stopsWhenTheTargetIsDestroyed()
{
    QWidget window;
    QPointer<QLineEdit> target = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    // The box goes away while typing runs (its deletion is picked up when events are let run).
    connect(target.data(), &QLineEdit::textChanged, target.data(), [&](const QString& text) {
        if (text.size() == 5)
            target->deleteLater();
    });
    // After the fifth letter the box is deleted the next time SendKeys lets events run, and the
    // rest of the alphabet must then reach no widget.
    qm::SendKeys(target.data(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QVERIFY(target.isNull());
    QVERIFY(other->text().isEmpty());
}

void TestKeys::namedKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    // Names match regardless of case, and only F1 to F12 are accepted, with no leading zero.
    QTest::newRow("F1") << QStringLiteral("F1") << int(Qt::Key_F1);
    QTest::newRow("f12") << QStringLiteral("f12") << int(Qt::Key_F12);
    QTest::newRow("F13") << QStringLiteral("F13") << 0;
    QTest::newRow("F0") << QStringLiteral("F0") << 0;
    QTest::newRow("F01") << QStringLiteral("F01") << 0;
    // Short forms such as PgDn and rt also name keys.
    QTest::newRow("PgDn") << QStringLiteral("PgDn") << int(Qt::Key_PageDown);
    QTest::newRow("rt") << QStringLiteral("rt") << int(Qt::Key_Return);
    // Case folding does not turn a dotless ı into i, so "ıns" names no key; unknown and empty
    // names give 0.
    QTest::newRow("dotless i is no I") << QStringLiteral("\u0131ns") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestKeys::namedKeys()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QCOMPARE(qm::NamedKey(name), key);
}

QM_TEST_MAIN(TestKeys)
#include "tst_Keys.moc"
