/*
 * Shows a deck's introduction document with an optional sound and three player buttons. ShowModal
 * runs FormShow, which loads and trims the document, stops a sound already playing in the question
 * or answer window, then opens and plays the introduction's sound. Hiding the dialog runs
 * FormHide, which closes that sound and reopens the one that was stopped. The static helpers
 * choose the window's minimum size and find the sound file. enableButtons keeps the play, stop and
 * previous buttons in step with the player's state.
 */
#include "main/TFIntro.h"

#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "kit/base/LayoutBudget.h"
#include "kit/base/RtfReader.h"
#include "kit/base/Shell.h"
#include "kit/widgets/WindowPlace.h"
#include "main/FormSupport.h"
#include "main/TFZoomRTF.h"
#include "study/AnswerPanels.h"
#include "study/TFAnswer.h"
#include "study/TFQuestion.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

bool isPlaying(kit::MediaPlayer* player)
{
    // A null player counts as not playing.
    return player && player->state() == kit::MediaBackend::State::Playing;
}

QString joined(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

} // namespace

QSize TFIntro::MinimumIntroSize(qreal dotsPerInch, const QSize& available)
{
    // Example: at 120 dpi with 1280×700 available, the result is 750×563; with only 700×500
    // available, it is 700×500. With no screen the available size is invalid, and the wanted size
    // is returned unbounded.
    const QSize wanted = dotsPerInch > 107 ? QSize(750, 563) : QSize(600, 450);
    if (!available.isValid())
        return wanted;
    return wanted.boundedTo(available);
}

QString TFIntro::IntroSoundPath(const QString& introAudio, int fileKind, const QString& deckDir,
                                const QString& soundDir)
{
    if (introAudio.isEmpty())
        return {};
    const QString stored = kit::Paths::toNative(introAudio);
    const QString name = QFileInfo(stored).fileName();
    // An archive's sound was packed beside its source, which is unpacked into the work folder.
    if (fileKind == fkTest || fileKind == fkStudy)
        return kit::Paths::findExisting(joined(deckDir, name));
    const bool relative = QFileInfo(stored).isRelative();
    // Example: a stored "sounds/a.wav", with deck folder /d and sound folder /s, tries
    // sounds/a.wav, then /d/sounds/a.wav, then /s/sounds/a.wav. An absolute /x/a.wav tries
    // /x/a.wav, /d/a.wav and /s/a.wav. The first candidate found that is a file wins.
    const QStringList candidates{stored, joined(deckDir, relative ? stored : name),
                                 joined(soundDir, relative ? stored : name)};
    for (const QString& candidate : candidates) {
        const QString found = kit::Paths::findExisting(candidate);
        if (!found.isEmpty() && QFileInfo(found).isFile())
            return found;
    }
    return {};
}

