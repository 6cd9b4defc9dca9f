// The slate drawn from its objects: on the editor's canvas (DrawSlateObjects)
// and at output resolution into the new-logo picture (RenderSlateFill).
#include "studio/slate/SlateRender.h"
#include "studio/slate/SlateController.h"

#include "studio/model/StudioState.h"

#include "platform/gdi/Paths.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Text.h"
#include "platform/vb/Vb.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace slaterender {

// Both drawing passes sort the objects by layer and paint the lowest layer first: text through a
// GDI path, pictures by passing a file name and position to the host's dispatcher through shared
// StudioState fields. The editor pass writes layers, missing text box edges and picture sizes back
// into the model, while the output pass works on a copy. Objects count from 1, as slot 0 of the
// vector is not drawn. Loading a picture may remove its object, so both passes check
// drawSlatePicture's result and abandon the current sweep when it is false.
int whole(double value)
{
    const double r = vb::RoundHalfEven(value);
    // The negated range test also catches NaN, which fails both comparisons and comes out as the
    // smallest int; casting such values directly would be undefined.
    if (!(r >= std::numeric_limits<int>::min() && r <= std::numeric_limits<int>::max()))
        return r > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return int(r);
}

gdi::ColorRef colour(double value)
{
    // Going through 64 bits to unsigned wraps a negative field: -1 becomes 0xFFFFFFFF, and the
    // mask leaves 0xFFFFFF.
    return gdi::ColorRef(std::uint32_t(std::int64_t(whole(value)))) & 0x00FFFFFF;
}

unsigned alignmentFlags(const QString& align)
{
    if (align == QLatin1String("Left"))
        return gdi::DtWordBreak;
    if (align == QLatin1String("Center"))
        return gdi::DtWordBreak | gdi::DtCenter;
    return gdi::DtWordBreak | gdi::DtRight;
}

// Inverts the layer numbers in one pass: layers 3, 1, 2 on objects 1 to 3 give the drawing order
// 2, 3, 1. Since n distinct layers within 1..n fill all n slots, a range and repeat check is
// enough to prove the list complete.
std::vector<int> layerOrder(std::vector<SlateObject>& objects, bool renumber)
{
    const int n = int(objects.size()) - 1;
    // Slot 0 stays 0 so that a layer can index the list directly; an empty vector gives n = -1 and
    // still a list of one entry.
    std::vector<int> order(std::size_t(std::max(n, 0)) + 1, 0);
    bool invalid = false;
    for (int i = 1; i <= n; ++i) {
        const int layer = objects[std::size_t(i)].Layer;
        if (layer > n || layer < 1 || order[std::size_t(layer)] != 0) {
            invalid = true;
            break;
        }
        order[std::size_t(layer)] = i;
    }
    if (invalid) {
        // The loop above stopped part way, so each slot is rewritten: layers 1, 1, 3 give the
        // order 1, 2, 3.
        for (int i = 1; i <= n; ++i) {
            order[std::size_t(i)] = i;
            if (renumber)
                objects[std::size_t(i)].Layer = qint16(i);
        }
    }
    return order;
}

gdi::FontPtr objectFont(const QString& face, double points, qint16 rotation)
{
    gdi::LogFont lf;
    lf.faceName = face;
    lf.height = gdi::heightForPoints(float(points));
    // Rotation is held in tenths of a degree, the unit of a GDI escapement, so 450 means 45
    // degrees.
    lf.escapement = rotation;
    return gdi::createFontIndirect(lf);
}

gdi::Size measure(gdi::DeviceContext& dc, const QString& text)
{
    gdi::Rect r{0, 0, 0, 0};
    gdi::drawText(&dc, text, &r, gdi::DtCalcRect);
    return {r.right - r.left, r.bottom - r.top};
}

