// The time and temperature control on a small test host: byte images of the
// elements, their drag, the control's drag and its copy of the host's picture.
#include "timetempcontrol/TimeTempControl.h"

#include "common/SampleText.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const clsBytesArrPtr& list)
{
    return list->bytes().toHex(' ').toUpper();
}

// Gives the number of the VbError the step raised, or 0 when it raised none. Another kind of
// exception passes through and fails the test.
int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const vb::VbError& e) {
        return e.number();
    }
    return 0;
}

// A host form with a picture whose every pixel tells its place.
class ControlTest : public ::testing::Test {
protected:
    // The picture is set and the control moved before SetSize, because SetSize repaints at once
    // from the part of the picture under the control. The control is a child widget, so host
    // deletes it.
    ControlTest()
    {
        host.resize(800, 600);
        picture = QImage(800, 600, QImage::Format_RGB32);
        // Red and green hold x and y modulo 256, and blue tells the 256-pixel tiles apart: (300,
        // 270) gives red 44, green 14 and blue 1 * 16 + 1 = 17. No two pixels share a colour, so a
        // copy shifted by one pixel is noticed.
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + (y / 256)));
        control = new TimeTempControl(&host);
        control->setBackGround(picture);
        control->move(100, 50);
        control->SetSize(1);
    }

    // Counts RenderBackground of an element.
    int watch(const std::shared_ptr<clsTextType>& e)
    {
        QObject::connect(e.get(), &clsTextType::RenderBackground, &host, [this] { ++renders; });
        // The total so far; a test takes it off the later total to count just its own repaints.
        return renders;
    }

    QWidget host;
    QImage picture;
    TimeTempControl* control = nullptr;
    int renders = 0;
};

} // namespace

TEST(BytesList, NewListsKeysAndReDim)
{
    clsBytesArr list;
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item("1")->Val, 0);
    list.ArrReDim(8, 0);
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.bytes(), QByteArray(8, '\0'));
    list.Item("7")->Val = 9;
    EXPECT_EQ(list.Item(8)->Val, 9); // key "7" is position 8
    EXPECT_EQ(errorOf([&] { list.Item("8"); }), vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([&] { list.Item(9); }), vb::ErrInvalidCall);
    // 0 and 256 lie just outside the allowed range. The size is checked before the list is
    // cleared, so the eight bytes remain.
    for (int size : {0, 256, -1}) {
        EXPECT_EQ(errorOf([&] { list.ArrReDim(size, 1); }), vb::ErrOverflow) << size;
        EXPECT_EQ(list.Count(), 8); // left as it was
    }
    list.ArrReDim(255, 3);
    EXPECT_EQ(list.Item("254")->Val, 3);
}

TEST(ControlElement, ColourImageOfEachColourAndKey)
{
    struct Row {
        std::int32_t colour;
        std::int32_t key;
        const char* bytes;
    };
    // The last two bytes are the key scaled to 1023: 100 gives 1023 = 03 FF, 50 gives 511 = 01 FF
    // and 0 gives 00 00. The first six follow the colour, as the three rows for 16777215 show.
    const Row rows[] = {
        {16777215, 100, "03 AC 02 00 02 00 03 FF"}, {0, 100, "00 40 02 00 02 00 03 FF"},
        {255, 100, "01 46 01 69 03 C0 03 FF"},      {16777215, 0, "03 AC 02 00 02 00 00 00"},
        {16777215, 50, "03 AC 02 00 02 00 01 FF"},
    };
    for (const Row& r : rows) {
        clsTextType e;
        e.setKey(r.key);
        e.setForeColor(r.colour);
        EXPECT_EQ(hex(e.fg()), QByteArray(r.bytes)) << r.colour << " at " << r.key;
    }
    // The key reaches the image with the next colour only.
    clsTextType e;
    // The image is built with the key of this moment, so the 0 set afterwards leaves 03 FF at its
    // end.
    e.setForeColor(16777215);
    e.setKey(0);
    EXPECT_EQ(hex(e.fg()), "03 AC 02 00 02 00 03 FF");
    // A system colour is refused; the image stays and nothing is repainted.
    int renders = 0;
    QObject::connect(&e, &clsTextType::RenderBackground, [&] { ++renders; });
    // The value is stored before the check raises, so ForeColor gives it back although the image
    // still belongs to 16777215. The signal comes after the check and isn't reached.
    EXPECT_EQ(errorOf([&] { e.setForeColor(-2147483643); }), vb::ErrOverflow);
    EXPECT_EQ(e.ForeColor(), -2147483643);
    EXPECT_EQ(hex(e.fg()), "03 AC 02 00 02 00 03 FF");
    EXPECT_EQ(renders, 0);
}

