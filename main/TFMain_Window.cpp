#include "main/TFMain.h"

#include "core/DeckFiles.h"
#include "core/DeckOptions.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TOstring.h"
#include "editor/TFEditor.h"
#include "kit/base/Dialogs.h"
#include "kit/base/LockFile.h"
#include "kit/widgets/Skins.h"
#include "kit/widgets/WindowPlace.h"
#include "main/FormSupport.h"
#include "main/QmApplication.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

namespace qm {

namespace {

QSize screenSize(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

int colourToNumber(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QString rightAligned(int value, int width)
{
    TOstring text(20);
    text.AddInt(value, width);
    return text.Text();
}

/// Whether the example file exists, its name compared without regard to case (decks copied from
/// Windows keep whatever case they had).
bool exampleExists(const QString& name)
{
    const QDir examples(SharedFilesDir + QStringLiteral("/EXAMPLES"));
    if (QFileInfo::exists(examples.filePath(name)))
        return true;
    const QStringList entries = examples.entryList(QDir::Files);
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

QSize TFMain::ClampMainSize(const QSize& size)
{
    int width = size.width();
    int height = size.height();
    if (width > 700)
        width = 700;
    else if (width < 400)
        width = 400;
    if (height > 125)
        height = 125;
    else if (height < 60)
        height = 90;
    return {width, height};
}

void TFMain::FormShow()
{
    const kit::Skin skin = ApplyChosenSkin();
    // Every window, menu and message box takes the main font and colour, under a skin too. This
    // goes before the panel's colour: a new style sheet gives each window back the palette it had
    // before the last one, and would take the panel's colour away.
    kit::Skins::setMainText(SettingsMainFont(), SettingsMainFontColor());
    if (skin.panelColor.isValid()) {
        QPalette palette = Panel1->palette();
        palette.setColor(QPalette::Window, skin.panelColor);
        Panel1->setPalette(palette);
    } else {
        Panel1->setPalette(QPalette());
    }

    // Control hints follow the deck option (on before any deck); the toolbar's buttons read it.
    setProperty("ShowHint", EnableTips == 1);

    setFont(SettingsMainFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, SettingsMainFontColor());
    setPalette(palette);

    CommandLineDeck = false;
    setWindowTitle(MainCaption());
    QCoreApplication::setApplicationName(ProductTitle);

    const QList<QPair<QAction*, QString>> demos = {
        {DemoMultiplicationTable, QStringLiteral("MULTIPLY.QZZ")}, {DemoStateCapitals, QStringLiteral("CAPITALS.QZZ")},
        {DemoSpanishVocabulary, QStringLiteral("SPANISH.QZZ")},    {DemoStateTest, QStringLiteral("CAPITALS.QZT")},
        {DemoQuickTour, QStringLiteral("QUICK TOUR.QZZ")},         {UnicodeDemo1, QStringLiteral("UNICODE.QZZ")}};
    for (const auto& [action, file] : demos)
        if (!exampleExists(file))
            action->setEnabled(false);

    for (const char* name : {"SBRgstr", "SBTextToSpeech"})
        if (QWidget* button = findChild<QWidget*>(QLatin1String(name)))
            button->hide();

    const QSize screen = screenSize(this);
    if (MainLeft > screen.width() - 50)
        MainLeft = 10;
    if (MainTop > screen.height() - 50)
        MainTop = 10;
    // The close adds 3 pixels to the stored height under these skins; taking them off again here
    // keeps the window from growing by 3 pixels at every start.
    const bool tallSkin = MainSkin == QLatin1String("Blue Glow") || MainSkin == QLatin1String("iTunes");
    resize(ClampMainSize(QSize(MainWidth, MainHeight - (tallSkin ? 3 : 0))));
    FitMenuBar();
    // Stored places are frame places (the close stores x() and y()); the title bar stays on the
    // screen wherever the place came from.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    kit::MoveFrame(this, kit::KeepFrameOnScreen(QPoint(MainLeft, MainTop), size() + frameExtra,
                                                kit::AvailableAreaAt(QPoint(MainLeft, MainTop), this)));

    UpdateUsedFileMenu();
}

void TFMain::FitMenuBar()
{
    // A large menu font widens the menu bar: the window widens with it, within its largest width,
    // so that no menu hides behind the bar's overflow button.
    const int wanted = menuBar()->sizeHint().width();
    if (width() < wanted)
        resize(ClampMainSize(QSize(wanted, height())));
}

void TFMain::FormResize()
{
    const QSize clamped = ClampMainSize(size());
    if (clamped != size() && !m_clamping) {
        m_clamping = true;
        resize(clamped);
        m_clamping = false;
    }
}

bool TFMain::FormCloseQuery()
{
    // The loader lets pending events run; a close in the middle of a load would free what it fills.
    if (LoadingDeck)
        return false;
    if (DeckOpen && FileKind == fkTest) {
        // Closing the question window ends the test and writes its results; the program stays.
        if (FQuestion)
            FQuestion->close();
        return false;
    }
    // The pair shown in the editor goes into the deck first, so that its edits count as the deck's
    // unsaved edits; a pair whose save is refused keeps the program running on it.
    if (DeckOpen && EditorIsVisible() && !FEditor->SaveShownPair())
        return false;
    if (DeckOpen && DeckModified && EditorIsVisible()) {
        const kit::MsgResult answer = kit::Dialogs::message(
            QStringLiteral("Warning"),
            QStringLiteral("Do you wish to save the current edit(s) made to your Quizmark file?  If so, please click "
                           "\"Yes\".  Then close the Editor by clicking on its Close button"),
            kit::MsgIcon::Warning, kit::MsgButtons::YesNo, this);
        if (answer == kit::MsgResult::Yes)
            return false;
    }
    return true;
}

void TFMain::writeWindowSettings()
{
    SettingsWriteBatch batch;
    int left = x();
    int top = y();
    int height = this->height();
    if (MainSkin == QLatin1String("Blue Glow") || MainSkin == QLatin1String("iTunes"))
        height += 3;
    int width = this->width();
    const QSize screen = screenSize(this);
    if (this->height() >= screen.height() && this->width() >= screen.width()) {
        left = 10;
        top = 10;
        height = 240;
        width = 600;
    }
    MainLeft = left;
    MainTop = top;
    MainHeight = height;
    MainWidth = width;
    WriteSettingPosition(QStringLiteral("MainLeft"), MainLeft);
    WriteSettingPosition(QStringLiteral("MainTop"), MainTop);
    WriteSettingInt(QStringLiteral("MainHeight"), MainHeight);
    WriteSettingInt(QStringLiteral("MainWidth"), MainWidth);

    const QFont mainFont = font();
    WFontName = mainFont.family();
    WFontSize = mainFont.pointSize();
    WFontStyle = (mainFont.bold() ? 1 : 0) | (mainFont.italic() ? 2 : 0) | (mainFont.underline() ? 4 : 0) |
                 (mainFont.strikeOut() ? 8 : 0);
    WFontColor = QString::number(colourToNumber(palette().color(QPalette::WindowText)));

    WriteSettingString(QStringLiteral("EnableStartupTips"), rightAligned(EnableStartupTips, 3));
    WriteSettingString(QStringLiteral("LastStartupTip"), rightAligned(LastStartupTip, 3));
    WriteSettingString(QStringLiteral("ImageSet"), rightAligned(ImageSet, 3));
    WriteSettingString(QStringLiteral("WFontName"), WFontName);
    WriteSettingString(QStringLiteral("WFontSize"), rightAligned(WFontSize, 4));
    WriteSettingString(QStringLiteral("MainSkin"), MainSkin);
    WriteSettingString(QStringLiteral("WFontStyle"), FontStyleText(WFontStyle));
    WriteSettingString(QStringLiteral("WFontColor"), rightAligned(colourToNumber(SettingsMainFontColor()), 10));
    for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i)
        WriteSettingString(QStringLiteral("Color") + QChar(u'A' + i), CustomColors[static_cast<size_t>(i)]);
    WriteSettingString(QStringLiteral("WarningDlgEnable"), WarningDlgEnable);
}

bool TFMain::FormClose()
{
    writeWindowSettings();
    if (DeckOpen) {
        FileExitQAClick();
        if (DeckOpen)
            return false;  // cancelled at the unsaved-edits question: keep running with the deck
    }
    if (AllowMulti == 0)
        DeleteFolderTree(SharedFilesDir + QStringLiteral("/TEMP/QM"));
    FreeCheersAndJeers();
    return true;
}

bool TFMain::SaveInPlace()
{
    bool saved = true;
    // A deck half loaded has nothing whole to save, and a test's results are written when it ends.
    if (DeckOpen && !LoadingDeck && FileKind != fkTest) {
        if (EditorIsVisible() && !FEditor->CommitShownPair())
            saved = false; // the pair keeps its earlier text in the deck, and stays in the editor
        kit::IniFile companion = NewCompanionFile(false);
        saved = SaveQZSFile(RichTextSource, companion) && saved;
    }
    writeWindowSettings();
    return saved;
}

bool TFMain::EndUnattended()
{
    m_unattended = true;
    // A pair the editor's limits refuse keeps its earlier text; its message goes to stderr.
    if (DeckOpen && EditorIsVisible()) {
        FEditor->SaveShownPair();
        // Hidden here rather than when the windows go, so that its place and size are written
        // with the rest: when the display has gone, nothing runs after this close.
        FEditor->hide();
    }
    const bool closed = FormClose();
    return closed && !DeckOpen;
}

void TFMain::FileExitClick()
{
    close();
}

void TFMain::OnRestore()
{
    if (RestoreEditor())
        return;
    if (!DeckOpen)
        return;
    if (QuestionIsUp) {
        if (FQuestion)
            FQuestion->show();
    } else if (FAnswer) {
        FAnswer->show();
    }
}

void TFMain::AppException(const QString& message)
{
    kit::Dialogs::message(QCoreApplication::applicationName(), message, kit::MsgIcon::Error, kit::MsgButtons::Ok,
                          this);
}

bool TFMain::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent*>(event)->tip().isEmpty() &&
        !m_pairStatus.isEmpty())
        statusBar()->showMessage(m_pairStatus);
    return handled;
}

void TFMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFMain::closeEvent(QCloseEvent* event)
{
    // Ignored until every step went through: an exception thrown by a step (a work file in use)
    // reaches the application's handler and the window stays open.
    event->ignore();
    // A save waiting for another copy's lock is under way below this event: the close would free
    // the deck it is about to write. Asked again once the wait is over.
    if (m_lockWaits > 0) {
        QTimer::singleShot(kit::LockFile::WaitStepMs, this, [this] { close(); });
        return;
    }
    if (!FormCloseQuery() || !FormClose())
        return;
    event->accept();
    emit closed();
}

void TFMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
            OnRestore();
    }
}

} // namespace qm
