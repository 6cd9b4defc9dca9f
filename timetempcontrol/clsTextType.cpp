/*
 * Keeps one sample text: its values, the byte images of its fields and its box on the canvas. A
 * setter stores its value, brings the bytes up to date and, for values that affect the drawing,
 * sends RenderBackground; the owner answers by repainting and calling DrawImgText. Images that no
 * setter has made are made when first read. Dragging moves the box alone, and its release asks for
 * a repaint and then works out the position bytes from the box's place. Canvas and box must both
 * be set before the text is measured, dragged or drawn.
 */
#include "timetempcontrol/clsTextType.h"

#include "common/SampleText.h"
#include "common/clsDateFormatter.h"
#include "common/logofile/LogoEncoding.h"
#include "platform/charset/Charset.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "timetempcontrol/TimeTempLogging.h"

#include <QMouseEvent>

namespace {

const QString kSource = QStringLiteral("clsTextType");

int whole(double value)
{
    return int(vb::CLng(value));
}

clsBytesArrPtr zeros(int count)
{
    auto list = std::make_shared<clsBytesArr>();
    list->ArrReDim(count, 0);
    return list;
}

// The list is made once and then changed in place, so a host that holds it sees later values. The
// count matters only when the list is made.
clsBytesArrPtr& made(clsBytesArrPtr& slot, int count)
{
    if (!slot)
        slot = zeros(count);
    return slot;
}

// A value of -256 to 65535 as the setters store it: a negative one as 255 and
// value + 256, others as value \ 256 and value mod 256. Error 6 outside,
// after the first byte of a negative value.
void storeSetterWord(clsBytesArr& list, std::int32_t value)
{
    if (value < 0) {
        list.setByte(0, 255);
        if (value < -256)
            vb::raise(vb::ErrOverflow, kSource);
        list.setByte(1, std::uint8_t(value + 256));
        return;
    }
    // 65535 gives 255 and 255; 65536 / 256 is 256 and is refused before any byte is written.
    if (value / 256 > 255)
        vb::raise(vb::ErrOverflow, kSource);
    list.setByte(0, std::uint8_t(value / 256));
    list.setByte(1, std::uint8_t(value % 256));
}

// The text's ANSI codes from byte 0, zeros after; cut to the list's length
// with error 5 for a longer text.
void storeText(clsBytesArr& list, const QString& text)
{
    const QByteArray ansi = charset::toAnsi(text);
    const int n = list.Count();
    for (int i = 0; i < n; ++i)
        list.setByte(i, i < ansi.size() ? std::uint8_t(ansi[i]) : 0);
    if (ansi.size() > n)
        vb::raise(vb::ErrInvalidCall, kSource);
}

} // namespace

// ---- the image box ----

TextImageBox::TextImageBox(QWidget* parent) : QFrame(parent)
{
    setBorder(true);
    hide();
}

void TextImageBox::setBorder(bool on)
{
    setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);
}

void TextImageBox::mousePressEvent(QMouseEvent* event)
{
    if (mouseDown)
        mouseDown(float(event->position().x()), float(event->position().y()));
    // Accepted even without a handler: otherwise Qt would pass the press on to the parent, and on
    // the control's background it would start a drag of the whole control.
    event->accept();
}

void TextImageBox::mouseMoveEvent(QMouseEvent* event)
{
    if (mouseMove)
        mouseMove(float(event->position().x()), float(event->position().y()));
    event->accept();
}

void TextImageBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseUp)
        mouseUp(float(event->position().x()), float(event->position().y()));
    event->accept();
}

// ---- the element ----

clsTextType::clsTextType() = default;

clsTextType::~clsTextType()
{
    // The handlers hold a pointer to this element and the box can outlive it, so they must go when
    // the element goes.
    if (imageBox_) {
        imageBox_->hide();
        imageBox_->mouseDown = nullptr;
        imageBox_->mouseMove = nullptr;
        imageBox_->mouseUp = nullptr;
    }
}

void clsTextType::setImageBox(TextImageBox* box)
{
    imageBox_ = box;
    if (!box)
        return;
    box->show();
    // An exception never leaves a pointer event: a failed step leaves the element as it was.
    auto guarded = [](auto step) {
        try {
            step();
        } catch (const vb::VbError& e) {
            qCDebug(lcTimeTemp) << "clsTextType::setImageBox: step failed:" << e.what();
        }
    };
    box->mouseDown = [this, guarded](float x, float y) { guarded([&] { mvarImageBox_MouseDown(x, y); }); };
    box->mouseMove = [this, guarded](float x, float y) { guarded([&] { mvarImageBox_MouseMove(x, y); }); };
    box->mouseUp = [this, guarded](float, float) { guarded([&] { mvarImageBox_MouseUp(); }); };
}

void clsTextType::setDateformat(const QString& value)
{
    dateformat_ = value;
    buildSample();
    emit RenderBackground(textType_);
}

