#include "main/ProgramMainBlock.h"

#include "core/AppHooks.h"
#include "core/Settings.h"
#include "editor/InsertSymbol.h"
#include "editor/TFFind.h"
#include "editor/TFGlossary.h"
#include "editor/TFMyAnswer.h"
#include "editor/TFNGChar.h"
#include "kit/base/Dialogs.h"
#include "kit/base/EndSignals.h"
#include "kit/base/Folders.h"
#include "kit/base/IniFile.h"
#include "kit/widgets/Instances.h"
#include "main/ProductTexts.h"
#include "main/QmApplication.h"
#include "main/RichActions.h"
#include "main/SessionEnd.h"
#include "main/StartupTrace.h"
#include "main/TFGetPass.h"
#include "main/TFMain.h"
#include "main/print/TFPrintPreview.h"
#include "main/TFStats.h"
#include "main/TFWarn2Min.h"
#include "main/TFWarningDlg.h"
#include "main/TFZoomRTF.h"
#include "study/TFActualAnswer.h"
#include "study/TFAnswer.h"
#include "study/TFBmpview.h"
#include "study/StudyHooks.h"
#include "study/TFQuestion.h"
#include "study/TFTimPromo.h"
#include "study/TFZoom.h"

#include <QApplication>
#include <QFileInfo>
#include <csignal>
#include <memory>

