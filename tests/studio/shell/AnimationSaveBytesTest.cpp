// "Save Animation" on a real main window, frame by frame: the bytes of small
// multi-frame saves stay exactly as they are, and the status bar paints while
// the writer works through the frames.
#include "tests/studio/shell/SavedAnimation.h"
#include "tests/studio/shell/ShellFixture.h"

#include "studio/shell/StatusPanels.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kMaskRed = 7, kMaskGreen = 8, kMaskBlue = 9;

class AnimationSaveBytes : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        put("Settings", "Platform", "7300");
    }

    // Frame i: a patterned block that moves with i on the mask-colour ground.
    QString frame(int i, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(kMaskRed, kMaskGreen, kMaskBlue));
        for (int y = height / 4; y < height * 3 / 4; ++y)
            for (int x = i * 3; x < i * 3 + width / 2 && x < width; ++x)
                image.setPixelColor(x, y, QColor((x * 37 + i * 11) & 255, (y * 53) & 255, (x ^ y) & 255));
        QString path = dir.filePath(QStringLiteral("f%1.png").arg(i));
        image.save(path, "PNG");
        return path;
    }
    // A key picture of the frame's size: white over its right half.
    QString keyPicture(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::black);
        for (int y = 0; y < height; ++y)
            for (int x = width / 2; x < width; ++x)
                image.setPixelColor(x, y, Qt::white);
        QString path = dir.filePath(QStringLiteral("key.png"));
        image.save(path, "PNG");
        return path;
    }

    // One segment: frames 0 .. n-1 keyed by the mask colour, frame 1 shown
    // twice, then frame 0 again with a key picture; boxes as given.
    void animation(frmStart& w, int n, int width, int height, bool allBoxes)
    {
        StudioState& s = w.state();
        s.ThumbnailsOn = false;
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimKeyFiles = {AnimFileEntry{}, AnimFileEntry{}};
        s.AnimSegments = {AnimSegment{}};
        for (int i = 0; i < n; ++i) {
            const QFileInfo f(frame(i, width, height));
            s.AnimFillFiles.push_back(
                AnimFileEntry{f.fileName(), f.absolutePath() + "/", kMaskRed, kMaskGreen, kMaskBlue});
            s.AnimSegments[0].push_back(AnimFrame{qint16(i + 1), 1, i == 1 ? 2 : 1});
        }
        const QFileInfo key(keyPicture(width, height));
        s.AnimKeyFiles.push_back(AnimFileEntry{key.fileName(), key.absolutePath() + "/"});
        s.AnimSegments[0].push_back(AnimFrame{1, 2, 1});
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        s.MaskColor = {kMaskRed, kMaskGreen, kMaskBlue};
        for (std::size_t b = 0; b < w.sGrabHand.size(); ++b)
            w.sGrabHand[b]->setChecked(allBoxes || b == 0);
    }

    QByteArray save(frmStart& w, const QString& name)
    {
        const QString target = dir.filePath(name);
        dialogs_.answerFile(target);
        box_.setDefaultAnswer(forms::vbNo);
        w.btnSAnniL->click();
        return testsupport::readFile(target);
    }

    // The frame the window holds formatted, saved as a still logo.
    QByteArray saveStill(frmStart& w, const QString& name)
    {
        const QString target = dir.filePath(name);
        w.cAnni1->setChecked(false);
        dialogs_.answerFile(target);
        box_.setDefaultAnswer(forms::vbNo);
        w.cbSave->click();
        return testsupport::readFile(target);
    }

    static QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    QTemporaryDir dir;
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

// Records panel 3 of the status bar at each of its paints, with the file that
// CD1 names then (the frame being brought in).
class StatusPaints : public QObject {
public:
    StatusPaints(frmStart& w) : w(w) { w.sbStatus->installEventFilter(this); }
    ~StatusPaints() override { w.sbStatus->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.emplace_back(w.sbStatus->panelText(3), QFileInfo(w.CD1.fileName()).fileName());
        return false;
    }
    frmStart& w;
    std::vector<std::pair<QString, QString>> paints;
};