void drawTextBody(gdi::DeviceContext& dc, const SlateObject& o, const gdi::Rect& box, unsigned flags)
{
    if (o.Text.isEmpty())
        return;
    // What lay under the object, for see-through letters.
    gdi::DeviceContext scratch;
    // Copied before the background box is painted, so see-through letters show what is beneath the
    // box and not the box's own colour.
    scratch.selectBitmap(std::make_shared<gdi::Dib>(*dc.bitmap()));
    const int w = dc.bitmap()->width();
    const int h = dc.bitmap()->absHeight();

    // The box is an upright rectangle, so a rotated object gets no background, whatever its
    // BackTransparent says.
    if (!o.BackTransparent && o.Rotation == 0) {
        const gdi::Brush back{false, colour(o.BackColor)};
        gdi::fillRect(&dc, box, &back);
    }
    // Letters overlap in some faces: the winding rule keeps them whole.
    const int fillMode = gdi::setPolyFillMode(&dc, gdi::Winding);
    // Text drawn between beginPath and endPath is collected as outlines and not painted. A copy of
    // the box is passed because drawText takes a pointer it may write through.
    auto recordLetters = [&] {
        gdi::Rect r = box;
        gdi::beginPath(&dc);
        gdi::drawText(&dc, o.Text, &r, flags);
        gdi::endPath(&dc);
    };
    recordLetters();
    if (o.TextTransparent) {
        // With the letters as clip region, copying back the whole saved bitmap changes pixels
        // inside them alone. The region must be reset afterwards, or the outline would be clipped
        // as well.
        if (gdi::selectClipPath(&dc, gdi::RgnCopy))
            gdi::bitBlt(&dc, 0, 0, w, h, &scratch, 0, 0, gdi::SrcCopy);
        gdi::selectClipRgn(&dc, nullptr);
    } else {
        gdi::BrushPtr text = gdi::createSolidBrush(colour(o.TextColor));
        gdi::BrushPtr previous = gdi::selectObject(&dc, text);
        gdi::fillPath(&dc);
        gdi::selectObject(&dc, previous);
    }
    // Filling a path or making it the clip region uses it up, so the letters are recorded a second
    // time for the outline.
    recordLetters();
    if (gdi::RegionPtr letters = gdi::pathToRegion(&dc)) {
        const gdi::Brush outline{false, colour(o.OutlineColor)};
        gdi::frameRgn(&dc, letters.get(), &outline, o.OutlineWidth, o.OutlineWidth);
    }
    gdi::setPolyFillMode(&dc, fillMode);
}

// Mixes the file's time and size into one number, so that a picture that failed is tried again
// once the file changes. A missing file has the stamp -1 and is retried when it appears.
qint64 fileStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 40);
}

} // namespace slaterender

using namespace slaterender;

// Returns false if the number of objects changed during the load; the caller must then drop its
// indexes and references. A picture that could not be drawn still gives true.
bool SlateController::drawSlatePicture(int index, const QString& loadKind)
{
    StudioState& s = s_;
    const std::size_t before = s.SlateObjects.size();
    const QString path = s.SlateObjects[std::size_t(index)].PictureFile;
    const qint64 stamp = fileStamp(path);
    const auto known = s.SlateUnreadablePictures.find(path);
    if (known != s.SlateUnreadablePictures.end() && known->second == stamp)
        return true; // already reported; nothing to draw

    const qint16 current = s.CurSlateObject;
    s.CurSlateObject = qint16(index);
    const bool loadedBefore = s.PictureLoaded;
    // Cleared first so that the flag tells whether this load succeeded; after a failure the
    // earlier value is put back.
    s.PictureLoaded = false;
    host_.checkSlateFileType(loadKind);
    const bool drawn = s.PictureLoaded;
    if (!drawn)
        s.PictureLoaded = loadedBefore;
    // CurSlateObject is not restored on this path, because the saved number may now mean another
    // object or none.
    if (s.SlateObjects.size() != before)
        return false; // the dispatcher removed the object: the model changed under us
    s.CurSlateObject = current;
    if (drawn)
        s.SlateUnreadablePictures.erase(path);
    else
        s.SlateUnreadablePictures[path] = stamp;
    return true;
}