namespace qm {

namespace {

bool isHandOverSwitch(const QString& argument)
{
    // Compared exactly: a switch written in lower case is examined like any other argument.
    return argument == QLatin1String("/D") || argument == QLatin1String("/S") || argument == QLatin1String("/H") ||
           argument == QLatin1String("/N") || argument == QLatin1String("/P");
}

bool startsWithNoCase(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size() && text.startsWith(prefix, Qt::CaseInsensitive);
}

/// Creates a start-up window, hidden, and publishes it through its form variable.
template <typename Form> std::unique_ptr<Form> createForm(Form*& variable)
{
    auto form = std::make_unique<Form>();
    variable = form.get();
    return form;
}

} // namespace

bool AsksToRunAnotherCopy(bool copyFound, int allowMulti)
{
    return copyFound && allowMulti == 1;
}

StartupDecision DecideStartup(const StartupInputs& inputs)
{
    StartupDecision decision;
    if (!inputs.copyFound)
        return decision;
    if (AsksToRunAnotherCopy(inputs.copyFound, inputs.allowMulti)) {
        decision.message = StartMessage::RunAnotherCopy;
        decision.action = inputs.answerYes ? StartAction::Start : StartAction::RaiseAndEnd;
        return decision;
    }
    for (int i = 1; i <= inputs.arguments.size(); ++i) {
        const QString& argument = inputs.arguments[i - 1];
        if (i < static_cast<int>(decision.params.size()))
            decision.params[static_cast<size_t>(i)] = argument;
        if (argument.isEmpty() || isHandOverSwitch(argument))
            continue;
        // Only the first deck reaches the running copy: after it the copy is closed.
        if (decision.handOverArgument.isEmpty() && inputs.fileExists && inputs.fileExists(argument))
            decision.handOverArgument = argument;
    }
    // A copy that is studying, or has nothing open at all, can be closed for the new deck: its
    // close saves what it has. One that has its deck in the editor or a dialog up cannot.
    if (!decision.handOverArgument.isEmpty() && (inputs.copyStudying || inputs.copyIdle)) {
        decision.action = StartAction::HandOver;
        return decision;
    }
    if (!decision.handOverArgument.isEmpty())
        decision.message = StartMessage::RunningCopyBusy;
    decision.handOverArgument.clear();
    decision.action = StartAction::RaiseAndEnd;
    return decision;
}

bool IsRunningCopyTitle(const QString& title)
{
    return startsWithNoCase(title, ProductTitle);
}

bool IsStudyWindowTitle(const QString& title)
{
    return startsWithNoCase(title, QStringLiteral("Question -")) || startsWithNoCase(title, QStringLiteral("Answer -"));
}

QString EntrySettingsPath()
{
    return kit::Folders::applicationData() + QStringLiteral("/QUIZMARK.INI");
}

int ReadAllowMultiAndMarkFirst(const QString& settingsPath, bool copyFound)
{
    kit::IniFile settings(settingsPath);
    const int allowMulti = settings.readInt(QStringLiteral("Quizmark"), QStringLiteral("AllowMulti"), 0);
    settings.writeString(QStringLiteral("Quizmark"), QStringLiteral("IAmFirst"),
                         copyFound ? QStringLiteral("0") : QStringLiteral("1"));
    if (QFileInfo(QFileInfo(settingsPath).path()).isDir())
        settings.save();  // a failed write changes nothing for this start
    return allowMulti;
}

int ProgramMainBlock(int argc, char** argv)
{
    // Past a file-size limit (ulimit -f) the system would end the program in the middle of a save
    // without a word; ignored, the write fails instead, the old file is kept and the save says so.
    std::signal(SIGXFSZ, SIG_IGN);
    // A logout, a shutdown, a lost terminal or Ctrl+C ends the program the way a close does,
    // saving what it holds; caught from the very start, before any window exists.
    kit::EndSignals::install();
    QmApplication app(argc, argv);
    QCoreApplication::setApplicationName(ProductTitle);
    // Every window, the title bars and the window manager's task list show the program's own icon.
    QApplication::setWindowIcon(ApplicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("quizmark-learner"));
    // The program ends when the main window closes, whatever other window is still up.
    app.setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();

    // ---- a running copy, and whether any copy is studying
    const QList<kit::InstancePeer> peers = kit::Instances::findPeers();
    QString runningCopy;
    for (const kit::InstancePeer& peer : peers)
        if (IsRunningCopyTitle(peer.mainTitle))
            runningCopy = peer.serverName;  // the last one found wins
    bool studying = false;
    if (!runningCopy.isEmpty())
        for (const kit::InstancePeer& peer : peers)
            for (const QString& title : peer.visibleWindows)
                studying = studying || IsStudyWindowTitle(title);

    StartupInputs inputs;
    inputs.copyFound = !runningCopy.isEmpty();
    inputs.copyStudying = studying;
    for (const kit::InstancePeer& peer : peers)
        if (peer.serverName == runningCopy)
            inputs.copyIdle = peer.idle;
    inputs.allowMulti = ReadAllowMultiAndMarkFirst(EntrySettingsPath(), inputs.copyFound);
    inputs.arguments = arguments.mid(1);
    inputs.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
    if (AsksToRunAnotherCopy(inputs.copyFound, inputs.allowMulti))
        inputs.answerYes = kit::Dialogs::message(RunAnotherCopyCaption, RunAnotherCopyText, kit::MsgIcon::Information,
                                                 kit::MsgButtons::YesNo) == kit::MsgResult::Yes;
    const StartupDecision decision = DecideStartup(inputs);
    if (decision.message == StartMessage::RunningCopyBusy)
        kit::Dialogs::show(RunningCopyBusyText);

    switch (decision.action) {
    case StartAction::RaiseAndEnd:
        kit::Instances::sendRaise(runningCopy);
        return 0;
    case StartAction::HandOver:
        for (size_t i = 1; i < ParamArr.size(); ++i)
            ParamArr[i] = decision.params[i];
        // Returns once the copy has handled the close, so its deck and settings are written
        // before this copy opens the deck.
        kit::Instances::sendClose(runningCopy);
        break;
    case StartAction::Start:
        break;
    }

    // ---- start: the windows in their fixed order; the main window first, shown at once
    // Watching before the first window: a signal during a start-up dialog ends that dialog too.
    SessionEnd sessionEnd;
    StartupTrace trace;
    auto main = std::make_unique<TFMain>(arguments);
    FMain = main.get();
    trace.watch(FMain, QStringLiteral("main-window"));
    QObject::connect(FMain, &TFMain::closed, &app, &QCoreApplication::quit);
    FMain->show();
    // Before any other start-up window: the user learns at once why the values are not theirs.
    ReportUnreadableSettings();
    auto question = createForm(FQuestion);
    trace.watch(FQuestion, QStringLiteral("first-question"));
    auto answer = createForm(FAnswer);
    auto glossary = createForm(FGlossary);
    auto zoom = createForm(FZoom);
    auto timPromo = createForm(FTimPromo);
    auto bmpView = createForm(FBmpview);
    auto stats = createForm(FStats);
    auto find = createForm(FFind);
    auto warn2Min = createForm(FWarn2Min);
    auto actualAnswer = createForm(FActualAnswer);
    auto zoomRtf = createForm(FZoomRTF);
    auto printPreview = createForm(FPrintPreview);
    auto ngChar = createForm(FNGChar);
    // The question window's insert-symbol buttons run the editor's command.
    StudyHooks.InsertSymbol = &runInsertSymbol;
    auto richActions = std::make_unique<RichActions>();
    RichActionsModule = richActions.get();
    auto warningDlg = createForm(FWarningDlg);
    // Compiled study and test archives ask for their password through the prompt window.
    AppHooks.askPassword = &TFGetPass::AskPassword;
    auto myAnswer = createForm(FMyAnswer);

    kit::Instances instances;
    int result = 0;
    if (!TerminateRequested()) {
        // Closing a copy with no deck and no dialog loses nothing: a later copy may take its place.
        instances.listen(FMain, {}, [] { return !DeckOpen && !QApplication::activeModalWidget(); });
        if (!sessionEnd.requested())
            OpenCommandLineDecks();
    }
    // A start-up step may have ended the program (settings folder not writable, tips cancelled):
    // then the loop does not run and nothing more is written.
    if (!TerminateRequested() && !sessionEnd.requested() && kit::EndSignals::received() == 0)
        result = QCoreApplication::exec();
    // Told to end (a signal, the session): the close runs here, below everything that was
    // interrupted, and asks nothing. A signal that came before the loop ran is pending still.
    if (!TerminateRequested() && (sessionEnd.requested() || kit::EndSignals::received() != 0))
        result = sessionEnd.finish();

    FQuestion = nullptr;
    FAnswer = nullptr;
    FGlossary = nullptr;
    FZoom = nullptr;
    FTimPromo = nullptr;
    FBmpview = nullptr;
    FStats = nullptr;
    FFind = nullptr;
    FWarn2Min = nullptr;
    FActualAnswer = nullptr;
    FZoomRTF = nullptr;
    FPrintPreview = nullptr;
    FNGChar = nullptr;
    RichActionsModule = nullptr;
    FWarningDlg = nullptr;
    FMyAnswer = nullptr;
    FMain = nullptr;
    return result;
}

} // namespace qm
