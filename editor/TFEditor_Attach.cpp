// TFEditor: the "Associated Files" and "Hints/Comments" pages. Choosing, playing and showing a
// side's sound, video and picture files, saving a clipboard picture as the pair's JPEG side file
// and deleting it again, and choosing and opening the hints and comments.

#include "editor/TFEditor.h"

#include "core/DeckDocument.h"
#include "core/DeckTable.h"
#include "core/DeckWriteGate.h"
#include "core/Globals.h"
#include "core/MediaFiles.h"
#include "editor/EditorPages.h"
#include "editor/TFMyAnswer.h"
#include "kit/base/Dialogs.h"
#include "kit/media/MediaPlayer.h"
#include "kit/base/Paths.h"
#include "kit/base/Picture.h"
#include "kit/widgets/RichEdit.h"
#include "study/HintLinks.h"
#include "study/TFAnswer.h"
#include "study/TFBmpview.h"
#include "study/TFQuestion.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

/// The quality pasted pictures are saved at: small side files that still show well on screen.
constexpr int PastedPictureQuality = 25;

const QStringList MediaPatterns{
    QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("asf"), QStringLiteral("au"),  QStringLiteral("avi"),
    QStringLiteral("mid"), QStringLiteral("mov"),  QStringLiteral("mp2"), QStringLiteral("mp3"), QStringLiteral("mpa"),
    QStringLiteral("mpe"), QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("qt"),  QStringLiteral("rmi"),
    QStringLiteral("snd"), QStringLiteral("wav")};

enum class FilterEntry { Media, Pictures, All };

QString filterOf(const QString& title, const QStringList& extensions)
{
    // Decks made on Windows name their files in either case; the file dialog matches with case.
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    return title + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

/// The three filters of the browse dialog, the preselected one first (the dialog starts on it).
QString browseFilter(FilterEntry first)
{
    const QString media = filterOf(QStringLiteral("Audio/Video files"), MediaPatterns);
    // Only the kinds a pair can show: a WMF, SCM or CMS file chosen here would give "Can't Open File".
    const QString pictures = kit::Picture::fileFilter(QStringLiteral("Image files"));
    const QString all = QStringLiteral("All Files (*)");
    QStringList entries{media, pictures, all};
    entries.move(static_cast<int>(first), 0);
    return entries.join(QStringLiteral(";;"));
}

QString cleanFolder(const QString& folder)
{
    return QDir::cleanPath(kit::Paths::fromWindows(folder));
}

/// The name a box keeps for a chosen file: its bare name when it lies in one of folders (compared
/// without regard to case, as decks made on Windows spell their folders) and the bare name found
/// there again is this very file; otherwise the full path. The second check keeps a bare name from
/// pointing at another file on a system where two folders may differ in case alone.
QString storedNameFor(const QString& chosen, const QStringList& folders)
{
    const QFileInfo info(chosen);
    const QString name = info.fileName();
    const QString folder = cleanFolder(info.absolutePath());
    const QString self = info.canonicalFilePath();
    for (const QString& candidate : folders) {
        if (candidate.isEmpty() || QFileInfo(cleanFolder(candidate)).isRelative())
            continue;
        const QString other = cleanFolder(candidate);
        const bool sameFolder = other.compare(folder, Qt::CaseInsensitive) == 0 ||
                                QFileInfo(other).canonicalFilePath() == QFileInfo(folder).canonicalFilePath();
        if (!sameFolder)
            continue;
        const QString found = kit::Paths::findExisting(other + QLatin1Char('/') + name);
        if (!found.isEmpty() && QFileInfo(found).canonicalFilePath() == self)
            return name;
    }
    return chosen;
}

/// A window for the video the editor's player shows; closing it stops the video.
class EditorVideoWindow : public QWidget {
public:
    explicit EditorVideoWindow(TFEditor* editor)
        : QWidget(editor, Qt::Window)
        , m_editor(editor)
    {
        setObjectName(QStringLiteral("EDMP1Display"));
        resize(480, 360);
        new QVBoxLayout(this);
        layout()->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        m_editor->CloseEditorPlayer();
        QWidget::closeEvent(event);
    }

private:
    TFEditor* m_editor;
};

/// Closes the player of the study window that was up last: the editor's sound must not play over it.
void closeStudyPlayers()
{
    kit::MediaPlayer* player = nullptr;
    if (QuestionIsUp)
        player = FQuestion ? FQuestion->player() : nullptr;
    else
        player = FAnswer ? FAnswer->player() : nullptr;
    if (player)
        player->close();
}

} // namespace

