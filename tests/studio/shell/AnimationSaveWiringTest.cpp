// The animation page's loader, preview and "Save Animation" on a real main
// window: frames made by ImageMagick dropped on the loader, the preview
// playing them, and a saved animation sent to the unit emulator.
#include "tests/studio/shell/ShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "platform/serial/SerialComm.h"
#include "studio/animation/frmMultiAnimation.h"
#include "studio/formatting/SaveLogo.h"
#include "studio/link/TcpRemoteSend.h"
#include "studio/shell/StatusPanels.h"
#include "studio/shell/frmCheckList.h"
#include "tests/emulator/UnitPeer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/platform/usb/FakeUsbBackend.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

namespace {

QString imageMagick()
{
    if (QFile::exists(QStringLiteral("/usr/bin/convert")))
        return QStringLiteral("/usr/bin/convert");
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

class AnimationWiring : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // f001.bmp .. f0nn.bmp, 24-bit, with pixel (0, 0) = (7, 8, 9) and a marker of its own at (3, 2).
    QStringList makeFrames(int n)
    {
        QStringList paths;
        const QString convert = imageMagick();
        for (int i = 1; i <= n; ++i) {
            const QString path = dir.filePath(QStringLiteral("f%1.bmp").arg(i, 3, 10, QLatin1Char('0')));
            const QStringList args{
                QStringLiteral("-size"),     QStringLiteral("16x8"),        QStringLiteral("xc:rgb(200,200,200)"),
                QStringLiteral("-fill"),     QStringLiteral("rgb(7,8,9)"),  QStringLiteral("-draw"),
                QStringLiteral("point 0,0"), QStringLiteral("-fill"),       QStringLiteral("rgb(%1,0,0)").arg(i * 20),
                QStringLiteral("-draw"),     QStringLiteral("point 3,2"),   QStringLiteral("-type"),
                QStringLiteral("TrueColor"), QStringLiteral("BMP3:") + path};
            if (convert.isEmpty() || QProcess::execute(convert, args) != 0) {
                QImage image(16, 8, QImage::Format_RGB888);
                image.fill(QColor(200, 200, 200));
                image.setPixelColor(0, 0, QColor(7, 8, 9));
                image.setPixelColor(3, 2, QColor(i * 20, 0, 0));
                image.save(path, "BMP");
            }
            paths << path;
        }
        return paths;
    }
    // One segment of n masked frames, thumbnails off, box 0 ticked: ready to save.
    void animationOfFrames(frmStart& w, int n)
    {
        StudioState& s = w.state();
        s.ThumbnailsOn = false;
        s.AnimFillFiles = {AnimFileEntry{}};
        s.AnimSegments = {AnimSegment{}};
        for (const QString& f : makeFrames(n)) {
            s.AnimFillFiles.push_back(AnimFileEntry{QFileInfo(f).fileName(), dir.path() + "/", 7, 8, 9});
            s.AnimSegments[0].push_back(AnimFrame{qint16(s.AnimFillFiles.size() - 1), 1, 1});
        }
        s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
        s.MaskColor = {7, 8, 9};
        w.sGrabHand[0]->setChecked(true);
    }
    static void drop(QListWidget* list, const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        // A drop reaches the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }
    QTemporaryDir dir;
    forms::FakeCommonDialogs dialogs_;
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard_{dialogs_};
};

} // namespace

TEST_F(AnimationWiring, LoaderBuildsTheSegmentFromShuffledDroppedFrames)
{
    ASSERT_FALSE(imageMagick().isEmpty()) << "ImageMagick's convert is needed";
    const QStringList frames = makeFrames(12);
    for (const bool preview : {true, false}) {
        auto w = start();
        StudioState& s = w->state();
        s.ImagePreviewOn = preview;
        w->cmdAutoLoad[0]->click();
        ASSERT_TRUE(w->multiAnimation);
        frmMultiAnimation& loader = *w->multiAnimation;
        EXPECT_EQ(loader.windowTitle(), "Load Animation Frames");
        QStringList shuffled = frames;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        drop(loader.lstFill, shuffled);
        ASSERT_EQ(loader.lstFill->count(), 12);
        EXPECT_EQ(loader.lblFill->text(), "12 Frame(s).");
        loader.Toolbar_ButtonClick(1, QStringLiteral("Sort"));
        loader.Command1->click();
        EXPECT_FALSE(loader.isVisible());

        ASSERT_EQ(s.AnimSegments.size(), 1u);
        ASSERT_EQ(s.AnimSegments[0].size(), 12u) << preview;
        ASSERT_EQ(s.AnimFillFiles.size(), 13u);
        for (int i = 1; i <= 12; ++i) {
            const AnimFrame& f = s.AnimSegments[0][std::size_t(i - 1)];
            EXPECT_EQ(f.FillIndex, i);
            const AnimFileEntry& e = s.AnimFillFiles[std::size_t(i)];
            EXPECT_EQ(e.FileName, QStringLiteral("f%1.bmp").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(std::tuple(e.MaskRed, e.MaskGreen, e.MaskBlue), std::tuple(7, 8, 9)) << i << " " << preview;
        }
        EXPECT_EQ(w->cLogoList->count(), 13);
        EXPECT_EQ(w->udtNumFr[1]->value(), 12);
    }
}

TEST_F(AnimationWiring, PreviewPlaysOnThePageAndTheSliderSnaps)
{
    auto w = start();
    StudioState& s = w->state();
    const QStringList frames = makeFrames(3);
    s.AnimFillFiles = {AnimFileEntry{}};
    for (int i = 0; i < 3; ++i)
        s.AnimFillFiles.push_back(AnimFileEntry{QFileInfo(frames[i]).fileName(), dir.path() + "/"});
    s.AnimSegments = {AnimSegment{AnimFrame{1, 0, 1}, AnimFrame{2, 0, 1}, AnimFrame{3, 0, 1}}};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    // "Invert Segment" reverses the current segment, twice back as it was.
    ASSERT_TRUE(w->cmdAutoLoad[1]);
    w->cmdAutoLoad[1]->click();
    EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 3);
    w->cmdAutoLoad[1]->click();
    EXPECT_EQ(s.AnimSegments[0][0].FillIndex, 1);
    w->sAnniS->setValue(40);
    EXPECT_EQ(w->sAnniS->value(), 45);
    EXPECT_EQ(w->lSpeed->text(), "Slow 22.5fps");
    w->sAnniS->setValue(15);
    w->btnAnniPrev->click();
    EXPECT_TRUE(w->animationPreview().playing());
    const QImage shown = w->pAnniLogo[0]->surface().image();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(7, 8, 9));
    EXPECT_EQ(shown.pixelColor(3, 2), QColor(20, 0, 0)); // the first frame's marker
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !w->animationPreview().playing(); }));
    EXPECT_EQ(w->tPS->text(), " 1");
    EXPECT_EQ(w->tPF->text(), " 3");
    // A field change stops a playback at its next step.
    w->btnAnniPrev->click();
    w->udtNumFr[3]->setValue(2);
    EXPECT_EQ(s.AnimCurSegment, kAnimNotPlaying);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !w->animationPreview().playing(); }));

    // Image Preview off hides the panel and stores the choice.
    w->mnuImagePreview->trigger();
    EXPECT_FALSE(s.ImagePreviewOn);
    EXPECT_FALSE(w->fSpeed->isVisible());
    EXPECT_EQ(get("Settings", "ImagePreview"), "0");
}

