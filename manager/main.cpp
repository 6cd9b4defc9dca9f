#include "manager/model/ManagerState.h"
#include "manager/shell/AppInfo.h"
#include "manager/shell/modMain.h"

#include "platform/forms/StandardIcons.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(manager::kAppTitle);
    QApplication::setApplicationVersion(manager::versionText());
    // The menu bar's extension button reads its picture as PNG, loading no image plugin.
    forms::readStylePicturesAsPng();

    // The program's variables live as long as the program.
    static manager::ManagerState state;
    // QApplication has taken its own options out of argv.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    manager::Startup startup(state, manager::programLinks());
    startup.onEnded = [] { QCoreApplication::exit(0); };
    if (!startup.Main(manager::commandLineOf(arguments)))
        return 0;
    return app.exec();
}