void TFEditor::setupAttachments()
{
    EDMP1 = new kit::MediaPlayer(this);
    EDMP1->setObjectName(QStringLiteral("EDMP1"));
    // Qt's player reports a file it cannot play after it started: the message comes then.
    connect(EDMP1, &kit::MediaPlayer::failed, this, [this](const QString& fileName) {
        const QString cause = EDMP1->systemCannotPlay();
        CloseEditorPlayer();
        ShowCannotOpenMedia(fileName, cause);
    });

    const EditorSideFiles& q = FilesPage->Q;
    const EditorSideFiles& a = FilesPage->A;
    connect(q.BAVI, &QPushButton::clicked, this, &TFEditor::BQAVIClick);
    connect(a.BAVI, &QPushButton::clicked, this, &TFEditor::BAAVIClick);
    connect(q.BBMP, &QPushButton::clicked, this, &TFEditor::BQBMPClick);
    connect(a.BBMP, &QPushButton::clicked, this, &TFEditor::BABMPClick);
    connect(q.BPAVI, &QPushButton::clicked, this, &TFEditor::BQPAVIClick);
    connect(a.BPAVI, &QPushButton::clicked, this, &TFEditor::BAPAVIClick);
    connect(q.BPBMP, &QPushButton::clicked, this, &TFEditor::BQPBMPClick);
    connect(a.BPBMP, &QPushButton::clicked, this, &TFEditor::BAPBMPClick);
    for (QPushButton* b : {q.BPasteGraphic, a.BPasteGraphic})
        connect(b, &QPushButton::clicked, this, [this, b] { BQPasteGraphicClick(b); });
    for (QPushButton* b : {q.BDeletePasted, a.BDeletePasted})
        connect(b, &QPushButton::clicked, this, [this, b] { BQDeletePastedClick(b); });
    for (int k = 0; k < 3; ++k) {
        for (QPushButton* b : {HintsPage->BBrowseH[k], HintsPage->BBrowseC[k]})
            connect(b, &QPushButton::clicked, this, [this, b] { BBrowseH1Click(b); });
        for (QPushButton* b : {HintsPage->BPlayH[k], HintsPage->BPlayC[k]})
            connect(b, &QPushButton::clicked, this, [this, b] { BPlayH1Click(b); });
    }
}

// ---------------------------------------------------------------- choosing files

void TFEditor::BQAVIClick()
{
    browseSideFile(true, false);
}

void TFEditor::BAAVIClick()
{
    browseSideFile(false, false);
}

void TFEditor::BQBMPClick()
{
    browseSideFile(true, true);
}

void TFEditor::BABMPClick()
{
    browseSideFile(false, true);
}

void TFEditor::browseSideFile(bool question, bool picture)
{
    const QString kindFolder = picture ? GraphicsDIR : SoundDIR;
    const bool useKindFolder = (picture ? UseGraphicsDIR : UseSoundDIR) == 1;
    const QString file =
        kit::Dialogs::openFileName(QStringLiteral("Open"), useKindFolder ? kindFolder : DeckDir,
                                   browseFilter(picture ? FilterEntry::Pictures : FilterEntry::Media), this);
    if (file.isEmpty())
        return;
    QLineEdit* box = picture ? (question ? EQBMP : EABMP) : (question ? EQAVI : EAAVI);
    // The box's change marks the pair edited, so that the name is saved with it.
    box->setText(storedNameFor(file, {DeckDir, kindFolder}));
    if (picture)
        setPictureState(question, PictureState::File);
}

void TFEditor::BBrowseH1Click(QObject* sender)
{
    kit::RichEdit* box = nullptr;
    for (int k = 0; k < 3; ++k) {
        if (sender == HintsPage->BBrowseH[k])
            box = EH[k];
        else if (sender == HintsPage->BBrowseC[k])
            box = ECMT[k];
    }
    if (!box)
        return;
    const QString file = kit::Dialogs::openFileName(QStringLiteral("Open"), UseSoundDIR == 1 ? SoundDIR : DeckDir,
                                                    browseFilter(FilterEntry::All), this);
    if (file.isEmpty())
        return;
    const kit::RichStyleSheet& sheet = DeckDocument.styles;
    const kit::RichTextStyle normal = sheet.textStyles.isEmpty() ? kit::RichTextStyle{} : sheet.textStyles[0];
    box->clearRich();
    box->appendRichParagraph(storedNameFor(file, {DeckDir, SoundDIR}), normal);
    // Put in from code, which is no edit of the box's own: the pair is marked edited here, or
    // closing the editor would drop the chosen name.
    IsDirtyClick(box);
}

