/*
 * Tests Skins, which turns a skin file into a panel colour and a style sheet and applies it to the
 * application. The skin file's first setting is PanelColor= and the rest is the sheet. load()
 * reads and checks a skin from the Skins folder of a shared data folder. apply() sets qApp's style
 * sheet, or falls back to the plain style ("None") with a reason. The tests cover choosing a skin
 * at start-up, confining skin names and url() images to the Skins folder, limits on pictures,
 * refused sheets, and the font and colours reaching widgets. init() gives each test function fresh
 * folders.
 */
#include "kit/widgets/Skins.h"
#include "kit/base/FileLimits.h"
#include "tests/TestMain.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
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
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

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
    void skinNamesStayInTheSkinsFolder_data();
    void skinNamesStayInTheSkinsFolder();
    void imagesStayInTheSkinsFolder_data();
    void imagesStayInTheSkinsFolder();
    void sheetsWithEscapesRefused_data();
    void sheetsWithEscapesRefused();
    void widgetPropertiesThatTakeTextRefused_data();
    void widgetPropertiesThatTakeTextRefused();
    void mainTextReachesEveryWindow_data();
    void mainTextReachesEveryWindow();
    void disabledTextGreyedUnderEverySkin_data();
    void disabledTextGreyedUnderEverySkin();
    void refusedSkinSaysWhy_data();
    void refusedSkinSaysWhy();
    void pictureDecodedOnceForEveryWidget();

private:
    void writeSkin(const QString& name, const QByteArray& bytes);
    void writeImage(const QString& path, QSize size = QSize(9, 6));
    // m_shared is the data folder whose Skins folder holds the skins. m_current is the folder
    // searched for noskins.txt, and the folder made current in one test.
    std::unique_ptr<QTemporaryDir> m_shared;
    std::unique_ptr<QTemporaryDir> m_current;
};

// Qt's test runner calls init() before each test function. Fresh folders keep one test's files
// away from the next, and every test starts with a valid Slate skin.
void TestSkins::init()
{
    m_shared = std::make_unique<QTemporaryDir>();
    m_current = std::make_unique<QTemporaryDir>();
    writeSkin(QStringLiteral("Slate"), "PanelColor=#4A5563\nQWidget { color: #1E2329; }\n");
}

// The file path comes from Skins::skinPath, so the test names files by the same rule load() uses.
// A failed QVERIFY here only returns from this helper.
void TestSkins::writeSkin(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(m_shared->filePath(QStringLiteral("Skins")));
    QFile file(Skins::skinPath(m_shared->path(), name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Creates the image's folder first, so nested paths such as Arrows/up.png can be written in one
// call.
void TestSkins::writeImage(const QString& path, QSize size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(path, "PNG"));
}

// writeBack is true only when the stored value is empty and the default skin is chosen; every
// other choice leaves the stored value as it is.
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
    // The marker is an empty file. Its presence alone makes None win over any stored value.
    if (noskins) {
        QFile marker(m_current->filePath(QStringLiteral("noskins.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    const MainSkinChoice choice = Skins::chooseMainSkin(stored, m_shared->path(), m_current->path());
    QCOMPARE(choice.name, name);
    QCOMPARE(choice.writeBack, writeBack);
}

// The PanelColor key matches in any case, spaces around the value are trimmed and CR LF ends the
// line. QColor::name() gives lower case. Whatever follows the colour line is the sheet. A missing
// or invalid colour, or no bytes at all, gives no skin.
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
    // QM_SOURCE_DIR points at the source tree, so these are the skins the program ships.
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
    // The skin's sheet, then the room for group box titles in the font in use.
    QCOMPARE(qApp->styleSheet(),
             QStringLiteral("QWidget { color: #1E2329; }\n\n") + Skins::groupBoxTitleRule(QApplication::font()));
    QCOMPARE(Skins::current().panelColor, QColor(0x4A, 0x55, 0x63));

    const Skin none = Skins::apply(m_shared->path(), QStringLiteral("None"));
    QCOMPARE(none.name, QStringLiteral("None"));
    QVERIFY(qApp->styleSheet().isEmpty());
    // None leaves the panel colour invalid, which is how the plain style has no colour of its own.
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
    // AdjustToContents sizes the box for its longest item, "Blue Glow", which is also the current
    // one.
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

    // The option is filled as the style would fill it when painting. The rectangles then come from
    // the widget's own style, which is the style sheet style while a skin is applied.
    QStyleOptionComboBox comboOption;
    comboOption.initFrom(combo);
    comboOption.editable = false;
    comboOption.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxEditField, combo);
    const QRect arrow =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &comboOption, QStyle::SC_ComboBoxArrow, combo);
    // The text width plus 4 pixels of label margin must fit between the field's left edge and the
    // arrow.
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
    // The edit field must fit at least the widest value, 9, and end before the up button starts.
    QVERIFY2(edit.width() >= spin->fontMetrics().horizontalAdvance(QStringLiteral("9")),
             qPrintable(QStringLiteral("edit field %1 wide").arg(edit.width())));
    QVERIFY2(edit.right() < up.left(),
             qPrintable(QStringLiteral("edit ends at %1, buttons at %2").arg(edit.right()).arg(up.left())));
    // The plain style is restored for the tests that follow, since apply() changes the whole
    // application.
    Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), Skins::none());
}