// The preview shows every frame in its turn: the pictures on the page, one
// after another, carry the markers of the segment's frames in their order.
TEST_F(AnimationWiring, PreviewShowsEachFrameInItsTurn)
{
    auto w = start();
    StudioState& s = w->state();
    const QStringList frames = makeFrames(4);
    s.AnimFillFiles = {AnimFileEntry{}};
    for (const QString& f : frames)
        s.AnimFillFiles.push_back(AnimFileEntry{QFileInfo(f).fileName(), dir.path() + "/"});
    s.AnimSegments = {AnimSegment{AnimFrame{1, 0, 1}, AnimFrame{3, 0, 1}, AnimFrame{2, 0, 2}, AnimFrame{4, 0, 1}}};
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    w->sAnniS->setValue(45); // a step of tens of milliseconds, seen at every turn of the loop
    w->btnAnniPrev->click();
    ASSERT_TRUE(w->animationPreview().playing());
    // Fill n's marker is red 20 n.
    std::vector<int> shown;
    auto look = [&] {
        const int red = w->pAnniLogo[0]->surface().image().pixelColor(3, 2).red();
        if (shown.empty() || shown.back() != red)
            shown.push_back(red);
        return !w->animationPreview().playing() || shown.size() > 8;
    };
    ASSERT_TRUE(testsupport::pumpUntil(look, testsupport::kEventWaitMs));
    // After the playback the editor's own frame is shown again.
    const std::vector<int> order{20, 60, 40, 80};
    ASSERT_GE(shown.size(), order.size());
    EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 4), order);
}

