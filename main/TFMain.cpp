#include "main/TFMain.h"

#include "core/AppHooks.h"
#include "core/CompiledArchive.h"
#include "core/DeckOptions.h"
#include "core/GeneralRoutines.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/TestResults.h"
#include "editor/EditorHooks.h"
#include "editor/TFEditor.h"
#include "kit/base/Clock.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Ending.h"
#include "kit/widgets/Skins.h"
#include "main/HelpTopics.h"
#include "main/MenuState.h"
#include "main/QmApplication.h"
#include "study/SelectionHooks.h"
#include "study/StudyHooks.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

namespace qm {

namespace {

/// An integer key with the missing-value rule: a missing key takes its default, written back.
void readIntWrittenBack(const QString& key, int& value, int defaultValue)
{
    value = ReadSettingInt(key);
    if (value == 30000) {
        value = defaultValue;
        WriteSettingInt(key, value);
    }
}

/// A key read with its own default and not written back when missing.
int readIntWithDefault(const QString& key, int defaultValue)
{
    const int value = ReadSettingInt(key);
    return value == 30000 ? defaultValue : value;
}

QString readStringWithDefault(const QString& key, const QString& defaultValue)
{
    const QString value = ReadSettingString(key);
    return value.isEmpty() ? defaultValue : value;
}

QPixmap answerImage(bool right, const QColor& colour, int shape)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(140), 2));
    painter.setBrush(colour);
    if (shape == 0)
        painter.drawEllipse(2, 2, 28, 28);
    else if (shape == 1)
        painter.drawRoundedRect(2, 2, 28, 28, 6, 6);
    else
        painter.drawRect(3, 3, 26, 26);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (right) {
        painter.drawPolyline(QPolygon({QPoint(9, 16), QPoint(14, 22), QPoint(23, 10)}));
    } else {
        painter.drawLine(10, 10, 22, 22);
        painter.drawLine(22, 10, 10, 22);
    }
    return pixmap;
}

} // namespace

QString MainCaption()
{
    return ProductTitle + QLatin1Char(' ') + ProductVersion;
}

TFMain::TFMain(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("TFMain"));
    setWindowTitle(MainCaption());
    setupStyles();
    setupMenus();
    setupPanel();
    setupImages();
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFMain::Timer2Timer);
    FormCreate();
    InstallDeckHooks();
    InstallPairCommandHooks();
    InstallEditorHooks();
    InstallCheersHooks();
    InstallTestHooks();
}

TFMain::~TFMain()
{
    if (FMain == this)
        FMain = nullptr;
    // The hooks reach this window: none may outlive it.
    AppHooks.askPassword = nullptr;
    AppHooks.askStudentIdentity = nullptr;
    AppHooks.applyMainWindowColour = nullptr;
    AppHooks.startProgress = nullptr;
    SelectionHooks = SelectionHooksSet{};
    StudyHooks = StudyHooksSet{};
    EditorHooks = EditorHooksSet{};
    // The editor is a child window: it goes first, while the hooks it calls on hiding are gone.
    delete FEditor;
    QmApplication::setExceptionHandler({});
}

void TFMain::setupStyles()
{
    // Text styles 0 "Normal text", 1 "Default Question Text", 2 "Default Answer Text"; paragraph
    // styles 0 plain and 1 centred. The hidden documents add styles as rich text brings them.
    kit::RichTextStyle normal;
    normal.fontFamily = QStringLiteral("Arial");
    normal.pointSize = 8;
    kit::RichTextStyle question = normal;
    question.pointSize = 12;
    kit::RichTextStyle answer = question;
    answer.fontFamily = QStringLiteral("Tahoma");
    RVStyleQ.textStyles = {normal, question, answer};
    kit::RichParaStyle centred;
    centred.alignment = kit::RichParaStyle::Align::Center;
    RVStyleQ.paraStyles = {kit::RichParaStyle{}, centred};
    for (kit::RichDocument* document : {&RichViewEdit1, &RichViewEdit2, &RichViewEdit3, &RichViewEdit4})
        document->styles = RVStyleQ;
}