// Drops remembered failures whose file no picture object names any more, so a file put back on the
// slate later is tried afresh.
void SlateController::forgetUnusedPictures()
{
    auto& failed = s_.SlateUnreadablePictures;
    for (auto it = failed.begin(); it != failed.end();) {
        bool used = false;
        for (std::size_t i = 1; i < s_.SlateObjects.size() && !used; ++i)
            used = s_.SlateObjects[i].Kind == 1 && s_.SlateObjects[i].PictureFile == it->first;
        it = used ? std::next(it) : failed.erase(it);
    }
}

void SlateController::takeEntryBox()
{
    StudioState& s = s_;
    const int cur = s.CurSlateObject;
    if (cur < 0 || std::size_t(cur) >= s.SlateObjects.size() || s.SlateObjects[std::size_t(cur)].Kind != 0
        || host_.slateEntryText().isEmpty())
        return;
    takeBoxFromEntry(s.SlateObjects[std::size_t(cur)]);
}

void SlateController::DrawSlateObjects()
{
    StudioState& s = s_;
    if (!host_.slateEntryEnabled())
        return;
    const int cur = s.CurSlateObject;
    const bool hasCurrent = cur >= 0 && std::size_t(cur) < s.SlateObjects.size();
    // After a deletion this copy is skipped for one repaint, so the entry's geometry is not given
    // to whichever object now has the current number.
    if (!s.SlateObjectDeleted)
        takeEntryBox();
    s.SlateObjectDeleted = false;

    const int n = int(s.SlateObjects.size()) - 1;
    const std::vector<int> order = layerOrder(s.SlateObjects, true);
    gdi::PictureSurface& canvas = host_.slateCanvas();
    canvas.cls();
    gdi::DeviceContext& dc = canvas.hdc();
    const double scale = s.StandardScale > 0 ? s.StandardScale : 1;
    const QString face = host_.slateCanvasFontName();
    double lastPoints = host_.slateCanvasFontSize();

    for (int k = 1; k <= n; ++k) {
        const int index = order[std::size_t(k)];
        if (index < 1)
            continue;
        if (s.SlateObjects[std::size_t(index)].Kind == 1) {
            const QString kept = host_.slateDialogFileName();
            SlateObject& o = s.SlateObjects[std::size_t(index)];
            host_.setSlateDialogFileName(o.PictureFile);
            s.SlatePictureLeft = whole(o.Left);
            s.SlatePictureTop = whole(o.Top);
            if (!drawSlatePicture(index, QStringLiteral("Graphic")))
                return; // the repaint inside the deletion has drawn the slate as it now stands
            // Looked up again, since the dispatcher can alter the vector and leave the earlier
            // reference dangling.
            SlateObject& drawn = s.SlateObjects[std::size_t(index)];
            // Dividing by the scale returns pixels to slate units: a DibWidth of 800 at scale 2
            // puts Right 400 beyond Left. A bitmap height can be negative for top-down rows, hence
            // the absolute value below.
            drawn.Right = drawn.Left + s.DibWidth / scale;
            drawn.Bottom = drawn.Top + std::abs(s.DibHeight) / scale;
            host_.setSlateDialogFileName(kept);
            continue;
        }
        SlateObject& o = s.SlateObjects[std::size_t(index)];
        lastPoints = float(o.PointSize);
        gdi::FontPtr font = objectFont(face, o.PointSize, o.Rotation);
        gdi::FontPtr kept = gdi::selectObject(&dc, font);
        const gdi::Size size = measure(dc, o.Text);
        // An empty or inverted box is sized from the text: Left 10, Right 10 and a measured width
        // of 120 give Right 130. A box that has an extent keeps it.
        if (!(o.Right > o.Left))
            o.Right = o.Left + size.cx;
        if (!(o.Bottom > o.Top))
            o.Bottom = o.Top + size.cy;
        const gdi::Rect box{whole(o.Left), whole(o.Top), whole(o.Right), whole(o.Bottom)};
        drawTextBody(dc, o, box, alignmentFlags(o.Align));
        gdi::selectObject(&dc, kept);
    }
    host_.setSlateCanvasFont(face, lastPoints);
    forgetUnusedPictures();

    if (hasCurrent && std::size_t(s.CurSlateObject) < s.SlateObjects.size()) {
        showObjectStatus();
        canvas.refresh();
        placeHandles(s.SlateObjects[std::size_t(s.CurSlateObject)]);
    } else {
        canvas.refresh();
    }
}