// Records every widget that paints while it lives, with the status bar's
// panel 3 then.
class PaintedWidgets : public QObject {
public:
    explicit PaintedWidgets(frmStart& w) : w(w) { qApp->installEventFilter(this); }
    ~PaintedWidgets() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                painted.emplace_back(widget, w.sbStatus->panelText(3));
        return false;
    }
    frmStart& w;
    std::vector<std::pair<QPointer<QWidget>, QString>> painted;
};

} // namespace

// The bytes a 625 and a 1080i save of a few frames write, pinned. The pins
// are checked first: the sequence is the one worked out by hand for the
// frames, each masked frame's image is the image a one-frame save of it
// writes and (at 625) holds the image of the still the still writer makes of
// the frame, and the four images all differ. The 1080i frames are full size.
TEST_F(AnimationSaveBytes, SmallMultiFrameSavesKeepTheirBytes)
{
    const struct {
        const char* standard;
        int frames, width, height;
        bool allBoxes;
        int bytesPerPixel;
        qsizetype size;
        const char* sha256;
    } cases[] = {
        {"1", 3, 96, 48, false, 6, 138332, "9ed41963292e9de8d27aae982af5d85cb73d1841b48115313a922c13ba384d61"},
        {"2", 3, 1920, 1080, true, 3, 24883304, "ee987af0f05747efaf622f5b927c71709dbf3bf0e91c9051e867e4afdf65f1f9"},
    };
    // One segment at full level, played once: images 0, 1, 1, 2, 3 (frame 1
    // shown twice), padded with zero steps to 8.
    const QByteArray sequence = QByteArray::fromHex("0001"
                                                    "0004"
                                                    "0800"
                                                    "0001"
                                                    "0005"
                                                    "0000"
                                                    "0000"
                                                    "0001"
                                                    "0001"
                                                    "0002"
                                                    "0003"
                                                    "0000"
                                                    "0000"
                                                    "0000");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard);
        put("File", "Standard", c.standard);
        auto w = start();
        animation(*w, c.frames, c.width, c.height, c.allBoxes);
        const QByteArray file = save(*w, QStringLiteral("ANIM%1.OVL").arg(c.standard));
        ASSERT_FALSE(file.isEmpty()) << box_.texts().join(" | ").toStdString();
        const savedanimation::SavedAnimation all = savedanimation::takeApart(file, c.bytesPerPixel);
        ASSERT_TRUE(all.error.isEmpty()) << all.error.toStdString();
        EXPECT_EQ(all.sequence.toHex().toStdString(), sequence.toHex().toStdString());
        ASSERT_EQ(all.images.size(), 4u);
        // The masked frames, each against a one-frame save of it; the key
        // picture of the last makes another logo rectangle when it is saved alone.
        const std::vector<AnimFrame> images{{1, 1, 1}, {2, 1, 1}, {3, 1, 1}};
        for (std::size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(i);
            w->state().AnimSegments = {AnimSegment{images[i]}};
            const savedanimation::SavedAnimation one =
                savedanimation::takeApart(save(*w, QStringLiteral("ONE%1.OVL").arg(i)), c.bytesPerPixel);
            ASSERT_EQ(one.images.size(), 1u) << one.error.toStdString();
            EXPECT_EQ(one.placement, all.placement);
            EXPECT_TRUE(one.images[0] == all.images[i]) << "image " << i << " is not its own frame";
            if (c.bytesPerPixel == 6) {
                const savedanimation::SavedAnimation still = savedanimation::takeApartStill(
                    saveStill(*w, QStringLiteral("STILL%1.OVL").arg(i)), c.bytesPerPixel);
                ASSERT_TRUE(still.error.isEmpty()) << still.error.toStdString();
                EXPECT_TRUE(savedanimation::holdsStill(all, i, still))
                    << "image " << i << " does not hold the still of its frame, placements "
                    << all.placement.toHex().toStdString() << " and " << still.placement.toHex().toStdString();
            }
        }
        for (std::size_t i = 0; i < all.images.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(all.images[j] == all.images[i]) << "images " << j << " and " << i << " are the same";
        EXPECT_EQ(file.size(), c.size);
        EXPECT_EQ(sha256(file).toStdString(), c.sha256);
    }
}

