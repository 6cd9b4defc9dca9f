#include "studio/model/StudioLogging.h"
#include "studio/shell/AppInfo.h"
#include "studio/shell/frmStart.h"

#include "platform/forms/BandedPainting.h"
#include "platform/gdi/Dib.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

int main(int argc, char** argv)
{
    gdi::returnLargeBlocksToTheSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(studio::kAppTitle);
    QApplication::setApplicationVersion(studio::versionText());
    // Tall fills painted on this thread; the style's pictures read as PNG, loading no image plugin.
    forms::useBandedPainting();

    // --screenshot FILE: start, show the window, save a picture of it to FILE and end.
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Save a picture of the started window and end."),
                                  QStringLiteral("file"));
    parser.addOption(screenshot);
    // --picture FILE: after the start, load FILE as the logo fill, as Get Logo does.
    QCommandLineOption picture(QStringLiteral("picture"), QStringLiteral("Load a picture as the logo fill at start."),
                               QStringLiteral("file"));
    parser.addOption(picture);
    parser.process(app);

    frmStart window;
    window.Form_Load();
    if (window.unloaded())
        return 0; // the platform was refused; the start-up has shut the program down
    window.show();
    if (parser.isSet(picture)) {
        // The picture goes into the started window.
        window.finishStart();
        try {
            window.OpenLogoFill(parser.value(picture));
        } catch (...) {
            qCDebug(lcStudioShell) << "main: OpenLogoFill failed";
        }
    }
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        QTimer::singleShot(1500, &window, [&window, file] {
            const bool saved = window.grab().save(file);
            window.close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