// ---------------------------------------------------------------- playing and showing

void TFEditor::BQPAVIClick()
{
    playSideMedia(true);
}

void TFEditor::BAPAVIClick()
{
    playSideMedia(false);
}

void TFEditor::playSideMedia(bool question)
{
    const QString name = (question ? EQAVI : EAAVI)->text().trimmed();
    if (name.isEmpty())
        return;
    const QString path = ValidateMediaFileNamed(question ? QStringLiteral("MMEQ") : QStringLiteral("MMEA"), name);
    if (path.isEmpty())
        return;
    // A file the player cannot play is reported, never handed to the desktop's default opener
    // (which could run a script named like a sound).
    if (!playInEditor(path))
        ShowCannotOpenMedia(path);
}

void TFEditor::enablePlayButtons()
{
    // Play has something to play only while its box names a file; a recorded sound of the pair
    // disables the box and its buttons.
    FilesPage->Q.BPAVI->setEnabled(EQAVI->isEnabled() && !EQAVI->text().trimmed().isEmpty());
    FilesPage->A.BPAVI->setEnabled(EAAVI->isEnabled() && !EAAVI->text().trimmed().isEmpty());
}

bool TFEditor::playInEditor(const QString& path)
{
    closeStudyPlayers();
    if (PlayerBusy)
        CloseEditorPlayer();
    const QString ext = QFileInfo(path).suffix().toUpper();
    const bool video = VideoExtensions().contains(QLatin1Char('.') + ext);
    if (video && !m_videoWindow)
        m_videoWindow = new EditorVideoWindow(this);
    if (!EDMP1->open(path, video ? m_videoWindow : nullptr))
        return false;
    if (video) {
        m_videoWindow->setWindowTitle(QFileInfo(path).fileName());
        m_videoWindow->show();
    }
    EDMP1->play();
    if (EDMP1->state() == kit::MediaBackend::State::Failed) {
        CloseEditorPlayer();
        return false;
    }
    PlayerBusy = true;
    return true;
}

void TFEditor::CloseEditorPlayer()
{
    PlayerBusy = false;
    if (EDMP1)
        EDMP1->close();
    if (m_videoWindow && m_videoWindow->isVisible())
        m_videoWindow->hide();
}

void TFEditor::BQPBMPClick()
{
    displaySidePicture(true);
}

void TFEditor::BAPBMPClick()
{
    displaySidePicture(false);
}

void TFEditor::displaySidePicture(bool question)
{
    QLineEdit* box = question ? EQBMP : EABMP;
    QString path;
    // A pasted picture comes first, as in the study windows; the box then is disabled.
    if (box->isEnabled() && !box->text().trimmed().isEmpty()) {
        path =
            ValidateMediaFileNamed(question ? QStringLiteral("BMPEQ") : QStringLiteral("BMPEA"), box->text().trimmed());
    } else {
        path = FindSideFile(pastedPictureFile(question));
    }
    if (path.isEmpty())
        return;
    if (!FBmpview) {
        // The program makes the viewer at start; an editor on its own (a test) makes its own.
        auto* viewer = new TFBmpview(this);
        connect(viewer, &QObject::destroyed, this, [viewer] {
            if (FBmpview == viewer)
                FBmpview = nullptr;
        });
        FBmpview = viewer;
    }
    FBmpview->hide();
    if (!FBmpview->SetImageName(path)) {
        ShowCannotOpenMedia(path);
        return;
    }
    FBmpview->show();
    FBmpview->raise();
}

void TFEditor::BPlayH1Click(QObject* sender)
{
    kit::RichEdit* box = nullptr;
    for (int k = 0; k < 3; ++k) {
        if (sender == HintsPage->BPlayH[k])
            box = EH[k];
        else if (sender == HintsPage->BPlayC[k])
            box = ECMT[k];
    }
    if (!box)
        return;
    // The one routing of note texts the study windows use: a web address, a sound or video, a
    // program (asked first), or text to show. The editor plays in its own player and goes on.
    if (!OpenHintLink(box->plainTextCRLF(), [this](const QString& path, QString*) { return playInEditor(path); }))
        return;
    if (FMyAnswer) {
        FMyAnswer->ShowDocument(QStringLiteral("The Hint/Comment Is..."), box->richDocument());
    } else {
        TFMyAnswer viewer(this);
        viewer.ShowDocument(QStringLiteral("The Hint/Comment Is..."), box->richDocument());
    }
}