// The writer works on the window's thread without yielding; its explicit
// repaints of the status bar show it at work on every frame.
TEST_F(AnimationSaveBytes, StatusBarPaintsWhileTheFramesAreWritten)
{
    put("File", "Standard", "1");
    auto w = start();
    animation(*w, 3, 96, 48, false);
    StatusPaints recorder(*w);
    ASSERT_FALSE(save(*w, QStringLiteral("PAINTS.OVL")).isEmpty()) << box_.texts().join(" | ").toStdString();
    const auto& paints = recorder.paints;
    auto paintedAt = [&](const QString& text, const QString& file) {
        for (std::size_t i = 0; i < paints.size(); ++i)
            if (paints[i].first == text && (file.isEmpty() || paints[i].second == file))
                return int(i);
        return -1;
    };
    const int writing = paintedAt(QStringLiteral("Writing Logo Data"), QString());
    ASSERT_GE(writing, 0);
    // Every frame after the first is brought in while the status bar paints.
    int last = writing;
    for (const char* file : {"f1.png", "f2.png"}) {
        bool seen = false;
        for (std::size_t i = std::size_t(last) + 1; i < paints.size() && !seen; ++i)
            if (paints[i].second == QLatin1String(file)) {
                seen = true;
                last = int(i);
            }
        EXPECT_TRUE(seen) << file;
    }
    const int gettingKey = paintedAt(QStringLiteral("Getting Key"), QString());
    const int keyRetrieved = paintedAt(QStringLiteral("Key Retrieved"), QStringLiteral("key.png"));
    EXPECT_GT(gettingKey, last);
    EXPECT_GT(keyRetrieved, gettingKey);
    EXPECT_GT(paintedAt(QStringLiteral("Logo Data Created"), QString()), keyRetrieved);
}

// While the frames are written, only the status bar and what it holds paint:
// the window's other widgets wait for the end of the save, and then paint.
TEST_F(AnimationSaveBytes, OnlyTheStatusBarPaintsWhileTheFramesAreWritten)
{
    for (const char* standard : {"1", "2"}) {
        SCOPED_TRACE(standard);
        put("File", "Standard", standard);
        auto w = start();
        animation(*w, 3, 96, 48, std::strcmp(standard, "2") == 0);
        QApplication::processEvents();
        PaintedWidgets recorder(*w);
        ASSERT_FALSE(save(*w, QStringLiteral("ONLY%1.OVL").arg(standard)).isEmpty())
            << box_.texts().join(" | ").toStdString();
        QStringList others;
        bool writing = false, bar = false;
        std::size_t done = recorder.painted.size();
        for (std::size_t i = 0; i < recorder.painted.size() && done == recorder.painted.size(); ++i) {
            const auto& [widget, text] = recorder.painted[i];
            if (text == QLatin1String("Logo Data Created")) {
                done = i; // the writer is done
                break;
            }
            writing = writing || text == QLatin1String("Writing Logo Data");
            if (!writing || !widget)
                continue;
            if (widget == w->sbStatus || w->sbStatus->isAncestorOf(widget))
                bar = true;
            else
                others << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
        }
        EXPECT_TRUE(bar);
        others.removeDuplicates();
        EXPECT_TRUE(others.isEmpty()) << others.join(QStringLiteral(", ")).toStdString();
        // Afterwards the window paints again.
        QApplication::processEvents();
        bool window = false;
        for (std::size_t i = done; i < recorder.painted.size(); ++i)
            window = window || recorder.painted[i].first == w->centralWidget();
        EXPECT_TRUE(window);
    }
}
