// The size readouts of "Logo Statistics" in every view of the work area: a
// picture's own size in lines and pixels, whether the 1080i quarter view, the
// full 1080i view or a 1:1 standard shows it, and whichever road brought it in.
#include "tests/studio/shell/ShellFixture.h"
#include "tests/support/EventWait.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct View {
    const char* name;
    int standard;
    const char* zoom;
    int viewZoom; // picture pixels per pane pixel in that view
};

constexpr View kViews[] = {
    {"1080i quarter view", 2, "1", 4},
    {"1080i full view", 2, "0", 1},
    {"525", 0, "1", 1},
    {"720p", 3, "1", 1},
};

std::string readouts(int lines, int pixels)
{
    return QStringLiteral("Height: Lines  %1 | Width: Pixels  %2").arg(lines).arg(pixels).toStdString();
}

std::string readouts(const frmStart& w)
{
    return (w.lIH->text() + QStringLiteral(" | ") + w.lIW->text()).toStdString();
}

} // namespace

TEST_F(ShellTest, LogoStatisticsGiveThePictureSizeInEveryView)
{
    QTemporaryDir dir;
    const QString png = flatPicture(dir.filePath(QStringLiteral("logo.png")), QSize(300, 200));
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (png.isEmpty() || identify.isEmpty())
        GTEST_SKIP() << "ImageMagick is not installed";
    // The file's size as ImageMagick reads it back.
    QProcess id;
    id.start(identify, {QStringLiteral("-format"), QStringLiteral("%w %h"), png});
    ASSERT_TRUE(id.waitForFinished(testsupport::kEventWaitMs));
    const QStringList size = QString::fromLatin1(id.readAllStandardOutput()).split(QLatin1Char(' '));
    ASSERT_EQ(size.size(), 2);
    const int pixels = size[0].toInt(), lines = size[1].toInt();
    ASSERT_EQ(pixels, 300);

    forms::FakeCommonDialogs dialogs;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    for (const View& view : kViews) {
        SCOPED_TRACE(view.name);
        put("File", "Zoom", view.zoom);
        auto w = start();
        ASSERT_FALSE(w->unloaded());
        w->selectStandard(view.standard);
        ASSERT_EQ(w->state().VideoStandard, view.standard);
        ASSERT_EQ(w->state().ViewZoomDivisor, view.viewZoom);

        // Get Logo.
        box_.script({forms::vbNo}); // no key file
        dialogs.answerFile(png);
        w->Command1->click();
        ASSERT_TRUE(w->state().PictureLoaded) << box_.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(readouts(*w), readouts(lines, pixels));
        // The wizard's slate: one box of the grid, as wide as the slate's work picture.
        const frmSlate* wizard = wizardSlate(*w, QStringLiteral("Slate"));
        ASSERT_TRUE(wizard);
        const StudioState& s = w->state();
        ASSERT_TRUE(s.FillBitmap);
        EXPECT_EQ(s.FillBitmap->width(), int(wizard->selection().width / 2));
        EXPECT_EQ(readouts(*w), readouts(s.FillBitmap->absHeight(), s.FillBitmap->width()));
        EXPECT_GT(s.FillBitmap->absHeight(), 4);

        // Zoom under 1080i lays the view out again; the logo keeps its size.
        if (view.standard == 2) {
            w->mnuZoom->trigger();
            EXPECT_NE(w->state().ViewZoomDivisor, view.viewZoom);
            EXPECT_EQ(readouts(*w), readouts(s.FillBitmap->absHeight(), s.FillBitmap->width()));
        }
    }
}
