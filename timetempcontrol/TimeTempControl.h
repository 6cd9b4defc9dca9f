#pragma once
// The time and temperature display control. A host places it over a picture
// of its own and hands it that picture; the control shows, as its
// background, the part of the picture under it and draws on it the sample
// texts of up to three elements (temperature, digital clock, date). The user
// drags the whole control over the host and each element within it; the host
// reads the elements' values and byte images to write the text sections of a
// logo file.
//
// The control's place and size are its geometry in its parent widget, the
// host's form; the parent's size bounds the drag.
#include "timetempcontrol/clsTextType.h"

#include "platform/forms/PictureBox.h"
#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <QWidget>

#include <memory>

class TimeTempControl : public QWidget {
    Q_OBJECT
public:
    explicit TimeTempControl(QWidget* parent = nullptr);
    ~TimeTempControl() override;

    // 1: 256 x 256, 2: 512 x 128, with the element boxes at a quarter, a half
    // and three quarters of the height, centred; another value keeps the size
    // and places. Then repaints. Error 438 without a host (no parent widget).
    void SetSize(std::int32_t Size);
    // Copies the host's picture under the control (taken one pixel left of and
    // above the control's place) and draws the elements that are on.
    void CopyImage();
    // The host's picture; nothing is repainted until the next CopyImage.
    void setBackGround(const QImage& picture);

    // The element; when it is off a new one is made, kept and returned, without canvas or image box.
    std::shared_ptr<clsTextType> Temperature();
    std::shared_ptr<clsTextType> DigitalClock();
    std::shared_ptr<clsTextType> DateLogo();
    // Keeps the host's element: its RenderBackground repaints the control.
    void setTemperature(std::shared_ptr<clsTextType> element);
    void setDigitalClock(std::shared_ptr<clsTextType> element);
    void setDateLogo(std::shared_ptr<clsTextType> element);

    // TextSwitch 1 switches an element on (nothing when it is on already), 0 off; then repaints.
    void ToggleTemperature(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                           std::int16_t iFontSize, std::uint8_t iFormat, std::uint8_t& iMode);
    void ToggleDigitalClock(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                            std::int16_t iFontSize, std::uint8_t iFormat, std::uint8_t& iMode);
    void ToggleDate(std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName, std::int16_t iFontSize,
                    const QString& iDateFormat, std::uint8_t& iMode);

    // Dragging the control by its background, in pixels of the background.
    void picBackground_MouseDown(float x, float y);
    void picBackground_MouseMove(float x, float y);
    void picBackground_MouseUp();

    forms::PictureBox* picBackground = nullptr;
    TextImageBox* imgTemperature = nullptr;
    TextImageBox* imgDigitalClock = nullptr;
    TextImageBox* imgDate = nullptr;

signals:
    // Declared for hosts; never raised.
    void PositionChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Kind { TemperatureKind = 0, DigitalClockKind = 1, DateKind = 2 };
    std::shared_ptr<clsTextType>& slot(Kind kind);
    TextImageBox* boxOf(Kind kind) const;
    void keep(Kind kind, std::shared_ptr<clsTextType> element);
    std::shared_ptr<clsTextType> element(Kind kind);
    // Switches an element on with its values, or off; see ToggleTemperature.
    void toggle(Kind kind, std::int32_t TextSwitch, std::int32_t iForeColor, const QString& iFontName,
                std::int16_t iFontSize, std::uint8_t iFormat, const QString& iDateFormat, std::uint8_t& iMode);
    QWidget* host() const;

    gdi::DcPtr background_;
    std::shared_ptr<clsTextType> mvarTemperature;
    std::shared_ptr<clsTextType> mvarDigitalClock;
    std::shared_ptr<clsTextType> mvarDateLogo;
    bool dragging_ = false;
    float x0_ = 0;
    float y0_ = 0;
};