TFIntro::TFIntro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFIntro"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    RichView1 = new QTextBrowser(this);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    // The browser does not follow links itself; each click goes to RichView1Jump, which decides
    // what to do.
    RichView1->setOpenLinks(false);
    connect(RichView1, &QTextBrowser::anchorClicked, this, &TFIntro::RichView1Jump);

    BitBtn2 = new QPushButton(QStringLiteral("Full Screen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Only Continue reacts to Enter.
    BitBtn2->setAutoDefault(false);
    BitBtn1 = new QPushButton(QStringLiteral("Continue..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn2, &QPushButton::clicked, this, &TFIntro::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    INMP1 = new QWidget(this);
    INMP1->setObjectName(QStringLiteral("INMP1"));
    auto* playerRow = new QHBoxLayout(INMP1);
    playerRow->setContentsMargins(0, 0, 0, 0);
    const std::array<QStyle::StandardPixmap, 3> icons{QStyle::SP_MediaPlay, QStyle::SP_MediaStop,
                                                      QStyle::SP_MediaSkipBackward};
    const std::array<const char*, 3> fallbacks{"media-playback-start", "media-playback-stop", "media-skip-backward"};
    const std::array<QString, 3> tips{QStringLiteral("Play"), QStringLiteral("Stop"), QStringLiteral("Prev")};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(INMP1);
        button->setObjectName(QStringLiteral("INMP1Button%1").arg(i));
        // Uses the desktop theme's icon when there is one, otherwise the style's standard icon.
        button->setIcon(QIcon::fromTheme(QLatin1String(fallbacks[static_cast<size_t>(i)]),
                                         style()->standardIcon(icons[static_cast<size_t>(i)])));
        button->setToolTip(tips[static_cast<size_t>(i)]);
        // The buttons stay disabled until FormShow knows whether a sound opened.
        button->setEnabled(false);
        // The index is captured, so all three buttons share INMP1Click.
        connect(button, &QToolButton::clicked, this, [this, i] { INMP1Click(i); });
        INMP1Buttons[static_cast<size_t>(i)] = button;
        playerRow->addWidget(button);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(INMP1);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RichView1, 1);
    layout->addLayout(bottom);

    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize minimum = MinimumIntroSize(screen ? screen->logicalDotsPerInch() : 96,
                                           screen ? screen->availableSize() : QSize());
    setMinimumSize(minimum);
    // The window starts at no less than 580×450, raised to the minimum; at 96 dpi that gives
    // 600×450.
    resize(QSize(580, 450).expandedTo(minimum));
}

TFIntro::~TFIntro() = default;

void TFIntro::enableButtons(bool play, bool stop, bool previous)
{
    INMP1Buttons[0]->setEnabled(play);
    INMP1Buttons[1]->setEnabled(stop);
    INMP1Buttons[2]->setEnabled(previous);
}

void TFIntro::FormShow()
{
    setFont(MainWindowFont());
    QPalette palette = RichView1->palette();
    palette.setColor(QPalette::Base, ColorOfNumber(IntCurBkGndColor));
    RichView1->setPalette(palette);
    // These flags are cleared on each showing, so a flag left from an earlier showing cannot
    // reopen a sound now.
    m_questionSoundStopped = false;
    m_answerSoundStopped = false;

    setWindowTitle(QStringLiteral("Introduction for ") + CaptionFileName());

    RichView1->clear();
    // An introduction written in a text editor is shown as its plain text.
    QString error;
    bool unreadable = false;
    // When reading fails without the unreadable flag set, the view stays empty and no message is
    // shown.
    if (std::optional<kit::RichDocument> doc = kit::ReadRtfOrTextFile(IntroFile, &error, &unreadable)) {
        kit::LayoutBudget::cut(doc->content, 0, kit::LayoutBudget::ShownUnits, &doc->styles);  // a long document would hold the window for minutes
        doc->toTextDocument(*RichView1->document());
    } else if (unreadable)
        ShowCannotShowFile(error);

    // With no sound, the buttons stay disabled and no player is created.
    if (IntroAudio.isEmpty()) {
        enableButtons(false, false, false);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The introduction's sound takes over from a sound a study window is playing; that one is
    // made ready again when the introduction closes.
    if (QuestionIsUp && FQuestion && isPlaying(FQuestion->player())) {
        FQuestion->player()->close();
        m_questionSoundStopped = true;
    } else if (FAnswer && FAnswer->isVisible() && isPlaying(FAnswer->player())) {
        FAnswer->player()->close();
        m_answerSoundStopped = true;
    }
    const QString path = IntroSoundPath(IntroAudio, FileKind, DeckDir, SoundDIR);
    // The player is created once and reused on later showings, so its two signals are connected
    // only once.
    if (!m_player) {
        m_player = new kit::MediaPlayer(this);
        // A sound that opened but does not play (no decoder for it) is told as one that did not
        // open; nothing is left to stop.
        connect(m_player, &kit::MediaPlayer::failed, this, [this](const QString& fileName) {
            enableButtons(false, false, false);
            ShowCannotOpenMedia(fileName, m_player->systemCannotPlay());
        });
        // Played to its end: Play starts it again, as after Stop.
        connect(m_player, &kit::MediaPlayer::ended, this, [this] { enableButtons(true, false, true); });
    }
    // The sound starts without a click; while it plays, only Stop is enabled.
    if (!path.isEmpty() && m_player->open(path)) {
        enableButtons(false, true, false);
        m_player->play();
    } else {
        enableButtons(false, false, false);
        // The cursor is restored before the message box, so the box does not appear under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        // When no file was found, the stored IntroAudio is named, since there is no path to show.
        ShowCannotOpenMedia(path.isEmpty() ? IntroAudio : path);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFIntro::FormHide()
{
    // FormHide can run twice for one showing, from hideEvent and from ShowModal; because the flags
    // are cleared at its end, the second run only closes the player again.
    if (m_player)
        m_player->close();
    if (m_questionSoundStopped && FQuestion && FQuestion->player())
        FQuestion->player()->open(FQuestion->player()->fileName());
    if (m_answerSoundStopped && FAnswer && FAnswer->player())
        FAnswer->player()->open(FAnswer->player()->fileName());
    m_questionSoundStopped = false;
    m_answerSoundStopped = false;
}

void TFIntro::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TFIntro::INMP1Click(int button)
{
    if (!m_player)
        return;
    // Button states after each action: Play enables only Stop; Stop enables Play and Previous;
    // Previous enables only Play.
    switch (button) {
    case 0:
        m_player->play();
        enableButtons(false, true, false);
        break;
    case 1:
        m_player->stop();
        enableButtons(true, false, true);
        break;
    case 2:
        // Back to the start: the next play begins at the beginning.
        m_player->stop();
        // The file is reopened so that the next play begins at the start.
        m_player->open(m_player->fileName());
        enableButtons(true, false, false);
        break;
    default:
        break;
    }
}

void TFIntro::BitBtn2Click()
{
    if (FZoomRTF)
        FZoomRTF->ShowFile(IntroFile, ColorOfNumber(IntCurBkGndColor), true);
}

void TFIntro::RichView1Jump(const QUrl& target)
{
    // Links open only as web or mail addresses, through the one URL opener.
    if (EnableRTFLinks == 1)
        kit::Shell::openUrl(target.toString());
}

int TFIntro::ShowModal()
{
    FormShow();
    // The dialog is centred after FormShow, once its title and contents are set.
    kit::CentreOnScreen(this);
    const int result = kit::Dialogs::execModal(this);
    // A scripted showing never really hid the window.
    if (!isVisible())
        FormHide();
    return result;
}

} // namespace qm
