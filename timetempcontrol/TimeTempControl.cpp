/*
 * Shows the part of the host's picture that lies under the control and draws up to three sample
 * texts on it. Sizing, dragging and switching an element lead to CopyImage, as does the
 * RenderBackground signal of a kept element; it copies the picture first and then lets the
 * elements draw over it. The elements are shared with the host, so one may outlive its place here.
 * Methods called directly raise their errors, while failures met inside Qt's events and signals
 * are logged and go no further.
 */
#include "timetempcontrol/TimeTempControl.h"

#include "platform/gdi/Dib.h"
#include "platform/gdi/Raster.h"
#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"
#include "timetempcontrol/TimeTempLogging.h"

#include <QMouseEvent>

namespace {

const QString kSource = QStringLiteral("TimeTemperature");
// Object doesn't support this property or method.
constexpr int ErrPropertyNotSupported = 438;

int whole(double value)
{
    return int(vb::CLng(value));
}

} // namespace

TimeTempControl::TimeTempControl(QWidget* parent) : QWidget(parent)
{
    picBackground = new forms::PictureBox(this);
    picBackground->setObjectName(QStringLiteral("picBackground"));
    picBackground->surface().setBackColor(gdi::rgb(255, 255, 255));
    // picBackground covers the control and so gets its pointer events; the filter turns them into
    // a drag of the whole control.
    picBackground->installEventFilter(this);
    auto box = [this](const char* name) {
        // The boxes are children of the background, so their places are in its pixels.
        auto* b = new TextImageBox(picBackground);
        b->setObjectName(QLatin1String(name));
        b->resize(178, 50); // 2670 x 750 twips
        return b;
    };
    imgTemperature = box("imgTemperature");
    imgDigitalClock = box("imgDigitalClock");
    imgDate = box("imgDate");
}

TimeTempControl::~TimeTempControl()
{
    // Done while the members still exist: an element held by the host lives on, and QObject's own
    // destructor would cut the connection only after they are gone.
    for (auto* element : {&mvarTemperature, &mvarDigitalClock, &mvarDateLogo})
        if (*element)
            disconnect(element->get(), nullptr, this, nullptr);
}

QWidget* TimeTempControl::host() const
{
    QWidget* parent = parentWidget();
    if (!parent)
        vb::raise(ErrPropertyNotSupported, kSource);
    return parent;
}

void TimeTempControl::setBackGround(const QImage& picture)
{
    background_ = gdi::createCompatibleDC();
    background_->selectBitmap(gdi::Dib::fromImage(picture));
}

void TimeTempControl::SetSize(std::int32_t Size)
{
    // Checked first, so without a host the size stays as it was.
    host();
    if (Size == 1)
        resize(256, 256);
    else if (Size == 2)
        resize(512, 128);
    gdi::PictureSurface& surface = picBackground->surface();
    surface.move(0, 0);
    surface.setWidth(width());
    surface.setHeight(height());
    if (Size == 1 || Size == 2) {
        const double scaleHeight = surface.height();
        const double scaleWidth = surface.width();
        int quarter = 1;
        for (TextImageBox* b : {imgTemperature, imgDigitalClock, imgDate}) {
            // For size 1 the tops are 64, 128 and 192, and a box 178 wide starts at (256 - 178) /
            // 2 = 39.
            b->move(whole((scaleWidth - b->width()) / 2), whole(scaleHeight * quarter / 4));
            ++quarter;
        }
    }
    CopyImage();
}

void TimeTempControl::CopyImage()
{
    host();
    gdi::PictureSurface& surface = picBackground->surface();
    // The picture must go down first, since it covers the texts of the last repaint. Without a
    // picture the texts are drawn over what is there.
    if (background_)
        gdi::bitBlt(&surface.hdc(), 0, 0, whole(surface.width()), whole(surface.height()), background_.get(), x() - 1,
                    y() - 1, gdi::SrcCopy);
    for (auto* element : {&mvarTemperature, &mvarDigitalClock, &mvarDateLogo})
        if (*element)
            (*element)->DrawImgText();
    surface.refresh();
}

std::shared_ptr<clsTextType>& TimeTempControl::slot(Kind kind)
{
    return kind == TemperatureKind ? mvarTemperature : kind == DigitalClockKind ? mvarDigitalClock : mvarDateLogo;
}

TextImageBox* TimeTempControl::boxOf(Kind kind) const
{
    return kind == TemperatureKind ? imgTemperature : kind == DigitalClockKind ? imgDigitalClock : imgDate;
}

void TimeTempControl::keep(Kind kind, std::shared_ptr<clsTextType> element)
{
    std::shared_ptr<clsTextType>& s = slot(kind);
    // Without this, keeping the same element again would repaint twice for each signal, and a
    // replaced one would go on repainting the control. A null element just empties the place.
    if (s)
        disconnect(s.get(), nullptr, this, nullptr);
    s = std::move(element);
    if (s)
        connect(s.get(), &clsTextType::RenderBackground, this, [this] {
            // No exception passes through a signal: a repaint that fails here
            // fails again at the host's next CopyImage, which raises it.
            try {
                CopyImage();
            } catch (const vb::VbError& e) {
                qCDebug(lcTimeTemp) << "TimeTempControl::keep: CopyImage failed:" << e.what();
            }
        });
}