void clsTextType::setMode(std::uint8_t value)
{
    mode_ = value;
    clsBytesArr& bytes = *made(modeBytes_, 2);
    bytes.setByte(0, 0);
    bytes.setByte(1, value);
}

void clsTextType::setV(std::int32_t value)
{
    // Stored before the range check, so the value is kept even when error 6 follows. The box isn't
    // moved and no repaint is asked for.
    v_ = value;
    storeSetterWord(*made(vBytes_, 2), value);
}

void clsTextType::setH(std::int32_t value)
{
    h_ = value;
    storeSetterWord(*made(hBytes_, 2), value);
}

void clsTextType::settxtFormat(std::uint8_t value)
{
    txtFormat_ = value;
    // The sample must be ready before the signal, whose receiver may draw it at once.
    buildSample();
    clsBytesArr& bytes = *made(txtFormatBytes_, 2);
    bytes.setByte(0, 0);
    bytes.setByte(1, value);
    emit RenderBackground(textType_);
}

void clsTextType::setFontSize(std::int16_t value)
{
    fontSize_ = value;
    storeSetterWord(*made(fontSizeBytes_, 2), value);
    emit RenderBackground(textType_);
}

void clsTextType::setDisplayText(const QString& value)
{
    displayText_ = value;
    emit RenderBackground(textType_);
}

void clsTextType::setForeColor(std::int32_t value)
{
    // A system colour is kept as the value, but the next step raises, so the signal isn't sent.
    foreColor_ = value;
    buildColourImage();
    emit RenderBackground(textType_);
}

void clsTextType::setFontName(const QString& value)
{
    fontName_ = value == QLatin1String("Default Font") ? QStringLiteral("Font") : value;
    storeText(*made(fontNameBytes_, 32), fontName_);
    emit RenderBackground(textType_);
}

void clsTextType::buildColourImage()
{
    // System colours (negative) have no RGB value here.
    if (foreColor_ < 0)
        vb::raise(vb::ErrOverflow, kSource);
    // Scales 100 to 1023: a key of 50 gives 51150 / 100 = 511. The 64-bit product can't overflow,
    // and the greatest key whose result fits 16 bits is 6406, giving 65533. Both checks come
    // before the image is touched, so a refused colour leaves it whole.
    const std::int64_t k = std::int64_t(key_) * 1023 / 100;
    if (k < 0 || k > 0xFFFF)
        vb::raise(vb::ErrOverflow, kSource);
    logofile::EightByteColour colour = logofile::colourToEightByte(std::uint32_t(foreColor_), std::uint16_t(k));
    const std::array<std::uint8_t, 8> bytes = colour.bytes();
    clsBytesArr& list = *made(fg_, 8);
    for (int i = 0; i < 8; ++i)
        list.setByte(i, bytes[std::size_t(i)]);
}

void clsTextType::buildSample()
{
    const QChar degree(0x00B0);
    // The text follows type and format together. A format without a case keeps the last text, and
    // 0 empties it, which stops the drawing.
    if (textType_ == 0) {
        switch (txtFormat_) {
        case 0: displayText_.clear(); break;
        case 1: displayText_ = QStringLiteral("-10C"); break;
        case 2: displayText_ = QStringLiteral("-10") + degree + QLatin1Char('C'); break;
        case 3: displayText_ = QStringLiteral("-10"); break;
        case 4: displayText_ = QStringLiteral("110F"); break;
        case 5: displayText_ = QStringLiteral("110") + degree + QLatin1Char('F'); break;
        case 6: displayText_ = QStringLiteral("110"); break;
        default: break;
        }
    } else if (textType_ == 1) {
        switch (txtFormat_) {
        case 0: displayText_.clear(); break;
        case 1: displayText_ = QStringLiteral("HH:MM:SS:FF"); break;
        case 2: displayText_ = QStringLiteral("HH:MM:SS"); break;
        case 3: displayText_ = QStringLiteral("HH:MM"); break;
        default: break;
        }
    } else if (textType_ == 2) {
        displayText_ = clsDateFormatter().FormatDate(dateformat_);
        storeText(*made(dateFormatBytes_, 96), displayText_);
    }
}

clsBytesArrPtr clsTextType::fg()
{
    // Built at the first read if no colour was set before, then kept; a new key gets in only when
    // setForeColor runs again.
    if (!fg_) {
        buildColourImage();
    }
    return fg_;
}

clsBytesArrPtr clsTextType::DateFormatBytes()
{
    return made(dateFormatBytes_, 96);
}
clsBytesArrPtr clsTextType::HeaderLength()
{
    return made(headerLength_, 4);
}
clsBytesArrPtr clsTextType::HeaderName()
{
    return made(headerName_, 4);
}
clsBytesArrPtr clsTextType::Resrved()
{
    return made(resrved_, 6);
}
clsBytesArrPtr clsTextType::ModeBytes()
{
    return made(modeBytes_, 2);
}
clsBytesArrPtr clsTextType::FontSizeBytes()
{
    return made(fontSizeBytes_, 2);
}
clsBytesArrPtr clsTextType::txtFormatBytes()
{
    return made(txtFormatBytes_, 2);
}

