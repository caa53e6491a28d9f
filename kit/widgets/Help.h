#pragma once

#include <QList>
#include <QString>

class QTextBrowser;
class QWidget;

namespace qm::kit {

/// The program's help in place of the HTML Help file and its router: a context number names a
/// page of the "Help Files" folder, shown in one help window (a QTextBrowser) that is reused.
/// The program sets the folder at start-up (SharedFilesDir + "/Help Files").
class Help {
public:
    static void setFolder(const QString& folder);
    static QString folder();

    /// The page of a context ("index.html" for 0, the contents). Empty for an unknown context.
    static QString pageFor(int context);
    /// The full path of the page of a context; unknown contexts give the contents page.
    static QString pagePath(int context);
    /// Every context number that has a page of its own.
    static QList<int> contexts();

    /// Shows the page of a context in the help window; false when the page does not exist. The
    /// window opens on top of asker's window and stays usable while a modal dialog asked (it
    /// becomes that dialog's own window until the dialog goes), and it is put back on the screen
    /// whole, wherever it was left.
    static bool show(int context, QWidget* asker = nullptr);
    /// Shows the contents page.
    static bool showContents(QWidget* asker = nullptr) { return show(0, asker); }
    /// The help window (created on first use, kept for the run); null before.
    static QTextBrowser* window();
};

} // namespace qm::kit