std::shared_ptr<clsTextType> TimeTempControl::element(Kind kind)
{
    // The new element fills its place, so a later switch-on takes it as being on already.
    if (!slot(kind))
        keep(kind, std::make_shared<clsTextType>());
    return slot(kind);
}

std::shared_ptr<clsTextType> TimeTempControl::Temperature()
{
    return element(TemperatureKind);
}
std::shared_ptr<clsTextType> TimeTempControl::DigitalClock()
{
    return element(DigitalClockKind);
}
std::shared_ptr<clsTextType> TimeTempControl::DateLogo()
{
    return element(DateKind);
}
void TimeTempControl::setTemperature(std::shared_ptr<clsTextType> e)
{
    keep(TemperatureKind, std::move(e));
}
void TimeTempControl::setDigitalClock(std::shared_ptr<clsTextType> e)
{
    keep(DigitalClockKind, std::move(e));
}
void TimeTempControl::setDateLogo(std::shared_ptr<clsTextType> e)
{
    keep(DateKind, std::move(e));
}

void TimeTempControl::toggle(Kind kind, std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                             std::int16_t iFontSize, std::uint8_t iFormat, const QString& iDateFormat,
                             std::uint8_t& iMode)
{
    if (TextSwitch == 1 && slot(kind))
        return;
    // The order matters, since several setters repaint at once. Canvas and box come first because
    // drawing needs them as soon as name, size and text are set; the type precedes the formats
    // because it decides which sample is made. SetImageSize comes last, when text and font are
    // known, and puts a frame on the box that the CopyImage below takes off.
    if (TextSwitch == 1) {
        keep(kind, std::make_shared<clsTextType>());
        clsTextType& e = *slot(kind);
        e.setCanvas(picBackground);
        e.setImageBox(boxOf(kind));
        e.setTextType(kind);
        e.setForeColor(iForeColor);
        e.setFontName(iFontName);
        if (kind == DateKind)
            e.setDateformat(iDateFormat);
        e.setFontSize(iFontSize);
        if (kind != DateKind)
            e.settxtFormat(iFormat);
        e.setMode(iMode);
        e.SetImageSize();
    } else if (TextSwitch == 0) {
        // If the control held the last reference, the element's destructor now hides the box.
        keep(kind, nullptr);
    }
    CopyImage();
}

void TimeTempControl::ToggleTemperature(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                                        std::int16_t iFontSize, std::uint8_t iFormat, std::uint8_t& iMode)
{
    toggle(TemperatureKind, TextSwitch, iForeColor, iFontName, iFontSize, iFormat, QString(), iMode);
}

void TimeTempControl::ToggleDigitalClock(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                                         std::int16_t iFontSize, std::uint8_t iFormat, std::uint8_t& iMode)
{
    toggle(DigitalClockKind, TextSwitch, iForeColor, iFontName, iFontSize, iFormat, QString(), iMode);
}

void TimeTempControl::ToggleDate(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                                 std::int16_t iFontSize, const QString& iDateFormat, std::uint8_t& iMode)
{
    // The 0 goes unused: toggle skips settxtFormat for a date.
    toggle(DateKind, TextSwitch, iForeColor, iFontName, iFontSize, 0, iDateFormat, iMode);
}

void TimeTempControl::picBackground_MouseDown(float x, float y)
{
    dragging_ = true;
    // The press point stays fixed during a drag, because positions are relative to the background,
    // which moves along with the control.
    x0_ = x;
    y0_ = y;
}

void TimeTempControl::picBackground_MouseMove(float x, float y)
{
    if (!dragging_)
        return;
    const QWidget* container = host();
    const int dx = whole(double(x) - double(x0_));
    const int dy = whole(double(y) - double(y0_));
    // A step that fits is taken whole; otherwise the control stops at the edge it would cross. In
    // a host 800 wide, a control 256 wide goes from 105 by -510 to 0, and from 0 by 1990 to 544.
    auto place = [](int from, int step, int size, int limit) {
        const int to = from + step;
        if (to >= 0 && to + size <= limit)
            return to;
        return to <= 0 ? 0 : limit - size;
    };
    move(place(this->x(), dx, width(), container->width()), place(this->y(), dy, height(), container->height()));
    CopyImage();
}

void TimeTempControl::picBackground_MouseUp()
{
    dragging_ = false;
}

void TimeTempControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    try {
        // Each show starts again from size 1, with the boxes back at their first places.
        SetSize(1);
    } catch (const vb::VbError& e) {
        qCDebug(lcTimeTemp) << "TimeTempControl::showEvent: SetSize failed:" << e.what();
        // Shown without a host: it keeps its size.
    }
}

bool TimeTempControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picBackground) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            // An exception must not pass through Qt's event handling, so a failed step ends the
            // drag instead.
            try {
                if (type == QEvent::MouseButtonPress)
                    picBackground_MouseDown(float(at.x()), float(at.y()));
                else if (type == QEvent::MouseMove)
                    picBackground_MouseMove(float(at.x()), float(at.y()));
                else
                    picBackground_MouseUp();
            } catch (const vb::VbError& e) {
                qCDebug(lcTimeTemp) << "TimeTempControl::eventFilter failed:" << e.what();
                dragging_ = false;
            }
            // The event stops here; picBackground's own handlers don't get it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
