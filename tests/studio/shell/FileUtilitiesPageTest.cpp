// The logo details on the File Utilities page: "Preview Select" reads a logo
// file into the detail frames; a cancelled or failed pick keeps the main frame.
#include "tests/studio/shell/ShellFixture.h"

#include "common/logofile/LogoFile.h"
#include "tests/common/logofile/SampleLogo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

namespace {

// Drives the logo page of a real frmStart through its bPreSel button, with a fake answering the
// file dialog, and checks the frames, labels and send button that result. SetUp writes a complete
// logo file to a temporary folder, write() adds further files there, and pick() queues a path and
// clicks the button. Widgets on the page are looked up by object name under fdisplay[0]. The tests
// cover a file with every section, a cancelled or unreadable pick after a good one, and pixel data
// one byte short.
class FileUtilitiesPage : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Stored before any test calls start(), so the setting is in place when the window is
        // built.
        put("Settings", "NetworkDiagnosis", "0");
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        full = write(QStringLiteral("FULL.OVL"), logofile::serializeLogoFile(sample::everySection(2)));
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        // ASSERT_TRUE cannot be used here, because it returns void and this function returns a
        // path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Leaving the function destroys f, which flushes and closes the file, so the caller can
        // have it read at once.
        return path;
    }
    void pick(frmStart& w, const QString& path)
    {
        // The answer has to be queued first: click() runs the button's handler before it returns.
        dialogs.answerFile(path);
        w.bPreSel->click();
        QApplication::processEvents();
    }
    template <typename T>
    static T* child(const frmStart& w, const QString& name)
    {
        // The search goes through all levels below the page and gives null when the name is absent
        // or the widget is of another type.
        return w.fdisplay[0]->findChild<T*>(name);
    }
    static QGroupBox* frame(const frmStart& w, int i)
    {
        return child<QGroupBox>(w, QStringLiteral("fPreview(%1)").arg(i));
    }
    static QString value(const frmStart& w, int i)
    {
        const QLabel* label = child<QLabel>(w, QStringLiteral("lPrevInfo(%1)").arg(i));
        // A missing label becomes a readable text mismatch instead of a null dereference.
        return label ? label->text() : QStringLiteral("<missing>");
    }

    forms::FakeCommonDialogs dialogs;
    // Declared after dialogs because members are destroyed in reverse order: the fake must outlive
    // the guard that refers to it.
    forms::ServiceGuard<forms::CommonDialogService> dialogGuard{dialogs};
    QTemporaryDir dir;
    QString full;
};

// Visible children of a widget lie inside it and do not overlap one another.
void expectLaidOut(const QWidget* parent)
{
    std::vector<const QWidget*> shown;
    // Only direct children are compared, since their geometry shares the parent's coordinates.
    // isVisibleTo ignores whether the parent itself is on screen.
    for (const QObject* o : parent->children())
        if (const auto* c = qobject_cast<const QWidget*>(o); c && c->isVisibleTo(parent) && !c->isWindow())
            shown.push_back(c);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]->objectName().toStdString());
        EXPECT_TRUE(parent->rect().contains(shown[i]->geometry())) << "outside " << parent->objectName().toStdString();
        // Starting at i + 1 tests each pair once. Widgets may touch: one at x 0 with width 10
        // covers pixels 0 to 9, so a neighbour at x 10 does not intersect it.
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << "overlaps " << shown[j]->objectName().toStdString();
    }
}

} // namespace

