// The peer of the programs' start-up: a bare Qt 6 main window of the given
// size, with a menu bar of four menus and a status bar, shown at once. It ends
// by itself after 60 s if nobody ends it first.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int width = args.size() > 1 ? args.at(1).toInt() : 800;
    const int height = args.size() > 2 ? args.at(2).toInt() : 600;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    for (const char* menu : {"&File", "&Edit", "&View", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Item"));
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    window.resize(width, height);
    window.show();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
