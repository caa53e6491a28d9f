#include "kit/Skins.h"
#include "tests/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>

#include <algorithm>

using namespace qm::kit;

class TestSkins : public QObject {
    Q_OBJECT

private slots:
    void init();
    void chooseMainSkin_data();
    void chooseMainSkin();
    void parse_data();
    void parse();
    void shippedSkinsAreValid();
    void applyAndNone();
    void shippedSkinsLeaveBoxTextUncovered_data();
    void shippedSkinsLeaveBoxTextUncovered();
    void resolveImages_data();
    void resolveImages();
    void loadTakesImagesFromTheSkinFolder();
    void shippedSkinsDrawSpinArrows_data();
    void shippedSkinsDrawSpinArrows();

private:
    void writeSkin(const QString& name, const QByteArray& bytes);
    std::unique_ptr<QTemporaryDir> m_shared;
    std::unique_ptr<QTemporaryDir> m_current;
};

void TestSkins::init()
{
    m_shared = std::make_unique<QTemporaryDir>();
    m_current = std::make_unique<QTemporaryDir>();
    writeSkin(QStringLiteral("Slate"), "PanelColor=#4A5563\nQWidget { color: #1E2329; }\n");
}

void TestSkins::writeSkin(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(m_shared->filePath(QStringLiteral("Skins")));
    QFile file(Skins::skinPath(m_shared->path(), name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void TestSkins::chooseMainSkin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("noskins");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("writeBack");
    QTest::newRow("existing skin") << QStringLiteral("Slate") << false << QStringLiteral("Slate") << false;
    QTest::newRow("missing skin file") << QStringLiteral("Chrome") << false << QStringLiteral("None") << false;
    QTest::newRow("None") << QStringLiteral("None") << false << QStringLiteral("None") << false;
    QTest::newRow("empty: Blue Glow, unchecked") << QString() << false << QStringLiteral("Blue Glow") << true;
    QTest::newRow("noskins.txt beats a stored skin") << QStringLiteral("Slate") << true << QStringLiteral("None")
                                                     << false;
    QTest::newRow("noskins.txt beats an empty value") << QString() << true << QStringLiteral("None") << false;
}

void TestSkins::chooseMainSkin()
{
    QFETCH(QString, stored);
    QFETCH(bool, noskins);
    QFETCH(QString, name);
    QFETCH(bool, writeBack);
    if (noskins) {
        QFile marker(m_current->filePath(QStringLiteral("noskins.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    const MainSkinChoice choice = Skins::chooseMainSkin(stored, m_shared->path(), m_current->path());
    QCOMPARE(choice.name, name);
    QCOMPARE(choice.writeBack, writeBack);
}

void TestSkins::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("colour and sheet") << QByteArray("PanelColor=#2F6DB5\nQMenu { color: red; }\n") << true
                                      << QStringLiteral("#2f6db5") << QStringLiteral("QMenu { color: red; }\n");
    QTest::newRow("CR LF, key case") << QByteArray("panelcolor= #102030 \r\nQWidget {}") << true
                                     << QStringLiteral("#102030") << QStringLiteral("QWidget {}");
    QTest::newRow("colour only") << QByteArray("PanelColor=#FFFFFF") << true << QStringLiteral("#ffffff") << QString();
    QTest::newRow("no colour line") << QByteArray("QWidget {}\n") << false << QString() << QString();
    QTest::newRow("bad colour") << QByteArray("PanelColor=#GG0000\n") << false << QString() << QString();
    QTest::newRow("empty") << QByteArray() << false << QString() << QString();
}

void TestSkins::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, colour);
    QFETCH(QString, sheet);
    const auto skin = Skins::parse(QStringLiteral("X"), bytes);
    QCOMPARE(skin.has_value(), valid);
    if (valid) {
        QCOMPARE(skin->panelColor.name(), colour);
        QCOMPARE(skin->styleSheet, sheet);
    }
}

void TestSkins::shippedSkinsAreValid()
{
    const QString data = QStringLiteral(QM_SOURCE_DIR "/data");
    for (const QString& name : {QStringLiteral("Blue Glow"), QStringLiteral("Slate"), QStringLiteral("Meadow")}) {
        const auto skin = Skins::load(data, name);
        QVERIFY2(skin.has_value(), qPrintable(name));
        QVERIFY(skin->panelColor.isValid());
        QVERIFY(skin->styleSheet.contains(QLatin1String("QMenu")));
    }
}

void TestSkins::applyAndNone()
{
    const Skin slate = Skins::apply(m_shared->path(), QStringLiteral("Slate"));
    QCOMPARE(slate.name, QStringLiteral("Slate"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QWidget { color: #1E2329; }\n"));
    QCOMPARE(Skins::current().panelColor, QColor(0x4A, 0x55, 0x63));

    const Skin none = Skins::apply(m_shared->path(), QStringLiteral("None"));
    QCOMPARE(none.name, QStringLiteral("None"));
    QVERIFY(qApp->styleSheet().isEmpty());
    QVERIFY(!Skins::current().panelColor.isValid());

    // A skin that vanished after start-up falls back to the plain style.
    QCOMPARE(Skins::apply(m_shared->path(), QStringLiteral("Gone")).name, QStringLiteral("None"));
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestSkins::shippedSkinsLeaveBoxTextUncovered_data()
{
    QTest::addColumn<QString>("skin");
    for (const char* name : {"None", "Blue Glow", "Slate", "Meadow"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestSkins::shippedSkinsLeaveBoxTextUncovered()
{
    // A bordered combo box or spin box at its size hint must keep its text clear of its arrows.
    QFETCH(QString, skin);
    Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* combo = new QComboBox(&window);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    combo->addItems({QStringLiteral("None"), QStringLiteral("Blue Glow"), QStringLiteral("Meadow")});
    combo->setCurrentIndex(1);
    auto* spin = new QSpinBox(&window);
    spin->setRange(1, 9);
    spin->setValue(9);
    layout->addWidget(combo);
    layout->addWidget(spin);
    layout->addStretch(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStyleOptionComboBox comboOption;
    comboOption.initFrom(combo);
    comboOption.editable = false;
    comboOption.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxEditField, combo);
    const QRect arrow =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxArrow, combo);
    const int text = combo->fontMetrics().horizontalAdvance(QStringLiteral("Blue Glow"));
    // The label is drawn with a small margin inside the field; the arrow must not take its end.
    QVERIFY2(arrow.left() - field.left() >= text + 4,
             qPrintable(QStringLiteral("%1 pixels from the field's left to the arrow for a text of %2")
                            .arg(arrow.left() - field.left())
                            .arg(text)));

    QStyleOptionSpinBox spinOption;
    spinOption.initFrom(spin);
    spinOption.subControls = QStyle::SC_All;
    spinOption.buttonSymbols = spin->buttonSymbols();
    const QRect edit =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxEditField, spin);
    const QRect up = spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, QStyle::SC_SpinBoxUp, spin);
    QVERIFY2(edit.width() >= spin->fontMetrics().horizontalAdvance(QStringLiteral("9")),
             qPrintable(QStringLiteral("edit field %1 wide").arg(edit.width())));
    QVERIFY2(edit.right() < up.left(),
             qPrintable(QStringLiteral("edit ends at %1, buttons at %2").arg(edit.right()).arg(up.left())));
    Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), Skins::none());
}

void TestSkins::resolveImages_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("bare") << "a { image: url(Arrows/up.png); }" << "a { image: url(\"/sh ared/Skins/Arrows/up.png\"); }";
    QTest::newRow("double quotes") << "url( \"up.png\" )" << "url(\"/sh ared/Skins/up.png\")";
    QTest::newRow("single quotes") << "url('x y.png')" << "url(\"/sh ared/Skins/x y.png\")";
    QTest::newRow("resource kept") << "url(:/icons/up.png)" << "url(:/icons/up.png)";
    QTest::newRow("absolute kept") << "url(/usr/share/up.png)" << "url(/usr/share/up.png)";
    QTest::newRow("two images") << "url(a.png) url(b.png)"
                                << "url(\"/sh ared/Skins/a.png\") url(\"/sh ared/Skins/b.png\")";
    QTest::newRow("no image") << "QWidget { color: red; }" << "QWidget { color: red; }";
}

void TestSkins::resolveImages()
{
    QFETCH(QString, sheet);
    QFETCH(QString, resolved);
    QCOMPARE(Skins::resolveImages(sheet, QStringLiteral("/sh ared/Skins")), resolved);
}

// The program makes each deck's folder its current folder: a skin's images must not depend on it.
void TestSkins::loadTakesImagesFromTheSkinFolder()
{
    writeSkin(QStringLiteral("Pics"), "PanelColor=#102030\nQSpinBox::up-arrow { image: url(Arrows/up.png); }\n");
    const auto skin = Skins::load(m_shared->path(), QStringLiteral("Pics"));
    QVERIFY(skin.has_value());
    QCOMPARE(skin->styleSheet, QStringLiteral("QSpinBox::up-arrow { image: url(\"") + m_shared->path() +
                                   QStringLiteral("/Skins/Arrows/up.png\"); }\n"));
}

void TestSkins::shippedSkinsDrawSpinArrows_data()
{
    QTest::addColumn<QString>("skin");
    for (const char* name : {"Blue Glow", "Slate", "Meadow"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// A spin box with a border of the skin's draws no arrows of its own: every shipped skin draws its
// buttons and arrows (box counts, intervals, margins, offsets, glossary sets), from images that
// exist beside it whatever the current folder is, in both states (usable, at the end of the range).
void TestSkins::shippedSkinsDrawSpinArrows()
{
    QFETCH(QString, skin);
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_current->path());
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const auto loaded = Skins::load(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    QVERIFY(loaded.has_value());
    const QString sheet = loaded->styleSheet;
    for (const char* rule : {"QSpinBox::up-button", "QSpinBox::down-button"})
        QVERIFY2(sheet.contains(QLatin1String(rule)), rule);
    static const QRegularExpression arrow(
        QStringLiteral(R"re((QSpinBox::(?:up|down)-arrow[^{]*)\{[^}]*image:\s*url\("([^"]+)"\))re"));
    QSet<QString> rules;
    for (QRegularExpressionMatchIterator it = arrow.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rules.insert(m.captured(1).trimmed());
        QVERIFY2(QDir::isAbsolutePath(m.captured(2)), qPrintable(m.captured(2)));
        QVERIFY2(!QImage(m.captured(2)).isNull(), qPrintable(m.captured(2)));
    }
    for (const char* rule : {"QSpinBox::up-arrow", "QSpinBox::down-arrow", "QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off",
                             "QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off"})
        QVERIFY2(rules.contains(QLatin1String(rule)), rule);
}

QM_TEST_MAIN(TestSkins)
#include "tst_Skins.moc"