TEST_F(FileUtilitiesPage, ALogoWithEveryElementShowsItsElementFrames)
{
    auto w = start();
    w->selectView(3);
    pick(*w, full);
    ASSERT_TRUE(w->state().LogoFileLoaded) << box_.texts().join(QLatin1Char('|')).toStdString();

    const std::pair<int, const char*> frames[] = {{0, "Logo Details"},
                                                  {1, "Temperature Logo Details"},
                                                  {3, "Digital Clock Logo Details"},
                                                  {4, "Analog Clock Logo Details"}};
    for (const auto& [i, caption] : frames) {
        SCOPED_TRACE(caption);
        QGroupBox* f = frame(*w, i);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->title(), QLatin1String(caption));
        // isVisible() also requires every ancestor to be shown, so this fails if the page is not
        // the one in view.
        EXPECT_TRUE(f->isVisible());
    }
    const std::pair<int, const char*> values[] = {
        {11, "25\u00B0C"},
        {12, "100"},
        {13, "-10"},
        {14, "Medium"},
        {16, "Arial"},
        {20, "00:00:00 AM"},
        {25, "Utopia-Regular"},
        {26, "Hours, Minutes and Seconds"},
        {27, "4"},
        {28, "3"},
    };
    // The degree sign takes two bytes in UTF-8; a Latin-1 conversion would turn it into two
    // characters.
    for (const auto& [i, text] : values)
        EXPECT_EQ(value(*w, i), QString::fromUtf8(text)) << "lPrevInfo(" << i << ")";
    const std::pair<int, const char*> titles[] = {
        {11, "Format"}, {16, "Font Name"}, {20, "Format"}, {27, "Radius"}, {31, "Seconds Color"}};
    for (const auto& [i, text] : titles) {
        const QLabel* title = child<QLabel>(*w, QStringLiteral("lInfoTitle(%1)").arg(i));
        ASSERT_TRUE(title) << "lInfoTitle(" << i << ")";
        EXPECT_EQ(title->text(), QLatin1String(text));
    }
    // The offset is spread over three labels, the sign first and then two numbers that keep their
    // leading zero.
    const QStringList offsets{"-", "05", "30"};
    for (int i = 0; i < offsets.size(); ++i) {
        const QLabel* box = child<QLabel>(*w, QStringLiteral("lblTimeOffset(%1)").arg(i));
        ASSERT_TRUE(box) << "lblTimeOffset(" << i << ")";
        EXPECT_EQ(box->text(), offsets[i]);
    }
    const QLabel* minutes = child<QLabel>(*w, QStringLiteral("lPrevInfo(30)"));
    ASSERT_TRUE(minutes);
    // This label shows its value as a background colour, so the palette is checked instead of the
    // text.
    EXPECT_EQ(minutes->palette().color(QPalette::Window), QColor(255, 0, 0));
    const QCheckBox* animation = child<QCheckBox>(*w, QStringLiteral("cAnimation"));
    ASSERT_TRUE(animation);
    EXPECT_TRUE(animation->isChecked());

    // The clock frame stands right of the temperature frame, the analog clock frame below the main one.
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        // Lets the pending layout work finish before positions are read.
        QApplication::processEvents();
        // Positions are mapped to the page so that frames in different containers compare. The
        // mapped point is one past the last pixel: with frame 1 at x 10 and 200 wide it is 210,
        // and frame 3 must start at 211 or later.
        EXPECT_GT(frame(*w, 3)->mapTo(w->fdisplay[0], QPoint(0, 0)).x(),
                  frame(*w, 1)->mapTo(w->fdisplay[0], QPoint(frame(*w, 1)->width(), 0)).x());
        EXPECT_EQ(frame(*w, 3)->mapTo(w->fdisplay[0], QPoint(0, 0)).y(),
                  frame(*w, 1)->mapTo(w->fdisplay[0], QPoint(0, 0)).y());
        // Touching is allowed here: a main frame at y 0 with height 300 lets the analog clock
        // frame start at y 300.
        EXPECT_GE(frame(*w, 4)->mapTo(w->fdisplay[0], QPoint(0, 0)).y(),
                  frame(*w, 0)->mapTo(w->fdisplay[0], QPoint(0, frame(*w, 0)->height())).y());
        for (int i : {1, 3, 4})
            expectLaidOut(frame(*w, i));
        expectLaidOut(w->fdisplay[0]);
    }
}

TEST_F(FileUtilitiesPage, ACancelledOrFailedPickKeepsTheMainFrame)
{
    // The explicit length is needed because of the embedded zero byte; without it the array would
    // end after four bytes.
    const QString broken = write(QStringLiteral("BROKEN.OVL"), QByteArray("OVL\x1A\x00\x02", 6));
    struct Case {
        const char* name;
        std::function<void(frmStart&)> pick;
    };
    const Case cases[] = {
        {"cancelled",
         [&](frmStart& w) {
             dialogs.cancelFile();
             w.bPreSel->click();
         }},
        {"unreadable", [&](frmStart& w) { pick(w, broken); }},
    };
    auto w = start();
    w->selectView(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a good pick, so the element frames are up beforehand and their
        // disappearance is the work of the second pick.
        pick(*w, full);
        ASSERT_TRUE(w->state().LogoFileLoaded);
        c.pick(*w);
        QApplication::processEvents();
        QGroupBox* main = frame(*w, 0);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->title(), QStringLiteral("Logo Details"));
        EXPECT_TRUE(main->isVisible());
        for (int i : {1, 3, 4}) {
            // A frame that does not exist passes as well as a hidden one.
            if (QGroupBox* f = frame(*w, i)) {
                EXPECT_FALSE(f->isVisible()) << "fPreview(" << i << ")";
            }
        }
        // Holds after a cancel too: the logo picked before it does not remain ready to send.
        EXPECT_FALSE(w->btnSendCommand->isEnabled());
    }
}

// A logo of each pixel layout the system writes is taken and can be sent; the
// same file cut one byte short of its pixel data is refused with the reason,
// Send stays disabled and the file is not touched (not even padded).
TEST_F(FileUtilitiesPage, ALogoCutInsideItsPixelDataCannotBeSent)
{
    auto w = start();
    w->selectView(3);
    for (const sample::PixelLayoutCase& c : sample::pixelLayouts()) {
        SCOPED_TRACE(c.name);
        const QByteArray whole = logofile::serializeLogoFile(c.contents);
        // Loading the whole file first also means that the refusal below has to clear a loaded
        // state, not merely leave an empty one.
        pick(*w, write(QStringLiteral("WHOLE.OVL"), whole));
        ASSERT_TRUE(w->state().LogoFileLoaded);
        EXPECT_TRUE(w->btnSendCommand->isEnabled());

        box_.clear();
        // The last byte of the file belongs to the pixel data, so a layout that needs 1000 bytes
        // must be reported as holding 999.
        const QByteArray cut = whole.left(whole.size() - 1);
        const QString path = write(QStringLiteral("CUT.OVL"), cut);
        pick(*w, path);
        EXPECT_FALSE(w->state().LogoFileLoaded);
        EXPECT_FALSE(w->btnSendCommand->isEnabled());
        // Fatal on purpose, as the next line indexes the first text.
        ASSERT_EQ(box_.texts().size(), 1);
        EXPECT_TRUE(box_.texts()[0].contains(QStringLiteral("its pixel data holds %1 bytes").arg(c.neededBytes - 1)))
            << box_.texts()[0].toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), cut);
    }
}