clsBytesArrPtr clsTextType::FontNameBytes()
{
    if (!fontNameBytes_) {
        fontNameBytes_ = zeros(32);
        storeText(*fontNameBytes_, fontName_);
    }
    return fontNameBytes_;
}

clsBytesArrPtr clsTextType::VBytes()
{
    // The box's place gives both images at once, so this writes the horizontal one too.
    if (!vBytes_)
        buildPositionImages();
    return vBytes_;
}

clsBytesArrPtr clsTextType::HBytes()
{
    if (!hBytes_)
        buildPositionImages();
    return hBytes_;
}

void clsTextType::requireCanvas() const
{
    if (!canvas_ || !imageBox_)
        vb::raise(vb::ErrObjectNotSet, kSource);
}

void clsTextType::buildPositionImages()
{
    requireCanvas();
    const QRect box = imageBox_->geometry();
    const double canvasWidth = canvas_->width();
    const double canvasHeight = canvas_->height();
    // h is the distance of the box's middle from the canvas's middle, positive to the right; v is
    // taken from a line two thirds down the box, positive upwards. On a 256 x 256 canvas a 100 x
    // 30 box at (10, 10) gives h = 10 + 50 - 128 = -68 and a = 10 + 20 = 30, so v = 128 - 30 = 98.
    const int a = whole(box.top() + whole(2.0 * box.height()) / 3);
    const int h = whole(box.left() + whole(box.width()) / 2 - whole(canvasWidth) / 2);
    const int v = whole(canvasHeight / 2 - a);
    auto store = [](clsBytesArrPtr& slot, int value) {
        clsBytesArr& list = *made(slot, 2);
        // Two's complement, so -68 becomes FF BC. Unlike storeSetterWord this takes values below
        // -256: -300 becomes FE D4.
        const auto word = std::uint16_t(value);
        list.setByte(0, std::uint8_t(word >> 8));
        list.setByte(1, std::uint8_t(word & 0xFF));
    };
    store(hBytes_, h);
    store(vBytes_, v);
}

void clsTextType::SetImageSize()
{
    requireCanvas();
    const QSize size = sampletext::extent(fontName_, fontSize_, displayText_);
    imageBox_->resize(size);
    // The frame marks the box during a drag; DrawImgText takes it off again.
    imageBox_->setBorder(true);
}

void clsTextType::DrawImgText()
{
    // Tested before the canvas, so an element whose values are still being filled in is passed
    // over without an error.
    if (fontName_.isEmpty() || fontSize_ == 0 || displayText_.isEmpty())
        return;
    requireCanvas();
    imageBox_->setBorder(false);
    imageBox_->raise();
    gdi::PictureSurface& surface = canvas_->surface();
    sampletext::fillOutline(surface.hdc(), imageBox_->x(), imageBox_->y(), fontName_, fontSize_,
                            gdi::ColorRef(foreColor_) & 0xFFFFFFu, displayText_);
    // A repaint ends a drag, so a value set during one leaves the box where it is.
    dragging_ = false;
}

void clsTextType::mvarImageBox_MouseDown(float x, float y)
{
    dragging_ = true;
    // Measured inside the box, which follows the pointer, so this point stays the same for the
    // whole drag.
    x0_ = x;
    y0_ = y;
    SetImageSize();
}

void clsTextType::mvarImageBox_MouseMove(float x, float y)
{
    if (!dragging_)
        return;
    requireCanvas();
    // Pointer positions are pixels: the movement is taken in whole pixels.
    const int dx = whole(double(x) - double(x0_));
    const int dy = whole(double(y) - double(y0_));
    const int width = canvas_->width();
    const int height = canvas_->height();
    QRect box = imageBox_->geometry();
    // Keeps the box on the canvas: at a width of 256, a 100-pixel box at 150 moved by 30 stops at
    // 156, and one at 20 moved by -50 stops at 0.
    auto place = [](int from, int step, int size, int limit) {
        const int to = from + step;
        if (to >= 0 && to + size <= limit)
            return to;
        if (to > 0 && to + size >= limit)
            return limit - size;
        return 0;
    };
    imageBox_->move(place(box.left(), dx, box.width(), width), place(box.top(), dy, box.height(), height));
}

void clsTextType::mvarImageBox_MouseUp()
{
    dragging_ = false;
    // The repaint draws the text at the new place; until now it stood where the drag began. The
    // position bytes are then taken from the box and replace what setH and setV wrote.
    emit RenderBackground(textType_);
    buildPositionImages();
}