// Bare, quoted and upper-case url()s all become a double-quoted absolute path under the skins
// folder. A resource path and a missing image are replaced by none, and a sheet without images
// passes through unchanged.
void TestSkins::resolveImages_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("bare") << "a { image: url(Arrows/up.png); }" << "a { image: url(\"%1/Arrows/up.png\"); }";
    QTest::newRow("double quotes") << "url( \"up.png\" )" << "url(\"%1/up.png\")";
    QTest::newRow("single quotes") << "url('x y.png')" << "url(\"%1/x y.png\")";
    QTest::newRow("upper case") << "URL(up.png)" << "url(\"%1/up.png\")";
    QTest::newRow("resource dropped") << "url(:/icons/up.png)" << "none";
    QTest::newRow("two images") << "url(a.png) url(b.png)" << "url(\"%1/a.png\") url(\"%1/b.png\")";
    QTest::newRow("missing image dropped") << "url(gone.png) url(a.png)" << "none url(\"%1/a.png\")";
    QTest::newRow("no image") << "QWidget { color: red; }" << "QWidget { color: red; }";
}

void TestSkins::resolveImages()
{
    QFETCH(QString, sheet);
    QFETCH(QString, resolved);
    const QString folder = m_shared->filePath(QStringLiteral("Skins"));
    for (const char* name : {"Arrows/up.png", "up.png", "x y.png", "a.png", "b.png"})
        writeImage(QDir(folder).filePath(QString::fromLatin1(name)));
    // Resolved paths are canonical, so a temporary folder reached through a link still compares
    // equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    QCOMPARE(Skins::resolveImages(sheet, folder), resolved.arg(canonical));
}

