#pragma once
// One text element of the time and temperature control: the temperature, the
// digital clock or the date. It keeps the host's values and, beside each, its
// byte image as the logo file's section holds it; it builds, measures and
// draws its sample text on the control's background and lets the user drag
// its image box. After every change that alters the picture it raises
// RenderBackground with its TextType.
#include "timetempcontrol/clsBytes.h"

#include "platform/forms/PictureBox.h"

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

// The drag handle of an element: an empty box on the background that shows a
// thin frame while it is measured for a drag.
class TextImageBox : public QFrame {
public:
    explicit TextImageBox(QWidget* parent = nullptr);
    void setBorder(bool on);
    bool border() const { return frameShape() != QFrame::NoFrame; }

    // Pointer events in pixels of the box.
    std::function<void(float x, float y)> mouseDown;
    std::function<void(float x, float y)> mouseMove;
    std::function<void(float x, float y)> mouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class clsTextType : public QObject {
    Q_OBJECT
public:
    clsTextType();
    // Hides the image box and lets go of it and of the canvas.
    ~clsTextType() override;

    QString Dateformat() const { return dateformat_; }
    void setDateformat(const QString& value);
    std::int32_t Key() const { return key_; }
    void setKey(std::int32_t value) { key_ = value; }
    std::uint8_t Mode() const { return mode_; }
    void setMode(std::uint8_t value);
    std::int32_t V() const { return v_; }
    void setV(std::int32_t value);
    std::int32_t H() const { return h_; }
    void setH(std::int32_t value);
    std::uint8_t txtFormat() const { return txtFormat_; }
    void settxtFormat(std::uint8_t value);
    std::int32_t TextType() const { return textType_; }
    void setTextType(std::int32_t value) { textType_ = value; }
    std::int16_t FontSize() const { return fontSize_; }
    void setFontSize(std::int16_t value);
    QString DisplayText() const { return displayText_; }
    void setDisplayText(const QString& value);
    std::int32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::int32_t value);
    QString FontName() const { return fontName_; }
    void setFontName(const QString& value);

    // Byte images, made when first read; the set accessors take the host's list.
    clsBytesArrPtr fg();
    void setFg(clsBytesArrPtr value) { fg_ = std::move(value); }
    clsBytesArrPtr DateFormatBytes();
    void setDateFormatBytes(clsBytesArrPtr value) { dateFormatBytes_ = std::move(value); }
    clsBytesArrPtr HeaderLength();
    void setHeaderLength(clsBytesArrPtr value) { headerLength_ = std::move(value); }
    clsBytesArrPtr HeaderName();
    void setHeaderName(clsBytesArrPtr value) { headerName_ = std::move(value); }
    clsBytesArrPtr FontNameBytes();
    void setFontNameBytes(clsBytesArrPtr value) { fontNameBytes_ = std::move(value); }
    clsBytesArrPtr Resrved();
    void setResrved(clsBytesArrPtr value) { resrved_ = std::move(value); }
    clsBytesArrPtr ModeBytes();
    void setModeBytes(clsBytesArrPtr value) { modeBytes_ = std::move(value); }
    clsBytesArrPtr FontSizeBytes();
    void setFontSizeBytes(clsBytesArrPtr value) { fontSizeBytes_ = std::move(value); }
    // The position images: made from the image box's place when first read
    // (error 91 without a canvas or an image box).
    clsBytesArrPtr VBytes();
    void setVBytes(clsBytesArrPtr value) { vBytes_ = std::move(value); }
    clsBytesArrPtr HBytes();
    void setHBytes(clsBytesArrPtr value) { hBytes_ = std::move(value); }
    clsBytesArrPtr txtFormatBytes();
    void settxtFormatBytes(clsBytesArrPtr value) { txtFormatBytes_ = std::move(value); }

    // Sizes the image box to the sample text and frames it (error 91 without canvas or image box).
    void SetImageSize();
    // Draws the sample text as a filled outline at the image box; nothing
    // without a font name, a size or a text (error 91 without canvas or image box).
    void DrawImgText();

    // For the control only: the background it draws on, and its drag handle
    // (which it shows).
    forms::PictureBox* Canvas() const { return canvas_; }
    void setCanvas(forms::PictureBox* canvas) { canvas_ = canvas; }
    TextImageBox* ImageBox() const { return imageBox_; }
    void setImageBox(TextImageBox* box);

    // The image box's pointer, in pixels of the box.
    void mvarImageBox_MouseDown(float x, float y);
    void mvarImageBox_MouseMove(float x, float y);
    void mvarImageBox_MouseUp();

signals:
    void RenderBackground(std::int32_t textType);

private:
    void buildSample();
    void requireCanvas() const;
    void buildColourImage();
    void buildPositionImages();

    QString dateformat_;
    std::int32_t key_ = 100;
    std::uint8_t mode_ = 0;
    std::int32_t v_ = 0;
    std::int32_t h_ = 0;
    std::uint8_t txtFormat_ = 0;
    std::int32_t textType_ = 0;
    std::int16_t fontSize_ = 0;
    QString displayText_;
    std::int32_t foreColor_ = 0;
    QString fontName_;

    clsBytesArrPtr fg_, dateFormatBytes_, headerLength_, headerName_, fontNameBytes_, resrved_, modeBytes_,
        fontSizeBytes_, vBytes_, hBytes_, txtFormatBytes_;

    QPointer<forms::PictureBox> canvas_;
    QPointer<TextImageBox> imageBox_;
    bool dragging_ = false;
    float x0_ = 0;
    float y0_ = 0;
};
