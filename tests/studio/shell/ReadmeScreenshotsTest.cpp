// The pictures tools/screenshots.sh takes: the main window after Get Logo and
// Format, and the File Utilities page. Skipped unless ORVANE_SCREENSHOT_DIR
// names the folder to write them to.
#include "tests/studio/shell/PictureShellFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include <iostream>

// One window serves every shot: the picture is loaded and formatted first, then each page is
// selected and grabbed in turn, so state set on one page carries into the next.
TEST_F(PictureShellTest, ScreensForTheReadme)
{
    const QString out = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ORVANE_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(out));
    // Stored before start() so that the window comes up in the 525 standard.
    put("File", "Standard", "0");
    auto w = start();
    w->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // A failed ASSERT in the helper returns only from the helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(loadHalfKeyedPicture(*w));
    w->sGrabHand[0]->setChecked(true);
    w->cbTrim->click();
    ASSERT_TRUE(w->state().LogoFormatted);
    auto save = [&](const char* name) {
        // Handling one event can post others, such as a layout followed by a repaint, so several
        // rounds run before the grab.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const QString path = QDir(out).filePath(QLatin1String(name));
        // A failure here leaves only the lambda, so the later pages are still attempted.
        ASSERT_TRUE(w->grab().save(path));
        std::cout << "screenshot: " << path.toStdString() << "\n";
    };
    save("logo-formatted.png");
    w->selectView(3);
    save("file-utilities.png");
    w->selectView(2);
    save("animation.png");
    w->selectView(1);
    save("slate.png");
    w->selectView(4);
    save("temperature-clocks.png");
    // Looked up only after page 4 is selected; a null entry skips this picture without failing.
    if (QWidget* clocks = w->windows[QStringLiteral("frmAnalogClock")].data()) {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const QString path = QDir(out).filePath(QStringLiteral("temperature-clocks-window.png"));
        ASSERT_TRUE(clocks->grab().save(path));
        std::cout << "screenshot: " << path.toStdString() << "\n";
    }
}