void TFMain::setupMenus()
{
    auto menu = [this](const char* name, const QString& title) {
        QMenu* result = menuBar()->addMenu(title);
        result->setObjectName(QLatin1String(name));
        result->menuAction()->setObjectName(QLatin1String(name));
        return result;
    };
    auto item = [](QMenu* in, const char* name, const QString& text, bool enabled = true) {
        QAction* action = in->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        return action;
    };
    auto separator = [](QMenu* in, const char* name) {
        QAction* action = in->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };

    File1 = menu("File1", QStringLiteral("&File"));
    FileNew = item(File1, "FileNew", QStringLiteral("&New..."));
    FileOpen = item(File1, "FileOpen", QStringLiteral("&Open..."));
    FileOpenInEditor = item(File1, "FileOpenInEditor", QStringLiteral("Open in &Editor..."));
    FileSaveAs = item(File1, "FileSaveAs", QStringLiteral("Save &As..."), false);
    FileStatistics = item(File1, "FileStatistics", QStringLiteral("&File Statistics"), false);
    FileSubjectOutline = item(File1, "FileSubjectOutline", QStringLiteral("S&ubject Outline..."));
    PrinterSetup1 = item(File1, "PrinterSetup1", QStringLiteral("&Printer Setup..."));
    PrintTables = item(File1, "PrintTables", QStringLiteral("Print &Tables..."), false);
    PrintCards = item(File1, "PrintCards", QStringLiteral("Print &Cards..."), false);
    FileExitQA = item(File1, "FileExitQA", QStringLiteral("Exit This &Q&&A File"), false);
    FileExit = item(File1, "FileExit", QStringLiteral("E&xit"));
    FileTellAFriend = item(File1, "FileTellAFriend", QStringLiteral("Tell a Friend About &Quizmark..."));
    N20 = separator(File1, "N20");
    ClearUsedFile = item(File1, "ClearUsedFile", QStringLiteral("Clear Used File List"));
    N21 = separator(File1, "N21");
    for (int i = 1; i <= 9; ++i) {
        QAction* used = File1->addAction(QStringLiteral("&%1").arg(i));
        used->setObjectName(QStringLiteral("UsedFile%1").arg(i));
        used->setVisible(false);
        UsedFile.append(used);
    }
    connect(FileExit, &QAction::triggered, this, &TFMain::FileExitClick);

    Edit1 = menu("Edit1", QStringLiteral("&Edit "));
    SetMenuItemEnabled(Edit1->menuAction(), false);
    EditCopyQ = item(Edit1, "EditCopyQ", QStringLiteral("Copy &Question to Clipboard"));
    EditCopyA = item(Edit1, "EditCopyA", QStringLiteral("Copy &Answer to Clipboard"));
    EditCopyBoth = item(Edit1, "EditCopyBoth", QStringLiteral("Copy &Both Question && Answer to Clipboard"));
    connect(EditCopyQ, &QAction::triggered, this, &TFMain::EditCopyQClick);
    connect(EditCopyA, &QAction::triggered, this, &TFMain::EditCopyAClick);
    connect(EditCopyBoth, &QAction::triggered, this, &TFMain::EditCopyBothClick);
    // The copy commands compose from the stored deck, which the pair editor may be changing.
    connect(Edit1, &QMenu::aboutToShow, this, [this] {
        for (QAction* copy : {EditCopyQ, EditCopyA, EditCopyBoth})
            copy->setEnabled(!EditorIsVisible());
    });
    // No menu entry, only its key; it pastes into the pair editor, a window of its own.
    PasteSpecial1 = new QAction(QStringLiteral("Paste Special"), this);
    PasteSpecial1->setObjectName(QStringLiteral("PasteSpecial1"));
    PasteSpecial1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    PasteSpecial1->setShortcutContext(Qt::ApplicationShortcut);
    addAction(PasteSpecial1);
    connect(PasteSpecial1, &QAction::triggered, this, &TFMain::PasteSpecial1Click);
    Search1 = menu("Search1", QStringLiteral("&Search"));
    SetMenuItemEnabled(Search1->menuAction(), false);
    SerOpenEditorSearch = item(Search1, "SerOpenEditorSearch", QStringLiteral("&Open to Editor Find/Replace..."));
    connect(SerOpenEditorSearch, &QAction::triggered, this, &TFMain::SerOpenEditorSearchClick);
    // One command, so no drop-down: a click on the menu bar (or Alt+O) opens the dialog.
    Options1 = menuBar()->addAction(QStringLiteral("&Options"));
    Options1->setObjectName(QStringLiteral("Options1"));
    SetMenuItemEnabled(Options1, false);
    Learner1 = menu("Learner1", QStringLiteral("&Learner"));
    Tutor1 = menu("Tutor1", QStringLiteral("&Tutor"));

    Demo1 = menu("Demo1", QStringLiteral("&Demos"));
    DemoMultiplicationTable = item(Demo1, "DemoMultiplicationTable", QStringLiteral("Multiplication Table Example..."));
    DemoStateCapitals = item(Demo1, "DemoStateCapitals", QStringLiteral("State Capitals Example..."));
    DemoSpanishVocabulary = item(Demo1, "DemoSpanishVocabulary", QStringLiteral("Spanish Vocabulary Example..."));
    DemoStateTest = item(Demo1, "DemoStateTest", QStringLiteral("Sample Test On State Capitals..."));
    DemoQuickTour = item(Demo1, "DemoQuickTour", QStringLiteral("Quick Tour..."));
    UnicodeDemo1 = item(Demo1, "UnicodeDemo1", QStringLiteral("Unicode Demo"));

    Help1 = menu("Help1", QStringLiteral("&Help  "));
    setupHelpMenu();
    setupDeckCommands();
    setupPairCommands();
    connect(FileTellAFriend, &QAction::triggered, this, &TFMain::FileTellAFriendClick);
    connect(FileStatistics, &QAction::triggered, this, &TFMain::FileStatisticsClick);
    connect(FileSubjectOutline, &QAction::triggered, this, &TFMain::FileSubjectOutlineClick);
    connect(PrinterSetup1, &QAction::triggered, this, &TFMain::PrinterSetup1Click);
    connect(PrintTables, &QAction::triggered, this, &TFMain::PrintTablesClick);
    connect(PrintCards, &QAction::triggered, this, &TFMain::PrintCardsClick);

    SaveTestExit1 = menuBar()->addAction(QStringLiteral("Save Results && E&xit Test"));
    SaveTestExit1->setObjectName(QStringLiteral("SaveTestExit1"));
    SaveTestExit1->setVisible(false);
    connect(SaveTestExit1, &QAction::triggered, this, &TFMain::SaveTestExit1Click);

    // The usual keys where the menus leave them free.
    FileOpen->setShortcut(QKeySequence::Open);
    FileExit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    HelpContents->setShortcut(QKeySequence::HelpContents);

    setupSpellCommands();
    // A menu with no command for the open file kind stays disabled.
    for (QMenu* menu : {Edit1, Search1, Learner1})
        SetMenuItemEnabled(menu->menuAction(), MenuItemEnabled(menu->menuAction()));
    DisableMenusWithoutCommands({Learner1});
}