TEST(ControlElement, PositionSizeModeAndFormatImages)
{
    clsTextType e;
    struct Row {
        std::int32_t value;
        const char* bytes;
    };
    // The high byte comes first: 300 = 1 * 256 + 44 gives 01 2C. A negative value is stored as 255
    // and value + 256, so -10 ends in 246 = F6, and -256 is the lowest that fits.
    for (const Row& r :
         {Row{-10, "FF F6"}, Row{200, "00 C8"}, Row{-1, "FF FF"}, Row{300, "01 2C"}, Row{-256, "FF 00"}}) {
        e.setH(r.value);
        e.setV(r.value);
        EXPECT_EQ(hex(e.HBytes()), r.bytes) << r.value;
        EXPECT_EQ(hex(e.VBytes()), r.bytes) << r.value;
    }
    // -300 writes its first byte, 255, before it is refused; 65536 would need a first byte of 256
    // and is refused before anything is written.
    EXPECT_EQ(errorOf([&] { e.setV(-300); }), vb::ErrOverflow);
    EXPECT_EQ(hex(e.VBytes()).left(2), "FF");
    EXPECT_EQ(errorOf([&] { e.setH(65536); }), vb::ErrOverflow);
    e.setFontSize(300);
    EXPECT_EQ(hex(e.FontSizeBytes()), "01 2C");
    e.setMode(7);
    EXPECT_EQ(hex(e.ModeBytes()), "00 07");
    e.settxtFormat(2);
    EXPECT_EQ(hex(e.txtFormatBytes()), "00 02");
    EXPECT_EQ(e.DisplayText(), QStringLiteral("-10") + QChar(0x00B0) + "C");
    e.settxtFormat(7); // no sample of its own: the last one stays
    EXPECT_EQ(e.DisplayText(), QStringLiteral("-10") + QChar(0x00B0) + "C");
    EXPECT_EQ(hex(e.Resrved()), "00 00 00 00 00 00");
    EXPECT_EQ(hex(e.HeaderName()), "00 00 00 00");
    EXPECT_EQ(hex(e.HeaderLength()), "00 00 00 00");
    // Without a canvas the position of the box cannot be read.
    clsTextType fresh;
    // HBytes has to work the position out from the box here. On e the same call succeeded because
    // setH had already made the image.
    EXPECT_EQ(errorOf([&] { fresh.HBytes(); }), vb::ErrObjectNotSet);
}

TEST(ControlElement, FontNameAndDateImages)
{
    clsTextType e;
    e.setFontName("Default Font");
    EXPECT_EQ(e.FontName(), "Font");
    EXPECT_EQ(e.FontNameBytes()->bytes(), QByteArray("Font") + QByteArray(28, '\0'));
    // The longer name goes first to show that the shorter one leaves none of its letters behind.
    e.setFontName("DejaVu Sans");
    e.setFontName("Abc");
    EXPECT_EQ(e.FontNameBytes()->bytes(), QByteArray("Abc") + QByteArray(29, '\0'));
    EXPECT_EQ(errorOf([&] { e.setFontName(QString(40, 'x')); }), vb::ErrInvalidCall);
    EXPECT_EQ(e.FontNameBytes()->bytes(), QByteArray(32, 'x'));

    clsTextType date;
    // The type comes before the format, because setDateformat makes the sample for the type the
    // element has at that moment.
    date.setTextType(2);
    date.setDateformat("%Y-%m-%d");
    const QByteArray today = QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
    EXPECT_EQ(date.DisplayText(), QString::fromLatin1(today));
    EXPECT_EQ(date.DateFormatBytes()->bytes(), today + QByteArray(96 - today.size(), '\0'));
    clsTextType clock;
    clock.setTextType(1);
    clock.settxtFormat(0);
    EXPECT_TRUE(clock.DisplayText().isEmpty());
}

