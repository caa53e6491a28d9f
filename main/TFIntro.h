#pragma once

// A deck's introduction: its RTF text with an optional sound, shown when the deck opens.

#include <QDialog>

#include <array>

class QTextBrowser;
class QToolButton;
class QPushButton;

namespace qm {

namespace kit {
class MediaPlayer;
}

class TFIntro : public QDialog {
    Q_OBJECT
public:
    explicit TFIntro(QWidget* parent = nullptr);
    ~TFIntro() override;

    void FormShow();
    void FormHide();
    /// The player's buttons: 0 play, 1 stop, 2 previous.
    void INMP1Click(int button);
    void BitBtn2Click();
    void RichView1Jump(const QUrl& target);
    int ShowModal();

    QTextBrowser* RichView1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QWidget* INMP1 = nullptr;
    std::array<QToolButton*, 3> INMP1Buttons{};
    kit::MediaPlayer* player() const { return m_player; }

    /// The window's smallest size: 600 x 450, or 750 x 563 on a screen of more than 107 dots per
    /// inch, but never more than the screen's available area.
    static QSize MinimumIntroSize(qreal dotsPerInch, const QSize& available);
    /// The introduction sound's file: path as stored, else in the deck's folder, else in the sound
    /// folder; for an archive the file name in the unpacked deck's folder. Empty when none exists.
    static QString IntroSoundPath(const QString& introAudio, int fileKind, const QString& deckDir,
                                  const QString& soundDir);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void enableButtons(bool play, bool stop, bool previous);

    kit::MediaPlayer* m_player = nullptr;
    bool m_questionSoundStopped = false;
    bool m_answerSoundStopped = false;
};

} // namespace qm