void TFMain::setupPanel()
{
    // The toolbar across the top; its speed buttons are added by the menu and toolbar code.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35);
    Panel1->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addStretch();
    setCentralWidget(Panel1);
    setupToolbar();

}

void TFMain::setupImages()
{
    // Image sets 0..4: a right-answer and a wrong-answer image each.
    const QList<QPair<QColor, QColor>> colours = {
        {QColor(0x2E, 0x9E, 0x44), QColor(0xD0, 0x31, 0x2D)}, {QColor(0x1F, 0x6F, 0xC5), QColor(0xE0, 0x7A, 0x10)},
        {QColor(0x3A, 0xA6, 0x8E), QColor(0x9B, 0x2C, 0x8A)}, {QColor(0x4C, 0x8C, 0x2B), QColor(0x6B, 0x6B, 0x6B)},
        {QColor(0x12, 0x85, 0xA8), QColor(0xB8, 0x23, 0x45)}};
    for (int set = 0; set < colours.size(); ++set) {
        ImageList1.append(answerImage(true, colours[set].first, set % 3));
        ImageList1.append(answerImage(false, colours[set].second, set % 3));
    }
}

void TFMain::FormCreate()
{
    LoadingDeck = false;

    // The three program folders; a new user files folder gets the tutorial and the cheers.
    FixProgramFolders();
    // The scratch folders of result writes that a kill cut short.
    RemoveResultScratchLeftovers();
    InstallSharedFiles();
    // Every window's Help button and F1 key look here, not only the Help menu's items.
    SetHelpFolder();
    if (!MyFilesDir.isEmpty() && !QFileInfo(MyFilesDir).isDir()) {
        ForceFolder(MyFilesDir);
        for (const QString& sub : {QStringLiteral("Tutorial"), QStringLiteral("Cheers")}) {
            ForceFolder(MyFilesDir + QLatin1Char('/') + sub);
            ShellCopyFiles(SharedFilesDir + QLatin1Char('/') + sub + QStringLiteral("/*"),
                           MyFilesDir + QLatin1Char('/') + sub);
        }
    }

    // Image set 5: the user's own icons, when both exist.
    const QString rightIcon = AppDataDir + QStringLiteral("/correct.ico");
    const QString wrongIcon = AppDataDir + QStringLiteral("/incorrect.ico");
    if (QFileInfo::exists(rightIcon) && QFileInfo::exists(wrongIcon)) {
        const QPixmap right = QIcon(rightIcon).pixmap(32, 32);
        const QPixmap wrong = QIcon(wrongIcon).pixmap(32, 32);
        if (!right.isNull() && !wrong.isNull())
            ImageList1 << right << wrong;
    }

    HelpFile = SharedFilesDir + QStringLiteral("/Help Files/QUIZMK101.CHM");
    SettingsSection = QStringLiteral("QUIZMARK");
    HelpCtxOtherProducts = 24;
    HelpCtxTutorial = 6;
    Tutor1->menuAction()->setVisible(false);
    Tutor1->menuAction()->setEnabled(false);
    SetProductStrings();

    DeckOpen = false;
    QuietReopen = false;
    PrintResult.clear();
    OptionsPage = QStringLiteral("Q&&A Modes");
    QmApplication::setHintPause(1500);
    QmApplication::setExceptionHandler([this](const QString& message) { AppException(message); });

    Today = kit::Clock::today().toString(QStringLiteral("yyyyMMdd")).toInt();

    ReadIni();

    // With a settings file that could not be read, the built-in "tips on" is not the user's
    // choice: no tip shows as on a first start, and the start-up says why instead.
    if (!TerminateRequested() && EnableStartupTips == 1 && SettingsReadError().isEmpty() && !ShowStartupTips())
        TerminateApplication();
    if (DebugSwitch)
        kit::Dialogs::show(QStringLiteral("End Of TFMain.FormCreate"), this);
}