TEST_F(ControlTest, SizesAndPlacesOfTheBoxes)
{
    EXPECT_EQ(control->size(), QSize(256, 256));
    EXPECT_EQ(control->picBackground->geometry(), QRect(0, 0, 256, 256));
    EXPECT_EQ(control->imgTemperature->y(), 64);
    control->SetSize(2);
    EXPECT_EQ(control->size(), QSize(512, 128));
    EXPECT_EQ(control->imgTemperature->y(), 32);
    EXPECT_EQ(control->imgDigitalClock->y(), 64);
    EXPECT_EQ(control->imgDate->y(), 96);
    EXPECT_EQ(control->imgDate->x(), (512 - 178) / 2);
    control->imgDate->move(5, 6);
    control->SetSize(3);
    EXPECT_EQ(control->size(), QSize(512, 128));
    EXPECT_EQ(control->imgDate->pos(), QPoint(5, 6));

    TimeTempControl orphan;
    EXPECT_EQ(errorOf([&] { orphan.SetSize(1); }), 438);
}

TEST_F(ControlTest, BackgroundIsTheHostsPictureOnePixelUpAndLeft)
{
    control->CopyImage();
    const QImage shown = control->picBackground->surface().image();
    ASSERT_EQ(shown.size(), QSize(256, 256));
    // The control stands at (100, 50), so its corner shows (99, 49). Point (255, 255) shows (354,
    // 304), which lies in another tile, so blue is checked too. The mask drops the alpha byte.
    for (QPoint p : {QPoint(0, 0), QPoint(17, 200), QPoint(255, 255)})
        EXPECT_EQ(shown.pixel(p) & 0xFFFFFF, picture.pixel(p + QPoint(99, 49)) & 0xFFFFFF) << p.x() << "," << p.y();
}

TEST_F(ControlTest, SwitchingElementsOnDrawsTheirTextsAndRepaints)
{
    std::uint8_t mode = 1;
    // This colour has red in its low byte, while the image's pixels below have it in the high one:
    // 0x0000FF here is 0xFF0000 there.
    control->ToggleTemperature(1, int(0x0000FF), "DejaVu Sans", 20, 2, mode);
    std::shared_ptr<clsTextType> t = control->Temperature();
    // The host is never shown, so isVisible would be false; isVisibleTo asks whether the box would
    // show along with the control.
    EXPECT_TRUE(control->imgTemperature->isVisibleTo(control));
    EXPECT_EQ(t->TextType(), 0);
    EXPECT_EQ(hex(t->ModeBytes()), "00 01");
    const QSize text = sampletext::extent("DejaVu Sans", 20, t->DisplayText());
    EXPECT_EQ(control->imgTemperature->size(), text);

    // Red text appears only inside the box.
    const QImage shown = control->picBackground->surface().image();
    const QRect box = control->imgTemperature->geometry();
    int red = 0;
    // The picture has one pure red pixel, at (255, 0), and the part under the control starts at
    // row 49, so the red pixels counted here come from the text.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000) {
                ++red;
                EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(red, 20);

    // A second switch-on changes nothing; a change of a value repaints.
    const int before = watch(t);
    control->ToggleTemperature(1, 0, "DejaVu Serif", 30, 1, mode);
    EXPECT_EQ(t->FontName(), "DejaVu Sans");
    t->setFontSize(22);
    t->setDisplayText("x");
    t->setFontName("DejaVu Sans");
    t->setForeColor(0);
    t->settxtFormat(3);
    t->setDateformat("%d");
    EXPECT_EQ(renders - before, 6);
    // None of these three asks for a repaint: the drawing doesn't use what they change.
    t->setKey(5);
    t->setMode(0);
    t->setH(1);
    EXPECT_EQ(renders - before, 6);

    // Off: the control lets go; the host's reference keeps it alive.
    control->ToggleTemperature(0, 0, QString(), 0, 0, mode);
    // Still visible, because the element's destructor hides the box and t holds the last
    // reference.
    EXPECT_TRUE(control->imgTemperature->isVisibleTo(control));
    t.reset();
    EXPECT_FALSE(control->imgTemperature->isVisibleTo(control));
}

