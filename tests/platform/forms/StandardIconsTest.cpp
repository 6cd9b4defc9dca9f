#include "platform/forms/StandardIcons.h"
#include "platform/forms/BandedPainting.h"
#include "tests/support/EventWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

const QStyle::StandardPixmap kPictures[] = {
    QStyle::SP_FileDialogNewFolder, QStyle::SP_DialogSaveButton,
    QStyle::SP_ArrowDown,           QStyle::SP_ArrowUp,
    QStyle::SP_ArrowLeft,           QStyle::SP_ArrowRight,
    QStyle::SP_TrashIcon,           QStyle::SP_DialogCloseButton,
    QStyle::SP_BrowserStop,         QStyle::SP_FileDialogDetailedView,
    QStyle::SP_FileDialogListView,  QStyle::SP_FileDialogContentsView,
    QStyle::SP_MediaSeekForward,    QStyle::SP_DriveHDIcon,
    QStyle::SP_DialogHelpButton,    QStyle::SP_FileIcon,
};

// The image plugins this process has loaded.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList plugins;
    if (!maps.open(QIODevice::ReadOnly))
        return plugins;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")
            && !plugins.contains(QString::fromLocal8Bit(line.mid(line.lastIndexOf('/')))))
            plugins << QString::fromLocal8Bit(line.mid(line.lastIndexOf('/')));
    return plugins;
}

} // namespace

// Each picture is the one the style itself gives where the desktop has no icon theme, at every
// size a tool bar asks for; a picture that is no built-in one is the style's own.
TEST(StandardIcons, AreTheStylesPictures)
{
    ASSERT_TRUE(QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        << QIcon::themeName().toStdString();
    QStyle* style = QApplication::style();
    auto picture = [](const QIcon& icon, int size, QIcon::Mode mode) {
        return icon.pixmap(QSize(size, size), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    for (const QStyle::StandardPixmap which : kPictures) {
        SCOPED_TRACE(int(which));
        const QIcon ours = forms::standardIcon(which);
        const QIcon theirs = style->standardIcon(which);
        ASSERT_FALSE(ours.isNull());
        for (const int size : {16, 20, 24, 32})
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage a = picture(ours, size, mode);
                EXPECT_FALSE(a.isNull());
                EXPECT_EQ(a, picture(theirs, size, mode)) << size << " mode " << int(mode);
            }
    }
    const QIcon other = forms::standardIcon(QStyle::SP_MessageBoxWarning);
    EXPECT_EQ(other.pixmap(32).toImage(), style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32).toImage());
}

// The pictures are read without loading any image plugin: in a process of their own, which has
// read no picture before.
TEST(StandardIcons, LoadNoImagePlugin)
{
    if (qEnvironmentVariableIsSet("ORVANE_STANDARD_ICONS_CHILD")) {
        for (const QStyle::StandardPixmap which : kPictures)
            EXPECT_FALSE(forms::standardIcon(which).pixmap(24).isNull());
        EXPECT_EQ(loadedImagePlugins(), QStringList());
        // The check means something: a picture read the usual way loads them.
        QImage probe;
        probe.load(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        EXPECT_FALSE(probe.isNull());
        EXPECT_FALSE(loadedImagePlugins().isEmpty());
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_STANDARD_ICONS_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StandardIcons.LoadNoImagePlugin")});
    ASSERT_TRUE(child.waitForFinished(2 * testsupport::kEventWaitMs));
    const QString out = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test."))) << out.toStdString();
}

// The programs' style wrapper: a menu bar made after it loads no image plugin for its extension
// button nor a group box drawn for its frame, every picture and group box is the plain style's
// (pictures left to right and right to left), and the palette stays what it was. In a process of
// its own, which has read no picture; for both programs' wrappers (the studio's paints in bands).
TEST(StandardIcons, AWrappedStyleGivesThePlainStylesPicturesAndItsMenuBarLoadsNoImagePlugin)
{
    if (qEnvironmentVariableIsSet("ORVANE_STYLE_WRAP_CHILD")) {
        const auto wrap = qEnvironmentVariable("ORVANE_STYLE_WRAP_CHILD") == QLatin1String("banded")
                              ? &forms::useBandedPainting
                              : &forms::readStylePicturesAsPng;
        const QPalette palette = QApplication::palette();
        const QString name = QApplication::style()->name();
        std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
        ASSERT_TRUE(plain);
        wrap();
        QStyle* wrapped = QApplication::style();
        wrap();
        EXPECT_EQ(QApplication::style(), wrapped) << "wrapped once";
        EXPECT_EQ(QApplication::palette(), palette);

        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Item"));
        EXPECT_EQ(loadedImagePlugins(), QStringList());
        // Group boxes, with a title, ticked and without either, drawn as the plain style draws them.
        std::vector<QImage> boxes;
        for (const bool plainStyle : {false, true})
            for (const int kind : {0, 1, 2}) {
                QGroupBox box(kind == 2 ? QString() : QStringLiteral("Key Signal"));
                box.setCheckable(kind == 1);
                if (plainStyle)
                    box.setStyle(plain.get());
                box.resize(180, 90);
                boxes.push_back(box.grab().toImage());
                if (!plainStyle)
                    EXPECT_EQ(loadedImagePlugins(), QStringList()) << "box " << kind;
            }
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(boxes[i], boxes[i + 3]) << "box " << i;

        auto picture = [](const QIcon& icon, int size) {
            return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        auto* extension = window.menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        ASSERT_NE(extension, nullptr);
        std::vector<QStyle::StandardPixmap> all(std::begin(kPictures), std::end(kPictures));
        all.insert(all.end(), {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
                               QStyle::SP_MessageBoxWarning});
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            for (const QStyle::StandardPixmap which : all) {
                SCOPED_TRACE(int(which));
                const QIcon ours = wrapped->standardIcon(which, &option, nullptr);
                const QIcon theirs = plain->standardIcon(which, &option, nullptr);
                ASSERT_FALSE(ours.isNull());
                for (const int size : {8, 16, 20, 24, 32})
                    EXPECT_EQ(picture(ours, size), picture(theirs, size)) << size << " direction " << int(direction);
            }
        }
        EXPECT_EQ(picture(extension->icon(), 16),
                  picture(plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
        return;
    }
    for (const char* wrapper : {"png", "banded"}) {
        SCOPED_TRACE(wrapper);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVANE_STYLE_WRAP_CHILD"), QLatin1String(wrapper));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=StandardIcons."
                                    "AWrappedStyleGivesThePlainStylesPicturesAndItsMenuBarLoadsNoImagePlugin")});
        ASSERT_TRUE(child.waitForFinished(2 * testsupport::kEventWaitMs));
        const QString out = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test."))) << out.toStdString();
    }
}
