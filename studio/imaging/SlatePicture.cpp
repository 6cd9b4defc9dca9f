// Slate picture objects: loaded as the fill work picture, then drawn onto the
// slate canvas or the slate render picture, opaque or with one colour left out.
#include "studio/imaging/DibToolkit.h"
#include "studio/imaging/ImagingController.h"

#include "platform/gdi/Raster.h"
#include "platform/vb/VbError.h"

#include <cmath>

namespace imaging {

void ImagingController::Copy24BitDibWithMask()
{
    drawSlatePicture(SlateTarget::Editor);
}

void ImagingController::Copy24BitDibWithMask2()
{
    drawSlatePicture(SlateTarget::Renderer);
}

// Both targets share the load and the masking; they differ in the surface drawn on and in scaling,
// which only the editor applies.
void ImagingController::drawSlatePicture(SlateTarget which)
{
    const bool editor = which == SlateTarget::Editor;
    // A failed load returns before the target or the panes are touched.
    if (!loadFill(0, false, !editor))
        return;

    const SlatePictureTarget object = host.slatePictureTarget();
    gdi::PictureSurface& target = editor ? host.pbSlate() : host.PictPixnew(0);
    const double width = s.DibWidth;
    const double height = std::abs(s.DibHeight);
    const std::int32_t w = wholeNumber(width);
    const std::int32_t h = wholeNumber(height);
    const int x = object.SlateDrawX;
    const int y = object.SlateDrawY;
    // The editor's canvas shows the slate scaled down.
    auto scaled = [&](double size) {
        // Floating-point division by zero would not stop by itself, so the run-time error is
        // raised by hand.
        if (object.SlatePreviewScale == 0)
            vb::raise(vb::ErrDivisionByZero);
        // A scale of 2 draws 720 pixels as 360; a negative scale gives the same size.
        return wholeNumber(std::abs(size / object.SlatePreviewScale));
    };

    // Only -1, the Visual Basic True, selects masking; other values draw opaque.
    if (object.IsTransparent == -1) {
        gdi::PictureSurface& picture = host.Picture5(0);
        gdi::PictureSurface& mask = host.Picture5(1);
        mask.setWidth(picture.width());
        mask.setHeight(picture.height());
        // Uses the height just set, so it must follow the resize.
        mask.setTop(mask.top() - mask.height());
        mask.cls();
        picture.setTop(mask.top());
        picture.setVisible(false);
        const std::int32_t w0 = wholeNumber(picture.width());
        const std::int32_t h0 = wholeNumber(picture.height());
        const std::int32_t w1 = wholeNumber(mask.width());
        const std::int32_t h1 = wholeNumber(mask.height());

        gdi::DcPtr monoDC = gdi::createCompatibleDC();
        gdi::DibPtr monoBitmap = gdi::createBitmap(w0, h0, 1, 1);
        gdi::DibPtr monoOld = gdi::selectObject(monoDC.get(), monoBitmap);

        mask.setBackColor(gdi::White);
        // Keeps the three colour bytes: -1 becomes FFFFFF, white.
        const auto transparent = gdi::ColorRef(std::uint32_t(wholeNumber(object.TransparentColor)) & 0x00FFFFFF);
        gdi::setBkColor(&picture.hdc(), transparent);
        gdi::setTextColor(monoDC.get(), gdi::Black);
        // Monochrome bits 0 become black in the mask, whatever the pane's fore colour.
        gdi::setTextColor(&mask.hdc(), gdi::Black);

        // The mask: white where the picture has the transparent colour, black elsewhere.
        gdi::bitBlt(&mask.hdc(), 0, 0, w0, h0, nullptr, 0, 0, gdi::Whiteness);
        // A colour to monochrome copy sets a bit where the pixel equals the source's background
        // colour, so that colour must be set beforehand.
        gdi::bitBlt(monoDC.get(), 0, 0, w0, h0, &picture.hdc(), 0, 0, gdi::SrcCopy);
        gdi::bitBlt(&mask.hdc(), 0, 0, w0, h0, monoDC.get(), 0, 0, gdi::SrcCopy);
        mask.refresh();
        mask.setVisible(false);

        // The picture with its transparent pixels made black.
        gdi::bitBlt(&mask.hdc(), 0, 0, w1, h1, &mask.hdc(), 0, 0, gdi::DstInvert);
        // ORs in the inverse of the inverted mask: transparent pixels turn white, and the others
        // are ORed with 0 and keep their colour.
        gdi::bitBlt(&picture.hdc(), 0, 0, w1, h1, &mask.hdc(), 0, 0, gdi::MergePaint);
        gdi::bitBlt(&mask.hdc(), 0, 0, w1, h1, &mask.hdc(), 0, 0, gdi::DstInvert);
        // With the mask upright again, XOR turns the white transparent pixels black (FF ^ FF = 0)
        // and leaves the others, whose mask is 0.
        gdi::bitBlt(&picture.hdc(), 0, 0, w1, h1, &mask.hdc(), 0, 0, gdi::SrcInvert);

        if (editor) {
            // AND must come first: it blackens the target where the picture will show and keeps it
            // under the white mask. XOR then puts the picture into the black area, and its black
            // transparent pixels change nothing.
            gdi::stretchBlt(&target.hdc(), x, y, scaled(mask.width()), scaled(mask.height()), &mask.hdc(), 0, 0, w, h,
                            gdi::SrcAnd);
            gdi::stretchBlt(&target.hdc(), x, y, scaled(width), scaled(height), &picture.hdc(), 0, 0, w, h,
                            gdi::SrcInvert);
        } else {
            gdi::bitBlt(&target.hdc(), x, y, w1, h1, &mask.hdc(), 0, 0, gdi::SrcAnd);
            gdi::bitBlt(&target.hdc(), x, y, w, h, &picture.hdc(), 0, 0, gdi::SrcInvert);
        }

        // A bitmap still selected into a context cannot be deleted, so the old one goes back
        // first.
        gdi::selectObject(monoDC.get(), monoOld);
        gdi::deleteObject(monoBitmap);
        gdi::deleteDC(monoDC);
    } else if (editor) {
        // The opaque paths copy from the loaded fill bitmap and leave both panes alone.
        gdi::stretchBlt(&target.hdc(), x, y, scaled(width), scaled(height), s.FillDC.get(), 0, 0, w, h, gdi::SrcCopy);
    } else {
        gdi::bitBlt(&target.hdc(), x, y, w, h, s.FillDC.get(), 0, 0, gdi::SrcCopy);
    }
    target.refresh();
}

} // namespace imaging