TEST_F(AnimationWiring, SavedAnimationGoesToTheUnit)
{
    put("File", "Standard", "0");
    // The unit answers in a process of its own, within the link's real time limits however
    // busy the window's thread is.
    emu::UnitPeer unit;
    ASSERT_TRUE(unit.start());
    store_.SaveSetting(QStringLiteral("Serial"), QStringLiteral("COM1"), unit.ptyPath());
    auto w = std::make_unique<frmStart>();
    w->setUsbLibrary(std::make_unique<usb::FakeUsbBackend>());
    w->Form_Load();
    w->show();
    w->finishStart();
    holdPortCheck(*w);
    StudioState& s = w->state();
    ASSERT_EQ(s.VideoStandard, 0);
    animationOfFrames(*w, 2);

    const QString target = dir.filePath(QStringLiteral("ANIM1.OVL"));
    dialogs_.answerFile(target);
    box_.setDefaultAnswer(forms::vbYes);
    w->btnSAnniL->click();
    ASSERT_TRUE(QFile::exists(target)) << box_.texts().join(" | ").toStdString();
    const QByteArray file = testsupport::readFile(target);
    EXPECT_TRUE(box_.texts().contains("Would you like to send this Logo now?"));
    EXPECT_FALSE(w->cAnni1->isChecked());
    EXPECT_TRUE(w->centralWidget()->isEnabled());
    EXPECT_EQ(w->checkList().value(5), 1);
    EXPECT_TRUE(s.LogoFileLoaded);
    EXPECT_TRUE(w->sbStatus->panelText(3).startsWith("Time expired = ")
                || w->sbStatus->panelText(3).startsWith("Sending"));

    unit.startSession();
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return box_.texts().contains(QStringLiteral("Logo File ANIM1 Transferred.")); },
                               testsupport::kEventWaitMs))
        << box_.texts().join(" | ").toStdString();
    const std::optional<emu::UnitReport> got = unit.report();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->logoBytes, file.size());
    EXPECT_EQ(got->logoSha256, QCryptographicHash::hash(file, QCryptographicHash::Sha256));
    EXPECT_FALSE(w->MSComm1().PortOpen());
}