// The program makes each deck's folder its current folder: a skin's images must not depend on it.
void TestSkins::loadTakesImagesFromTheSkinFolder()
{
    writeSkin(QStringLiteral("Pics"), "PanelColor=#102030\nQSpinBox::up-arrow { image: url(Arrows/up.png); }\n");
    writeImage(m_shared->filePath(QStringLiteral("Skins/Arrows/up.png")));
    const auto skin = Skins::load(m_shared->path(), QStringLiteral("Pics"));
    QVERIFY(skin.has_value());
    // The relative url is resolved against the Skins folder of m_shared, not against the current
    // folder.
    QCOMPARE(skin->styleSheet, QStringLiteral("QSpinBox::up-arrow { image: url(\"") +
                                   QFileInfo(m_shared->path()).canonicalFilePath() +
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
    // The current folder moves to m_current. The scope guard puts it back even when a QVERIFY
    // returns early.
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_current->path());
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    const auto loaded = Skins::load(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    QVERIFY(loaded.has_value());
    const QString sheet = loaded->styleSheet;
    for (const char* rule : {"QSpinBox::up-button", "QSpinBox::down-button"})
        QVERIFY2(sheet.contains(QLatin1String(rule)), rule);
    // Captures each up/down arrow rule's selector and the path inside its quoted url().
    static const QRegularExpression arrow(
        QStringLiteral(R"re((QSpinBox::(?:up|down)-arrow[^{]*)\{[^}]*image:\s*url\("([^"]+)"\))re"));
    QSet<QString> rules;
    for (QRegularExpressionMatchIterator it = arrow.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rules.insert(m.captured(1).trimmed());
        // Every arrow image must be an absolute path that loads as an image.
        QVERIFY2(QDir::isAbsolutePath(m.captured(2)), qPrintable(m.captured(2)));
        QVERIFY2(!QImage(m.captured(2)).isNull(), qPrintable(m.captured(2)));
    }
    // All four selectors must appear, including the disabled/off states used at the ends of the
    // range.
    for (const char* rule : {"QSpinBox::up-arrow", "QSpinBox::down-arrow", "QSpinBox::up-arrow:disabled, QSpinBox::up-arrow:off",
                             "QSpinBox::down-arrow:disabled, QSpinBox::down-arrow:off"})
        QVERIFY2(rules.contains(QLatin1String(rule)), rule);
}

void TestSkins::skinNamesStayInTheSkinsFolder_data()
{
    QTest::addColumn<QString>("name");
    // Names that climb out, absolute paths, names with a separator, and "Linked", a link made
    // inside Skins that points to a file outside it.
    QTest::newRow("parent folder") << QStringLiteral("../Outside");
    QTest::newRow("two up") << QStringLiteral("../../Shared/Outside");
    QTest::newRow("absolute") << m_shared->filePath(QStringLiteral("Outside"));
    QTest::newRow("separator") << QStringLiteral("Sub/Inner");
    QTest::newRow("dots") << QStringLiteral("..");
    QTest::newRow("link out of the folder") << QStringLiteral("Linked");
}

// A skin is a file of the Skins folder: a name that leads anywhere else is the plain style, never
// read, and is not chosen at start-up either.
void TestSkins::skinNamesStayInTheSkinsFolder()
{
    QFETCH(QString, name);
    const QByteArray outside = "PanelColor=#123456\nQWidget { color: #654321; }\n";
    // Valid skins are placed where the escaping names would lead, so reading them would succeed if
    // the name were followed.
    for (const char* place : {"Outside.skn", "Skins/Sub/Inner.skn"}) {
        QDir().mkpath(QFileInfo(m_shared->filePath(QString::fromLatin1(place))).absolutePath());
        QFile file(m_shared->filePath(QString::fromLatin1(place)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(outside);
    }
    QVERIFY(QFile::link(m_shared->filePath(QStringLiteral("Outside.skn")), Skins::skinPath(m_shared->path(), QStringLiteral("Linked"))));
    QVERIFY(!Skins::load(m_shared->path(), name).has_value());
    QCOMPARE(Skins::apply(m_shared->path(), name).name, Skins::none());
    QVERIFY(qApp->styleSheet().isEmpty());
    if (name != QLatin1String("Linked"))
        QCOMPARE(Skins::chooseMainSkin(name, m_shared->path(), m_current->path()).name, Skins::none());
    // The refusals do not disturb loading an ordinary skin afterwards.
    QVERIFY(Skins::load(m_shared->path(), QStringLiteral("Slate")).has_value());
}

void TestSkins::imagesStayInTheSkinsFolder_data()
{
    QTest::addColumn<QString>("url");
    // Every row must end as none: a pipe, paths outside Skins, a link, a file over the byte limit,
    // a picture over MaxImageSide, a non-picture, and a file: URL.
    QTest::newRow("pipe") << QStringLiteral("Arrows/pipe.png");
    QTest::newRow("absolute path") << QStringLiteral("%1/elsewhere.png");
    QTest::newRow("parent folder") << QStringLiteral("../elsewhere.png");
    QTest::newRow("dot dot inside") << QStringLiteral("Arrows/../../elsewhere.png");
    QTest::newRow("link out of the folder") << QStringLiteral("Arrows/link.png");
    QTest::newRow("too large a file") << QStringLiteral("Arrows/huge.png");
    QTest::newRow("too large a picture") << QStringLiteral("Arrows/wide.png");
    QTest::newRow("not a picture") << QStringLiteral("Arrows/text.png");
    QTest::newRow("its @2x is a pipe") << QStringLiteral("Arrows/up.png");
    QTest::newRow("file scheme") << QStringLiteral("file:%1/elsewhere.png");
}

// Qt opens a style sheet's pictures itself: a skin naming a pipe would hang every start, one
// naming a file anywhere would read it. Every url() that is not a checked picture of the Skins
// folder is gone from the sheet before Qt sees it. (The check never opens the pipe: were it
// opened, the test would hang here rather than pass.)
void TestSkins::imagesStayInTheSkinsFolder()
{
    QFETCH(QString, url);
    const QString skins = m_shared->filePath(QStringLiteral("Skins"));
    writeImage(m_shared->filePath(QStringLiteral("elsewhere.png")));
    writeImage(QDir(skins).filePath(QStringLiteral("Arrows/up.png")));
    // One pixel wider than MaxImageSide, so it is a valid image that is too wide.
    writeImage(QDir(skins).filePath(QStringLiteral("Arrows/wide.png")), QSize(Skins::MaxImageSide + 1, 1));
    QVERIFY(QFile::link(m_shared->filePath(QStringLiteral("elsewhere.png")), QDir(skins).filePath(QStringLiteral("Arrows/link.png"))));
    for (const char* pipe : {"Arrows/pipe.png", "Arrows/up@2x.png"})
        QCOMPARE(::mkfifo(QFile::encodeName(QDir(skins).filePath(QString::fromLatin1(pipe))).constData(), 0600), 0);
    {
        QFile huge(QDir(skins).filePath(QStringLiteral("Arrows/huge.png")));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the skin image limit; the contents do not matter.
        QVERIFY(huge.resize(FileLimits::SkinImage.bytes + 1));
        QFile text(QDir(skins).filePath(QStringLiteral("Arrows/text.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture\n");
    }
    // Rows with %1 get the shared folder's absolute path.
    const QString named = url.contains(QLatin1String("%1")) ? url.arg(m_shared->path()) : url;
    // The same url is written twice, bare and double-quoted, and both forms must be removed.
    writeSkin(QStringLiteral("Piped"), "PanelColor=#102030\nQWidget { background-image: url(" + named.toUtf8() +
                                           "); }\nQSpinBox::up-arrow { image: url(\"" + named.toUtf8() + "\"); }\n");
    const auto skin = Skins::load(m_shared->path(), QStringLiteral("Piped"));
    QVERIFY(skin.has_value());
    QCOMPARE(skin->styleSheet, QStringLiteral("QWidget { background-image: none; }\nQSpinBox::up-arrow { image: none; }\n"));
    QCOMPARE(Skins::apply(m_shared->path(), QStringLiteral("Piped")).name, QStringLiteral("Piped"));
    // Nothing Qt could open is left in the applied sheet, and the skin itself is still used.
    QVERIFY(!qApp->styleSheet().contains(QLatin1String("url(")));
    Skins::apply(m_shared->path(), Skins::none());
}

void TestSkins::sheetsWithEscapesRefused_data()
{
    // Backslash escapes could spell url in a way the check does not see, and unbalanced quotes
    // leave a url's end unclear.
    QTest::addColumn<QByteArray>("sheet");
    QTest::newRow("escaped u") << QByteArray("QWidget { background-image: \\75rl(/dev/zero); }");
    QTest::newRow("escaped r") << QByteArray("QWidget { background-image: u\\rl(/dev/zero); }");
    QTest::newRow("url left open") << QByteArray("QWidget { background-image: url(\"/dev/zero); }");
    QTest::newRow("quote in a bare url") << QByteArray("QWidget { background-image: url(a\"b); }");
}

// A sheet whose pictures cannot be told apart for sure is no skin: the plain style instead.
void TestSkins::sheetsWithEscapesRefused()
{
    QFETCH(QByteArray, sheet);
    writeSkin(QStringLiteral("Odd"), "PanelColor=#102030\n" + sheet + "\n");
    QVERIFY(!Skins::load(m_shared->path(), QStringLiteral("Odd")).has_value());
}

void TestSkins::widgetPropertiesThatTakeTextRefused_data()
{
    // qproperty- settings that take text or a file are refused in any case, even when the word
    // appears only inside a comment. Settings of plain values such as alignment, word wrap and
    // flat are accepted.
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<bool>("taken");
    QTest::newRow("label text naming a picture")
        << QByteArray("QLabel { qproperty-text: \"<img src='%1/elsewhere.png'>\"; }") << false;
    QTest::newRow("browser source") << QByteArray("QTextBrowser { qproperty-source: \"%1/elsewhere.png\"; }") << false;
    QTest::newRow("upper case") << QByteArray("QLabel { QPROPERTY-text: \"<img src='%1/elsewhere.png'>\"; }") << false;
    QTest::newRow("pixmap") << QByteArray("QLabel { qproperty-pixmap: \"%1/elsewhere.png\"; }") << false;
    QTest::newRow("nested style sheet")
        << QByteArray("QWidget { qproperty-styleSheet: \"QWidget { image: url(%1/elsewhere.png); }\"; }") << false;
    QTest::newRow("window icon") << QByteArray("QWidget { qproperty-windowIcon: \"%1/elsewhere.png\"; }") << false;
    QTest::newRow("inside a comment") << QByteArray("/* qproperty-text */ QLabel { color: red; }") << false;
    QTest::newRow("alignment") << QByteArray("QLabel { qproperty-alignment: AlignCenter; }") << true;
    QTest::newRow("word wrap and flat") << QByteArray("QLabel { qproperty-wordWrap: true; }\nQPushButton { qproperty-flat: true; }")
                                        << true;
}

// A skin's widget properties could hand Qt a file anywhere to open (a pipe there would hang the
// start for good): a sheet that sets one that takes text or a file is no skin, the plain style
// is applied instead and the widgets keep their own texts.
void TestSkins::widgetPropertiesThatTakeTextRefused()
{
    QFETCH(QByteArray, sheet);
    QFETCH(bool, taken);
    writeImage(m_shared->filePath(QStringLiteral("elsewhere.png")));
    // The placeholder becomes the shared folder's path in file encoding, so a property names a
    // real picture.
    writeSkin(QStringLiteral("Props"), "PanelColor=#102030\n" + sheet.replace("%1", QFile::encodeName(m_shared->path())) + "\n");
    QCOMPARE(Skins::load(m_shared->path(), QStringLiteral("Props")).has_value(), taken);

    QLabel label(QStringLiteral("kept"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const Skin applied = Skins::apply(m_shared->path(), QStringLiteral("Props"));
    // The plain style comes back on every exit from the test.
    auto plain = qScopeGuard([&] { Skins::apply(m_shared->path(), Skins::none()); });
    QCOMPARE(applied.name, taken ? QStringLiteral("Props") : Skins::none());
    QCoreApplication::processEvents();
    // Whether the skin was refused or taken, the label keeps its own text and shows no picture.
    QCOMPARE(label.text(), QStringLiteral("kept"));
    QVERIFY(label.pixmap().isNull());
}

void TestSkins::mainTextReachesEveryWindow_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("fontAlone"); // the colour chosen already, only the font new
    for (const char* name : {"None", "Blue Glow", "Meadow", "Slate"}) {
        QTest::addRow("%s, windows made after", name) << QString::fromLatin1(name) << false << false;
        QTest::addRow("%s, windows already shown", name) << QString::fromLatin1(name) << true << false;
        QTest::addRow("%s, windows already shown, font alone", name) << QString::fromLatin1(name) << true << true;
    }
}

// The menu and dialog font and colour reach a dialog's children, a menu bar, its menus and a
// message box under every skin, whether the windows were shown before the choice or made after.
void TestSkins::mainTextReachesEveryWindow()
{
    QFETCH(QString, skin);
    QFETCH(bool, before);
    QFETCH(bool, fontAlone);
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    const QColor colour(0xB0, 0x10, 0x20);
    Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    // The guard puts back the application font in black and the plain style, whatever the test
    // ends with.
    const auto plain = qScopeGuard([font = QApplication::font()] {
        Skins::setMainText(font, QColor(Qt::black));
        Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), Skins::none());
    });
    std::unique_ptr<QDialog> dialog;
    std::unique_ptr<QMessageBox> box;
    // Makes a dialog with a menu bar, a menu and a label, and a separate message box, all shown.
    const auto make = [&] {
        dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        auto* bar = new QMenuBar(dialog.get());
        bar->setObjectName(QStringLiteral("bar"));
        bar->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        layout->setMenuBar(bar);
        auto* label = new QLabel(QStringLiteral("Current Glossary Set:"), dialog.get());
        label->setObjectName(QStringLiteral("label"));
        layout->addWidget(label);
        dialog->show();
        box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Caption"), QStringLiteral("Text"));
        box->show();
    };
    // With fontAlone, the same colour is already set with another font, so the second setMainText
    // changes only the font.
    if (fontAlone)
        Skins::setMainText(QFont(QStringLiteral("DejaVu Sans"), 9), colour);
    if (before)
        make();
    if (fontAlone)
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    Skins::setMainText(chosen, colour);
    // Processing events lets the change reach windows that are already shown before they are
    // inspected.
    QCoreApplication::processEvents();
    if (!before)
        make();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // The menu belongs to the bar's first action. It is polished so that the sheet and the font
    // apply before it is shown.
    auto* menu = dialog->findChild<QMenuBar*>(QStringLiteral("bar"))->actions().first()->menu();
    menu->ensurePolished();
    const QList<QWidget*> widgets = {dialog->findChild<QLabel*>(QStringLiteral("label")),
                                     dialog->findChild<QMenuBar*>(QStringLiteral("bar")), menu,
                                     box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))};
    for (QWidget* widget : widgets) {
        QVERIFY(widget);
        widget->ensurePolished();
        const QString name = QString::fromLatin1(widget->metaObject()->className());
        const QFontInfo info(widget->font());
        // QFontInfo gives the family actually resolved, not just the requested one.
        QVERIFY2(info.family() == QLatin1String("DejaVu Serif") && widget->font().pointSize() == 14 && info.bold(),
                 qPrintable(name + QStringLiteral(": ") + widget->font().toString()));
        // Slate paints its menu bar dark and writes its items light: there the skin's colour stays.
        if (qobject_cast<QMenuBar*>(widget) && skin == QLatin1String("Slate"))
            continue;
        QCOMPARE(widget->palette().color(QPalette::Active, widget->foregroundRole()), colour);
    }
}

void TestSkins::disabledTextGreyedUnderEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("mainText");
    for (const char* name : {"None", "Blue Glow", "Meadow", "Slate"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s with a chosen colour", name) << QString::fromLatin1(name) << true;
    }
}

// A disabled radio or check box is written in a colour of its own, away from the enabled text's
// and from the window's background, under every shipped skin.
void TestSkins::disabledTextGreyedUnderEverySkin()
{
    QFETCH(QString, skin);
    QFETCH(bool, mainText);
    Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), skin);
    const auto plain = qScopeGuard([font = QApplication::font()] {
        Skins::setMainText(font, QColor(Qt::black));
        Skins::apply(QStringLiteral(QM_SOURCE_DIR "/data"), Skins::none());
    });
    if (mainText)
        Skins::setMainText(QFont(), QColor(0x10, 0x10, 0x60));
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* enabled = new QRadioButton(QStringLiteral("Always"), &dialog);
    auto* disabled = new QRadioButton(QStringLiteral("At random"), &dialog);
    auto* box = new QCheckBox(QStringLiteral("Automatic Multiple Choice"), &dialog);
    disabled->setEnabled(false);
    box->setEnabled(false);
    layout->addWidget(enabled);
    layout->addWidget(disabled);
    layout->addWidget(box);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The pixel at (1,1) stands for the window's background as painted under the skin.
    const QImage shot = dialog.grab().toImage();
    const QColor background = shot.pixelColor(1, 1);
    const QColor on = enabled->palette().color(QPalette::Active, QPalette::WindowText);
    for (QWidget* widget : {static_cast<QWidget*>(disabled), static_cast<QWidget*>(box)}) {
        const QColor off = widget->palette().color(QPalette::Disabled, QPalette::WindowText);
        // Sum of the absolute channel differences, from 0 to 765. 120 or more counts as clearly
        // different.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        QVERIFY2(distance(off, on) >= 120, qPrintable(off.name() + QStringLiteral(" beside ") + on.name()));
        QVERIFY2(distance(off, background) >= 120, qPrintable(off.name() + QStringLiteral(" on ") + background.name()));
    }
}

void TestSkins::refusedSkinSaysWhy_data()
{
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<QSize>("picture");  // Pics/a.png, when valid; Pics/b.png is always 1500 x 1500
    QTest::addColumn<QString>("why");    // empty: the skin is used
    const QByteArray border = "PanelColor=#102030\nQPushButton { border-image: url(Pics/a.png) 2 2 2 2; }\n";
    // One 4096 x 4096 picture, 16,777,216 pixels, is refused for the total. A 2048 x 2048 picture
    // is used, but 2049 x 2048 is refused and the refusal names the picture.
    QTest::newRow("picture of 4096 x 4096") << border << QSize(4096, 4096) << QStringLiteral("pixels together");
    QTest::newRow("picture of 2048 x 2048") << border << QSize(2048, 2048) << QString();
    QTest::newRow("picture one pixel more") << border << QSize(2049, 2048) << QStringLiteral("\"Pics/a.png\" has");
    // Two 1500 x 1500 pictures add up to 4,500,000 pixels, and the reason names the second one.
    QTest::newRow("two pictures too many pixels together")
        << QByteArray("PanelColor=#102030\nQPushButton { border-image: url(Pics/a.png); }\n"
                      "QCheckBox { background-image: url(Pics/b.png); }\n")
        << QSize(1500, 1500) << QStringLiteral("\"Pics/b.png\" has");
    // The same file under two spellings of url() counts as 2,250,000 pixels once and is used.
    QTest::newRow("one picture named twice counts once")
        << QByteArray("PanelColor=#102030\nQPushButton { border-image: url(Pics/b.png); }\n"
                      "QCheckBox { background-image: url( 'Pics/b.png' ); }\n")
        << QSize() << QString();
    QTest::newRow("no panel colour") << QByteArray("QWidget { color: red; }\n") << QSize()
                                     << QStringLiteral("\"PanelColor=\"");
    QTest::newRow("escape") << QByteArray("PanelColor=#102030\nQWidget { background: \\75rl(x.png); }\n") << QSize()
                            << QStringLiteral("backslash");
    QTest::newRow("property that takes text")
        << QByteArray("PanelColor=#102030\nQLabel { qproperty-text: \"x\"; }\n") << QSize()
        << QStringLiteral("qproperty-");
    QTest::newRow("url left open") << QByteArray("PanelColor=#102030\nQWidget { image: url(\"a.png); }\n") << QSize()
                                   << QStringLiteral("url(");
}

void TestSkins::refusedSkinSaysWhy()
{
    // A skin the program will not use is named with the reason, to be told; the plain style
    // is used meanwhile. A skin's pictures are bounded in pixels: Qt decodes them itself.
    QFETCH(QByteArray, skin);
    QFETCH(QSize, picture);
    QFETCH(QString, why);
    const QString skins = m_shared->filePath(QStringLiteral("Skins"));
    // An invalid size means a.png is not written at all.
    if (picture.isValid())
        writeImage(QDir(skins).filePath(QStringLiteral("Pics/a.png")), picture);
    writeImage(QDir(skins).filePath(QStringLiteral("Pics/b.png")), QSize(1500, 1500));
    writeSkin(QStringLiteral("Chosen"), skin);
    QString reason;
    const Skin applied = Skins::apply(m_shared->path(), QStringLiteral("Chosen"), &reason);
    const auto restore = qScopeGuard([&] { Skins::apply(m_shared->path(), Skins::none()); });
    if (why.isEmpty()) {
        QCOMPARE(applied.name, QStringLiteral("Chosen"));
        QVERIFY2(reason.isEmpty(), qPrintable(reason));
        // A used skin keeps its url()s; a refused one leaves none in the applied sheet.
        QVERIFY(qApp->styleSheet().contains(QLatin1String("url(")));
    } else {
        QCOMPARE(applied.name, Skins::none());
        QVERIFY2(reason.contains(why), qPrintable(reason));
        QVERIFY(!qApp->styleSheet().contains(QLatin1String("url(")));
    }
    QString missing;
    // A skin with no file fails to load, and its reason says so.
    QVERIFY(!Skins::load(m_shared->path(), QStringLiteral("Absent"), &missing));
    QVERIFY2(missing.contains(QLatin1String("does not exist")), qPrintable(missing));
}

void TestSkins::pictureDecodedOnceForEveryWidget()
{
    // A large border picture is decoded once for all the widgets its rule reaches, not once for
    // each. Shown: the picture is replaced on disk by one of another colour, of the same size and
    // time, between the first widget and the second; a second decode would show the new colour.
    const QString skins = m_shared->filePath(QStringLiteral("Skins"));
    const QString path = QDir(skins).filePath(QStringLiteral("Pics/big.png"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto pngOf = [](QColor colour) {
        QImage image(2048, 2048, QImage::Format_RGB32);  // 16 MiB decoded: more than Qt's cache holds
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    QByteArray red = pngOf(Qt::red);
    QByteArray blue = pngOf(Qt::blue);
    // Bytes after a PNG's end are no part of it.
    red.append(QByteArray(std::max<qsizetype>(0, blue.size() - red.size()), '\0'));
    blue.append(QByteArray(std::max<qsizetype>(0, red.size() - blue.size()), '\0'));
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    write(red);
    // The red file's times are kept so they can be given to the blue file later.
    struct stat first {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &first), 0);
    writeSkin(QStringLiteral("Big"), "PanelColor=#102030\nQPushButton { border-image: url(Pics/big.png) 0 0 0 0 "
                                     "stretch stretch; }\n");
    QString why;
    QCOMPARE(Skins::apply(m_shared->path(), QStringLiteral("Big"), &why).name, QStringLiteral("Big"));
    const auto restore = qScopeGuard([&] { Skins::apply(m_shared->path(), Skins::none()); });
    auto centreOf = [](QWidget& widget) {
        widget.resize(60, 30);
        const QImage shot = widget.grab().toImage();
        // The centre pixel shows the stretched border picture's colour.
        return QColor(shot.pixel(shot.width() / 2, shot.height() / 2));
    };
    QPushButton one(QStringLiteral(" "));
    QCOMPARE(centreOf(one), QColor(Qt::red));

    write(blue);
    // The blue file takes the red file's access and modify times. Size and time then match, so
    // only a second decode could show blue.
    const struct timespec times[2] = {first.st_atim, first.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QPushButton two(QStringLiteral(" "));
    QCOMPARE(centreOf(two), QColor(Qt::red));
}

QM_TEST_MAIN(TestSkins)
#include "tst_Skins.moc"
