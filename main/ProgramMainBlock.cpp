#include "main/ProgramMainBlock.h"

#include "core/Globals.h"

#include <QApplication>
#include <QWidget>

namespace qm {

int ProgramMainBlock(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(ProductTitle);
    QWidget mainWindow;
    mainWindow.setWindowTitle(ProductTitle + QLatin1Char(' ') + ProductVersion);
    mainWindow.show();
    return QApplication::exec();
}

} // namespace qm