void TFMain::ReadIni()
{
    // There is no Windows folder to find on Linux; the root stands in for it and the step succeeds.
    WindowsDir = QDir::rootPath();

    for (int i = 0; i < m_arguments.size(); ++i) {
        const QString& argument = m_arguments[i];
        if (i < static_cast<int>(ParamArr.size()))
            ParamArr[static_cast<size_t>(i)] = argument;
        if (argument.compare(QLatin1String("/S"), Qt::CaseInsensitive) == 0)
            SSwitch = true;
        else if (argument.compare(QLatin1String("/D"), Qt::CaseInsensitive) == 0)
            DebugSwitch = true;
        else if (argument.compare(QLatin1String("/H"), Qt::CaseInsensitive) == 0)
            NoPromotionSwitch = true;
        else if (argument.compare(QLatin1String("/N"), Qt::CaseInsensitive) == 0)
            NoRetrySwitch = true;
        else if (argument.compare(QLatin1String("/P"), Qt::CaseInsensitive) == 0)
            AutoPairTypesSwitch = true;
    }

    if (!IsFolderWritable(AppDataDir)) {
        kit::Dialogs::show(QStringLiteral("The program cannot write to Quizmark's application data directory ") +
                               AppDataDir + QStringLiteral(". Because of this malfunction the program cannot proceed."),
                           this);
        // No setting is read or written in this run.
        ProgramSettingsPath.clear();
        ResetSettingsCache();
        TerminateApplication();
        kit::Ending::letEventsRun();
        return;
    }

    ProgramSettingsPath = AppDataDir + QLatin1Char('/') + SettingsSection + QStringLiteral(".INI");
    ResetSettingsCache();
    AppReadInfo();
}