void SlateController::placeHandles(const SlateObject& o)
{
    const QSize handle = host_.slateHandleSize();
    const double w = handle.width(), h = handle.height();
    const double middle = o.Left + (o.Right - o.Left) / 2;
    // The order is top left, top right, bottom left, bottom right, top middle, bottom middle, and
    // the readout in prtMove_MouseMove relies on it. Handles sit outside the box: with 6 by 6
    // handles, a corner at 100, 50 puts handle 0 at 94, 44.
    const double places[6][2] = {
        {o.Left - w, o.Top - h}, {o.Right, o.Top - h}, {o.Left - w, o.Bottom},
        {o.Right, o.Bottom},     {middle, o.Top - h},  {middle, o.Bottom},
    };
    for (int i = 0; i < 6; ++i)
        host_.setSlateHandlePosition(i, float(places[i][0]), float(places[i][1]));
}

void SlateController::RenderSlateFill(QPoint placement)
{
    StudioState& s = s_;
    takeEntryBox();

    gdi::PictureSurface& fill = host_.slateFillPicture();
    const double scale = s.StandardScale > 0 ? s.StandardScale : 1;
    const double pL = placement.x(), pT = placement.y();
    // A picture the dispatcher refuses and deletes changes the model: render again from the start.
    for (bool restart = true; restart;) {
        restart = false;
        fill.cls();
        host_.raiseSlateWindow();
        fill.setBackColor(gdi::ColorRef(host_.slateCanvasBackColor()) & 0x00FFFFFF);
        gdi::DeviceContext& dc = fill.hdc();
        // A fresh copy for each sweep. References into it stay valid while the dispatcher changes
        // the real vector, and neither layers nor boxes of the output pass reach the model.
        std::vector<SlateObject> model = s.SlateObjects;
        const std::vector<int> order = layerOrder(model, false);
        const int n = int(model.size()) - 1;
        for (int k = 1; k <= n && !restart; ++k) {
            const int index = order[std::size_t(k)];
            if (index < 1)
                continue;
            const SlateObject& o = model[std::size_t(index)];
            if (o.Kind == 1) {
                host_.setSlateDialogFileName(o.PictureFile);
                s.SlatePictureLeft = whole(scale * o.Left - pL);
                s.SlatePictureTop = whole(scale * o.Top - pT);
                restart = !drawSlatePicture(index, QStringLiteral("oGraphic"));
            } else {
                gdi::FontPtr font = objectFont(o.FontName, scale * o.PointSize, o.Rotation);
                gdi::FontPtr kept = gdi::selectObject(&dc, font);
                const gdi::Size size = measure(dc, o.Text);
                // Position is scaled, shifted by the placement and then rounded once: Left 100 at
                // scale 2 with a placement of 40 gives 160. The extent comes from the text
                // measured in the scaled font, not from the stored Right and Bottom.
                const gdi::Rect box{whole(scale * o.Left - pL), whole(scale * o.Top - pT),
                                    whole(scale * o.Left + size.cx - pL), whole(scale * o.Top + size.cy - pT)};
                drawTextBody(dc, o, box, alignmentFlags(o.Align));
                gdi::selectObject(&dc, kept);
            }
            fill.refresh();
        }
    }
    forgetUnusedPictures();
    host_.setSlateStatusText(QStringLiteral("Slate Fill Created"));
    fill.refresh();
}