TEST_F(ControlTest, ElementDragMovesTheBoxByThePointersPixels)
{
    std::uint8_t mode = 0;
    control->ToggleDigitalClock(1, 0xFFFFFF, "DejaVu Sans", 16, 2, mode);
    std::shared_ptr<clsTextType> clock = control->DigitalClock();
    const int before = watch(clock);
    TextImageBox* box = control->imgDigitalClock;
    const QPoint start = box->pos();
    clock->mvarImageBox_MouseDown(3, 4);
    EXPECT_TRUE(box->border());
    clock->mvarImageBox_MouseMove(8, 9);
    EXPECT_EQ(box->pos(), start + QPoint(5, 5));
    clock->mvarImageBox_MouseUp();
    EXPECT_EQ(renders - before, 1);
    EXPECT_FALSE(box->border()); // the repaint draws the text and takes the frame off

    // The position image from the box's place: centred horizontally gives 0.
    box->setGeometry((256 - 100) / 2, 60, 100, 30);
    clock->mvarImageBox_MouseDown(0, 0);
    // MouseDown resized the box to its text, so the 100 x 30 geometry is set again. Horizontally
    // that is 78 + 50 - 128 = 0.
    box->setGeometry((256 - 100) / 2, 60, 100, 30);
    clock->mvarImageBox_MouseUp();
    EXPECT_EQ(hex(clock->HBytes()), "00 00");
    // a = 60 + 60 / 3 = 80; V = 128 - 80 = 48.
    EXPECT_EQ(hex(clock->VBytes()), "00 30");
    EXPECT_EQ(clock->V(), 0); // the assigned value is kept apart

    // Held at the edges.
    clock->mvarImageBox_MouseDown(0, 0);
    // From 10 a step of -50 would end at -40 and is held at 0; from there a step of 500 would pass
    // the right edge, so the box stops at 156.
    box->setGeometry(10, 10, 100, 30);
    clock->mvarImageBox_MouseMove(-50, 0);
    EXPECT_EQ(box->x(), 0);
    clock->mvarImageBox_MouseMove(500, 0);
    EXPECT_EQ(box->x(), 256 - 100);
}

TEST_F(ControlTest, ControlDragStaysInsideItsHost)
{
    // From (100, 50) the pointer's way of (5, 10) leads to (105, 60). The later moves keep the
    // press's y of 10, so just x changes.
    control->picBackground_MouseDown(10, 10);
    control->picBackground_MouseMove(15, 20);
    EXPECT_EQ(control->pos(), QPoint(105, 60));
    control->picBackground_MouseMove(-500, 10);
    EXPECT_EQ(control->x(), 0);
    control->picBackground_MouseMove(2000, 10);
    EXPECT_EQ(control->x(), 800 - 256);
    control->picBackground_MouseUp();
    // Were the drag still on, this move would take the control from 544 to 534.
    control->picBackground_MouseMove(0, 0);
    EXPECT_EQ(control->x(), 800 - 256);
    // The background follows the new place.
    const QImage shown = control->picBackground->surface().image();
    EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, picture.pixel(control->x() - 1, control->y() - 1) & 0xFFFFFF);

    // Through real pointer events on the background.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The event passes through the control's event filter, which is how a pointer reaches
    // picBackground_MouseDown.
    QCoreApplication::sendEvent(control->picBackground, &press);
    QMouseEvent moveBy(QEvent::MouseMove, QPointF(10, 25), QPointF(10, 25), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
    const QPoint at = control->pos();
    QCoreApplication::sendEvent(control->picBackground, &moveBy);
    EXPECT_EQ(control->pos(), at + QPoint(-10, 5));
}

TEST_F(ControlTest, ReadingAnElementThatIsOffMakesABareOne)
{
    // Reading the element fills its place, so the switch-on below returns early and gives it
    // neither canvas nor values.
    std::shared_ptr<clsTextType> t = control->Temperature();
    EXPECT_EQ(t->Canvas(), nullptr);
    std::uint8_t mode = 0;
    control->ToggleTemperature(1, 0, "DejaVu Sans", 12, 1, mode); // already on: nothing
    EXPECT_TRUE(t->FontName().isEmpty());
    t->setFontName("DejaVu Sans");
    t->setDisplayText("A");
    // With name, text and size all set, the element now tries to draw on each repaint. That
    // failure is caught where the signal is received, so setFontSize returns normally.
    t->setFontSize(12);
    EXPECT_EQ(hex(t->FontSizeBytes()), "00 0C");
    // Drawing it fails: it has no canvas. Switching the date off while off only repaints.
    EXPECT_EQ(errorOf([&] { control->ToggleDate(0, 0, QString(), 0, QString(), mode); }), vb::ErrObjectNotSet);
    EXPECT_EQ(errorOf([&] { t->DrawImgText(); }), vb::ErrObjectNotSet);
}