void TFMain::AppReadInfo()
{
    // Every default goes back into the file, so one write at the end.
    SettingsWriteBatch batch;

    WarningDlgEnable = ReadSettingString(QStringLiteral("WarningDlgEnable"));
    if (WarningDlgEnable.isEmpty()) {
        WarningDlgEnable = QStringLiteral("1111111111");
        WriteSettingString(QStringLiteral("WarningDlgEnable"), WarningDlgEnable);
    }
    readIntWrittenBack(QStringLiteral("MainLeft"), MainLeft, 10);
    readIntWrittenBack(QStringLiteral("MainTop"), MainTop, 10);
    readIntWrittenBack(QStringLiteral("MainWidth"), MainWidth, 600);
    readIntWrittenBack(QStringLiteral("MainHeight"), MainHeight, 90);

    const kit::MainSkinChoice skin =
        kit::Skins::chooseMainSkin(ReadSettingString(QStringLiteral("MainSkin")), SharedFilesDir, QDir::currentPath());
    MainSkin = skin.name;
    if (skin.writeBack)
        WriteSettingString(QStringLiteral("MainSkin"), MainSkin);

    readIntWrittenBack(QStringLiteral("AllowColorCoding"), AllowColorCoding, 1);
    StartDIR = ReadSettingString(QStringLiteral("StartDIR"));
    if (StartDIR.isEmpty())
        WriteSettingString(QStringLiteral("StartDIR"), QString());
    readIntWrittenBack(QStringLiteral("UseLastOpenDIR"), UseLastOpenDIR, 1);
    readIntWrittenBack(QStringLiteral("AllowMulti"), AllowMulti, 0);
    readIntWrittenBack(QStringLiteral("IAmFirst"), IAmFirst, 1);
    if (AllowMulti == 1 && IAmFirst == 1) {
        // The first of several copies starts with an empty work folder.
        try {
            DeleteFolderTree(SharedFilesDir + QStringLiteral("/TEMP/QM"));
        } catch (const std::exception& error) {
            AppException(QString::fromLocal8Bit(error.what()));
        }
    }
    // An earlier run that ended (a logout) while removing an unpacked archive left the rest of
    // it aside: removed now, in the background, so the start does not wait for it.
    SweepRemovedArchives();
    readIntWrittenBack(QStringLiteral("UseStartDIR"), UseStartDIR, 0);
    readIntWrittenBack(QStringLiteral("AutoResetPage"), AutoResetPage, 0);
    readIntWrittenBack(QStringLiteral("OpenToRavevAdid"), OpenToRavevAdid, 1);
    readIntWrittenBack(QStringLiteral("UpdateGrid"), UpdateGrid, 0);
    readIntWrittenBack(QStringLiteral("OneLineTable"), OneLineTable, 1);
    readIntWrittenBack(QStringLiteral("FindUp"), FindUp, 0);
    readIntWrittenBack(QStringLiteral("IncludeRTF"), IncludeRTF, 0);
    readIntWrittenBack(QStringLiteral("IncludeCategories"), IncludeCategories, 0);
    readIntWrittenBack(QStringLiteral("WholeWords"), WholeWords, 0);
    readIntWrittenBack(QStringLiteral("MatchCase"), MatchCase, 0);

    EnableStartupTips = readIntWithDefault(QStringLiteral("EnableStartupTips"), 1);
    LastStartupTip = readIntWithDefault(QStringLiteral("LastStartupTip"), 0);
    ImageSet = readIntWithDefault(QStringLiteral("ImageSet"), 0);
    for (int i = 0; i < static_cast<int>(CustomColors.size()); ++i) {
        // "808022" is the reader's default: a stored "808022" is the same as none.
        const QString value = readStringWithDefault(QStringLiteral("Color") + QChar(u'A' + i), QStringLiteral("808022"));
        if (value != QLatin1String("808022"))
            CustomColors[static_cast<size_t>(i)] = value;
    }
    WFontName = readStringWithDefault(QStringLiteral("WFontName"), QStringLiteral("Arial")).left(31);
    WFontSize = readIntWithDefault(QStringLiteral("WFontSize"), 8);
    WFontStyle = FontStyleFromText(readStringWithDefault(QStringLiteral("WFontStyle"), QStringLiteral("1")).left(44));
    WFontColor = readStringWithDefault(QStringLiteral("WFontColor"), QStringLiteral("1")).left(9);

    readIntWrittenBack(QStringLiteral("MultiUser"), MultiUser, 0);
    readIntWrittenBack(QStringLiteral("StoreLocal"), StoreLocal, 0);
    if (MultiUser == 0)
        StoreLocal = 0;

    // The archive password is a setting (an administrator may change it) that starts with the
    // program's default; it is only ever handed to the archive layer, never shown.
    if (ReadSettingString(QStringLiteral("ArchivePassword")).isEmpty())
        WriteSettingString(QStringLiteral("ArchivePassword"), DefaultArchivePassword());
}

} // namespace qm