// ---------------------------------------------------------------- pasted pictures

QString TFEditor::pastedPictureFile(bool question) const
{
    const QString path = SideFilePath(DeckPath, question ? QStringLiteral("Q") : QStringLiteral("A"), CurrentPairNo,
                                      QStringLiteral(".JPG"));
    // A deck copied from Windows may carry the file in another case: that file is the pair's.
    const QString existing = FindSideFile(path);
    return existing.isEmpty() ? path : existing;
}

void TFEditor::BQPasteGraphicClick(QObject* sender)
{
    const bool question = sender == FilesPage->Q.BPasteGraphic;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QImage picture;
    if (data && data->hasImage())
        picture = qvariant_cast<QImage>(data->imageData());
    if (picture.isNull()) {
        kit::Dialogs::show(QStringLiteral("The Clipboard does not contain a graphic image"), this);
        return;
    }
    if (!writePendingPair())
        return;
    const QString path = pastedPictureFile(question);
    // The picture file is the deck's: written through its gate, so that a copy whose deck another
    // copy changed never writes over that copy's pictures.
    const DeckWriteResult written = WriteThroughGate(DeckWriteKind::SideFile, [&](QString* error) {
        return kit::Picture::writeJpeg(picture, path, PastedPictureQuality, error);
    });
    if (written.refusal == DeckWriteRefusal::WriteFailed) {
        // The pair keeps the controls it had: nothing was saved that they could point at.
        kit::Dialogs::message(QStringLiteral("Picture Not Saved"),
                              QStringLiteral("The picture from the Clipboard could not be saved as ") + path +
                                  QStringLiteral(".\n\n") + written.text,
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return;
    }
    if (!written.allowed()) {
        ShowDeckWriteRefusal(written, this);
        return;
    }
    NoteSideFileChanged(path);
    (question ? QJPGFile : AJPGFile) = path;
    setPictureState(question, PictureState::Pasted);
}

void TFEditor::BQDeletePastedClick(QObject* sender)
{
    const bool question = sender == FilesPage->Q.BDeletePasted;
    const QString path = FindSideFile(pastedPictureFile(question));
    if (path.isEmpty())
        return;
    const DeckWriteResult deleted = WriteThroughGate(DeckWriteKind::SideFile, [&path](QString* error) {
        QFile file(path);
        if (file.remove())
            return true;
        *error = file.errorString();
        return false;
    });
    if (deleted.refusal == DeckWriteRefusal::WriteFailed) {
        kit::Dialogs::message(QStringLiteral("Picture Not Deleted"),
                              QStringLiteral("The pasted picture ") + path +
                                  QStringLiteral(" could not be deleted.\n\n") + deleted.text,
                              kit::MsgIcon::Error, kit::MsgButtons::Ok, this);
        return;
    }
    if (!deleted.allowed()) {
        ShowDeckWriteRefusal(deleted, this);
        return;
    }
    NoteSideFileChanged(path);
    // While the pasted picture was there, the box hid the picture file stored with the pair; that
    // name is what the study windows show now, so the box shows it again and a save keeps it.
    QLineEdit* box = question ? EQBMP : EABMP;
    const QString stored = question ? m_storedQPicture : m_storedAPicture;
    if (box->text().isEmpty() && !stored.isEmpty()) {
        const QSignalBlocker block(box);
        box->setText(stored);
        setPictureState(question, PictureState::File);
        return;
    }
    setPictureState(question, PictureState::None);
}

void TFEditor::setPictureState(bool question, PictureState state)
{
    const EditorSideFiles& side = question ? FilesPage->Q : FilesPage->A;
    const bool pasted = state == PictureState::Pasted;
    side.BMP->setEnabled(!pasted);
    side.BBMP->setEnabled(!pasted);
    side.BPBMP->setEnabled(state != PictureState::None);
    if (!pasted)
        side.BPasteGraphic->setEnabled(state == PictureState::None);
    side.BDeletePasted->setEnabled(pasted);
}

} // namespace qm
