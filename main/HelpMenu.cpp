/*
 * Carries out the Help menu's commands by item name: help topics, the about box, pages under
 * MakerWebAddress and prefilled mail messages. Every outside request goes through ShellOpenUrl,
 * and when the shell cannot open the URL the user is shown the address to use by hand. Help topics
 * first make AppDataDir the current folder, and it stays so afterwards.
 */
#include "main/HelpMenu.h"

#include "core/Globals.h"
#include "main/HelpTopics.h"
#include "kit/base/Dialogs.h"
#include "kit/base/Shell.h"
#include "main/ProductTexts.h"
#include "main/TFAbout.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace qm {

namespace {

const QString NoBrowser =
    QStringLiteral("Quizmark cannot automatically access your web browser.  Please visit us on the web at ");

// Builds mailto:to?subject=..., leaving the body item out when it is empty; an empty to gives a
// message with no recipient.
QUrl mailUrl(const QString& to, const QString& subject, const QString& body = QString())
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(to);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    if (!body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), body);
    url.setQuery(query);
    return url;
}

void openPage(const QString& page)
{
    // The page is appended to MakerWebAddress as it stands, so an empty page opens MakerWebAddress
    // itself.
    if (!ShellOpenUrl(QUrl(MakerWebAddress + page)))
        kit::Dialogs::show(NoBrowser + MakerWebAddress);
}

// Help goes through the application data folder as the current folder; a missing folder is an
// input-output error that the application's error box reports, and no help is shown.
bool enterAppDataDir()
{
    // QDir::setCurrent changes the folder for the whole process and nothing restores it, so later
    // relative paths resolve against AppDataDir.
    if (QDir::setCurrent(AppDataDir))
        return true;
    kit::Dialogs::message(QStringLiteral("Error"), QStringLiteral("I/O error 3: cannot change to ") + AppDataDir,
                          kit::MsgIcon::Error);
    return false;
}

void showHelp(int context)
{
    if (enterAppDataDir())
        ShowHelpTopic(context);
}

} // namespace

bool ShellOpenUrl(const QUrl& url)
{
    // FullyEncoded percent-encodes the spaces and other characters of subject and body before the
    // string goes to the shell.
    return kit::Shell::openUrl(url.toString(QUrl::FullyEncoded));
}

void VisitWebSite()
{
    openPage(QString());
}

void FileTellAFriend()
{
    const QString body = QStringLiteral("Example - Thought you'd be interested in this great program I've been using "
                                        "to help with my studies. It really speeds up memory-intensive learning! "
                                        "Check it out at ") +
                         MakerWebAddress;
    // The empty recipient leaves the address for the user to fill in.
    if (!ShellOpenUrl(mailUrl(QString(), QStringLiteral("Quizmark Study Aid"), body)))
        kit::Dialogs::show(QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please e-mail "
                                          "your friend about Quizmark using your regular e-mail procedure."));
}

// Returns false only for an item name it does not know, leaving that to the caller; a known
// command returns true even when its browser or mail request failed.
bool HelpMenuCommand(const QString& itemName, QWidget* parent)
{
    if (itemName == QLatin1String("HelpContents")) {
        showHelp(hcContents);
    } else if (itemName == QLatin1String("HelpTutorial")) {
        showHelp(HelpCtxTutorial);
    } else if (itemName == QLatin1String("HelpImproveEffectiveness")) {
        showHelp(hcImproveEffectiveness);
    } else if (itemName == QLatin1String("HelpOtherProducts")) {
        showHelp(HelpCtxOtherProducts);
    } else if (itemName == QLatin1String("HelpAbout")) {
        // The about box lives on the stack for the length of its modal loop.
        TFAbout about(parent);
        about.ShowModal();
    } else if (itemName == QLatin1String("HelpVisitWebSite")) {
        VisitWebSite();
    } else if (itemName == QLatin1String("HelpTechSupport")) {
        if (!ShellOpenUrl(mailUrl(MakerSupportAddress, QStringLiteral("Support Request"))))
            kit::Dialogs::show(QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please "
                                              "e-mail your support request to ") +
                               MakerSupportAddress);
    } else if (itemName == QLatin1String("HelpCheckVersion")) {
        openPage(QStringLiteral("pages/qmprobs.htm"));
    } else if (itemName == QLatin1String("HelpUpdateEmail")) {
        if (!ShellOpenUrl(mailUrl(MakerSalesAddress, QStringLiteral("E-mail Update Request"))))
            kit::Dialogs::show(QStringLiteral("Quizmark cannot automatically access your e-mail client.  Please "
                                              "e-mail your e-mail update request to ") +
                               MakerSalesAddress);
    } else if (itemName == QLatin1String("HelpDownloadStudyDecks")) {
        openPage(QStringLiteral("pages/qmusers.htm"));
    } else if (itemName == QLatin1String("HelpDownloadAdditionalSkins")) {
        openPage(QStringLiteral("pages/skins.htm"));
    } else {
        return false;
    }
    return true;
}

} // namespace qm