// An animation of full 525 frames whose file is over 64 MiB: the send-now road reads it
// back, shows its details and sends it; the unit gets every byte of it over TCP.
TEST_F(AnimationWiring, SavedAnimationOverSixtyFourMebibytesIsReadBackAndSent)
{
    put("File", "Standard", "0");
    auto w = start();
    StudioState& s = w->state();
    ASSERT_EQ(s.VideoStandard, 0);
    s.ThumbnailsOn = false;
    s.AnimFillFiles = {AnimFileEntry{}};
    s.AnimSegments = {AnimSegment{}};
    constexpr int Frames = 32;
    for (int i = 1; i <= Frames; ++i) {
        const QString name = QStringLiteral("big%1.bmp").arg(i, 3, 10, QLatin1Char('0'));
        QImage image(720, 480, QImage::Format_RGB888);
        image.fill(QColor(200, 200, 200));
        image.setPixelColor(0, 0, QColor(7, 8, 9));
        image.setPixelColor(i, 5, QColor(i * 7, 0, 0));
        ASSERT_TRUE(image.save(dir.filePath(name), "BMP"));
        s.AnimFillFiles.push_back(AnimFileEntry{name, dir.path() + "/", 7, 8, 9});
        s.AnimSegments[0].push_back(AnimFrame{qint16(i), 1, 1});
    }
    s.AnimSegmentAttrs = {AnimSegmentAttr{1, 0}};
    s.MaskColor = {7, 8, 9};

    w->mnuRemote->trigger();
    const QStringList parts{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")};
    for (int i = 0; i < 4; ++i)
        w->tIP[size_t(i)]->setText(parts[i]);
    QTcpServer unit;
    ASSERT_TRUE(unit.listen(QHostAddress::LocalHost));
    w->tcpRemoteSend().setRemotePort(unit.serverPort());
    QTcpSocket* peer = nullptr;
    QCryptographicHash received(QCryptographicHash::Sha256);
    qint64 got = 0;
    QObject::connect(&unit, &QTcpServer::newConnection, [&] {
        peer = unit.nextPendingConnection();
        peer->setReadBufferSize(256 * 1024);
        QObject::connect(peer, &QTcpSocket::readyRead, [&] {
            const QByteArray part = peer->readAll();
            received.addData(part);
            got += part.size();
        });
    });

    const QString target = dir.filePath(QStringLiteral("ANIM32.OVL"));
    dialogs_.answerFile(target);
    box_.setDefaultAnswer(forms::vbYes);
    w->btnSAnniL->click();
    ASSERT_TRUE(QFile::exists(target)) << box_.texts().join(" | ").toStdString();
    const qint64 size = QFileInfo(target).size();
    ASSERT_GT(size, 64 * 1024 * 1024);
    EXPECT_TRUE(box_.texts().contains("Would you like to send this Logo now?"));
    EXPECT_TRUE(s.LogoFileLoaded) << box_.texts().join(" | ").toStdString();
    EXPECT_EQ(w->lPrevInfo[0]->text(), s.CurrentFilePath);
    // Some 64 MiB through the send and this process's unit under the sanitizers, on two cores
    // that six other loops keep busy, take minutes: the bound ends a broken run only.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return got >= size + 16; }, 10 * testsupport::kEventWaitMs))
        << box_.texts().join(" | ").toStdString();
    QCryptographicHash expected(QCryptographicHash::Sha256);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    expected.addData(&f);
    const QByteArray name = s.CurrentFilePath.toLatin1();
    expected.addData(QByteArray(16 - name.size(), '\0') + name);
    EXPECT_EQ(received.result(), expected.result());
}

// Save Logo with the animation box ticked writes the animation once, straight
// to the target, as "Save Animation" writes it and padded to a multiple of 8;
// the read-back then decides the send.
TEST_F(AnimationWiring, SaveLogoWithTheAnimationBoxWritesThePaddedAnimation)
{
    put("File", "Standard", "1");
    auto w = start();
    StudioState& s = w->state();
    ASSERT_EQ(s.VideoStandard, 1);
    animationOfFrames(*w, 3);

    // "Save Animation" stopped at its file dialog leaves the first frame formatted.
    dialogs_.cancelFile();
    box_.setDefaultAnswer(forms::vbNo);
    w->btnSAnniL->click();
    ASSERT_TRUE(s.LogoFormatted);
    w->cAnni1->setChecked(true);

    const QString saved = dir.filePath(QStringLiteral("SAVED.OVL"));
    {
        QFile old(saved);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an old logo, longer than nothing");
    }
    box_.clear();
    dialogs_.answerFile(saved);
    box_.script({forms::vbYes});
    w->cbSave->click();
    const QByteArray file = testsupport::readFile(saved);
    ASSERT_TRUE(box_.texts().contains("Would you like to send this Logo now?"))
        << box_.texts().join(" | ").toStdString();
    EXPECT_EQ(file.size() % 8, 0);
    EXPECT_TRUE(s.LogoFileLoaded); // read back before the send
    EXPECT_EQ(w->checkList().value(5), 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.OVL*")}, QDir::Files), QStringList{"SAVED.OVL"});

    // The same animation through "Save Animation", which keeps the writer's length.
    const QString reference = dir.filePath(QStringLiteral("REFERENCE.OVL"));
    dialogs_.answerFile(reference);
    box_.setDefaultAnswer(forms::vbNo);
    w->btnSAnniL->click();
    QByteArray expected = testsupport::readFile(reference);
    ASSERT_FALSE(expected.isEmpty());
    expected.append(QByteArray((8 - expected.size() % 8) % 8, '\0'));
    EXPECT_EQ(file, expected);
}

TEST_F(AnimationWiring, AnimationLogoThumbnailShowsTheLogoOnTheCanvasGround)
{
    put("File", "Standard", "1");
    auto w = start();
    StudioState& s = w->state();
    animationOfFrames(*w, 2);
    s.ThumbnailsOn = true;
    dialogs_.cancelFile();
    box_.setDefaultAnswer(forms::vbNo);
    w->btnSAnniL->click();
    ASSERT_TRUE(s.LogoFormatted);
    w->cAnni1->setChecked(true);
    const QString saved = dir.filePath(QStringLiteral("THUMB.OVL"));
    dialogs_.answerFile(saved);
    w->cbSave->click();

    const logofile::LogoFileContents logo = logofile::parseLogoFile(testsupport::readFile(saved));
    ASSERT_TRUE(logo.thumbnail);
    // 143 x 114 pixels, 432 bytes a row: the dark grey canvas with the light grey frame on it.
    const QByteArray& pixels = logo.thumbnail->pixels;
    ASSERT_EQ(pixels.size(), 432 * 114);
    int ground = 0, frame = 0;
    for (qsizetype row = 0; row < pixels.size(); row += 432) {
        for (qsizetype x = row; x < row + 143 * 3; x += 3) {
            const QByteArray bgr = pixels.mid(x, 3);
            ground += bgr == QByteArray(3, char(64));
            frame += bgr == QByteArray(3, char(200));
        }
    }
    EXPECT_GT(ground, 143 * 114 / 2);
    EXPECT_GT(frame, 0);
}

// Each save dialog names its file kind's extension, which the dialog adds to a
// name given without one ("in", "slate1"), so that accepting the proposal writes
// a file the studio reads back.
TEST_F(AnimationWiring, SaveDialogsCompleteANameWithTheirExtension)
{
    put("File", "Standard", "1");
    auto w = start();
    animationOfFrames(*w, 1);
    box_.setDefaultAnswer(forms::vbNo);
    const struct {
        const char* dialog;
        std::function<void()> open;
        const char* ext;
    } saves[] = {
        {"logo", [&] { formatting::askOvlSavePath(w->CD1, w->state().CurrentFilePath); }, "ovl"},
        {"slate", [&] { w->showSlateFileDialog(true, QStringLiteral("slate1"), QStringLiteral("Save Slate")); }, "ovv"},
        {"playlist", [&] { w->choosePlaylistFile(true, QStringLiteral("in"), dir.path()); }, "ova"},
        {"animation", [&] { w->btnSAnniL->click(); }, "ovl"},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.dialog);
        const std::size_t before = dialogs_.fileRequests().size();
        dialogs_.cancelFile();
        try {
            save.open();
        } catch (const std::exception&) {
            // the cancel
        }
        ASSERT_EQ(dialogs_.fileRequests().size(), before + 1);
        EXPECT_EQ(dialogs_.fileRequests().back().kind, forms::FileDialogRequest::Kind::Save);
        EXPECT_EQ(dialogs_.fileRequests().back().defaultExt, QLatin1String(save.ext));
    }
    // The next open dialog proposes no extension of a save.
    w->showSlateFileDialog(false, QString(), QStringLiteral("Open Slate"));
    EXPECT_TRUE(dialogs_.fileRequests().back().defaultExt.isEmpty());
}

// After "Save Animation" the Animation page shows alone: the Logo page's work
// view, which the save fills with the first frame, stays behind it.
// Shows and hides of the pages while a command runs.
class PageWatch : public QObject {
public:
    explicit PageWatch(const frmStart& w)
    {
        for (QGroupBox* page : w.fdisplay)
            page->installEventFilter(this);
        pages_ = w.fdisplay;
    }
    QStringList events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            for (std::size_t i = 0; i < pages_.size(); ++i)
                if (watched == pages_[i])
                    events << QStringLiteral("%1 %2").arg(event->type() == QEvent::Show ? "show" : "hide").arg(i);
        return false;
    }

private:
    std::array<QGroupBox*, 4> pages_{};
};

TEST_F(AnimationWiring, SaveAnimationLeavesTheAnimationPageAlone)
{
    put("File", "Standard", "1");
    auto w = start();
    w->selectView(2);
    animationOfFrames(*w, 2);
    dialogs_.answerFile(dir.filePath(QStringLiteral("ANIM2.OVL")));
    box_.setDefaultAnswer(forms::vbNo);
    // The Logo page's work view never shows over the Animation page, during
    // the save nor at its "send now?" question.
    PageWatch watch(*w);
    w->btnSAnniL->click();
    EXPECT_TRUE(box_.texts().contains("Would you like to send this Logo now?"));
    EXPECT_EQ(watch.events, QStringList{});
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("ANIM2.OVL")))) << box_.texts().join(" | ").toStdString();
    QApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->fdisplay[std::size_t(i)]->isVisible(), i == 1) << i;
    EXPECT_TRUE(w->btnSAnniL->isVisible());
}
