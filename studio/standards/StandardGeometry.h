#pragma once
// The geometry of the four video standards, free of widgets: the values the
// standard switch sets, the work view layouts, the on-screen memory segment
// grid, the animation size check, and the layouts of the output preview and
// the map window (both in twips, 2 per sample and per frame line).
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>
#include <vector>

struct AnimFrame;

namespace standards {

// Video standard codes, as VideoStandard holds them.
enum : qint16 { k525 = 0, k625 = 1, k1080i = 2, k720p = 3 };

// What the standard switch sets for one view.
struct StandardValues {
    qint16 VideoStandard;
    const char* viewKey;    // the work view layout ("525", "625", "1080i", "1080i4", "720p")
    qint16 StandardScale;   // full-resolution pixels per slate preview pixel
    qint16 ViewZoomDivisor; // picture pixels per work-view pixel
    qint16 CurrentLogo;     // pane element in use
    qint16 FirstActiveLine;
    qint16 FirstActivePixel;
    bool zoomPressed;      // the tool bar's zoom button
    bool zoomMenuShown;    // mnuZoom
    bool mapMenuEnabled;   // mnuMapOver
    const char* mapLayout; // SetUpMap name, or null when the map is hidden
    bool clearsSegments;   // ClearPictPixNew runs
};

// The values of a standard; quarter selects the 1080i quarter view (ignored
// for the others). Null for a code outside 0 to 3.
const StandardValues* standardValues(int standard, bool quarter = false);

// A number read from the "Zoom" setting selects the quarter view when it rounds to 1.
bool zoomSettingIsQuarter(const QString& text);

// One work view layout.
struct ViewLayout {
    const char* key;
    int pictureWidth, pictureHeight;                      // Picture1
    int slateWidth, slateHeight;                          // the slate preview (pbSlate's inner size)
    const char* ratio;                                    // after "Slate Preview "
    int segmentWidth, rowHeight, gridOffset;              // SetGrabHandles
    int linesWidth, linesHeight, linesOffset, divisions;  // InitalizeLines
    int maskWidth, maskHeight, maskOffset, maskDivisions; // setMaskSlide
    const char* maskKey;                                  // "525", "625", "1080", "720"
};

// The layout of a view key (compared exactly); null for any other text.
const ViewLayout* viewLayout(const QString& key);
const std::array<ViewLayout, 5>& viewLayouts();

// Top-left corner of segment box n (0 to 15) in work picture pixels.
QPointF grabHandlePosition(int segmentWidth, int rowHeight, int gridOffset, int n);
// Grid strip i (0 to 4): the x of a vertical strip and the y of a horizontal one.
double gridColumnX(int width, int offset, int divisions, int i);
double gridRowY(int height, int divisions, int i);
// Safe-area outline: inset 0.05 (outer, Grat1) or 0.1 (inner, Grat2) of the size.
QRectF safeArea(double width, double height, double inset);

// ---- on-screen memory segments ----

struct SegmentGrid {
    int factor;        // work-view pixels to picture pixels
    int rows, columns; // 3 or 4
    std::array<double, 3> rowBounds;
    std::array<double, 3> columnBounds;
};
// Null for a code outside 0 to 3.
const SegmentGrid* segmentGrid(int standard);

// The segments a placed picture uses (top, left, width, height in work-view
// pixels; 1080i takes quarter-view values). All clear for an unknown standard.
std::array<bool, 16> mapUsedSegments(int standard, double top, double left, double width, double height);

// The boxes "Left", "Middle", "Right" or "All" tick, or the refusal text.
struct CheckAllChoice {
    bool matched = false;   // the choice and the standard are known
    std::vector<int> boxes; // ticked; the others are cleared
    QString refusal;        // non-empty: show it and change no box
};
CheckAllChoice checkAllChoice(int standard, const QString& choice);

// The distinct (fill, key) pairs the animation's frames use, in order of
// first use; (0, 0) is never collected.
using FramePair = std::pair<qint16, qint16>;
std::vector<FramePair> uniqueFrames(const std::vector<std::vector<AnimFrame>>& segments);

// The 525 size check of an animation's frames.
struct SizeCheck {
    bool refused = false; // LogoFormatted must be lowered
    std::vector<QString> messages;
    int blocks = 0; // 0 when refused before the count
};
inline constexpr int kMemoryBlocks = 127;
SizeCheck checkFrameSize(int frames, int height, int width);
// The share of on-screen memory as shown ("25.2", "100", "100.79").
QString memoryShare(int blocks);

// ---- output preview and map window (twips) ----

struct PreviewLayout {
    double frameWidth = 0, frameHeight = 0;
    std::array<double, 3> columnLines{}; // Left of vpLine 0 to 2
    std::array<double, 3> rowLines{};    // Top of vpLine 3 to 5
    double logoLeft = 0, logoTop = 0;
};
// Top line and horizontal position from the two header fields (high byte first).
// Throws VbError 6 where the 16-bit arithmetic overflows.
qint16 headerTopLine(quint8 high, quint8 low);
qint16 headerPosition(quint8 high, quint8 low);
// Null for a code outside 0 to 3.
std::optional<PreviewLayout> positioningPreview(int code, int topLine, int position, double twipsX, double twipsY);

struct MapLayout {
    double pictureWidth = 3840, pictureHeight = 2220;               // MapPicture
    std::array<double, 6> strips{896, 1920, 2944, 540, 1080, 1620}; // Left of 0-2, Top of 3-5
    double windowWidth = 3885, windowHeight = 2250;
};
// SetUpMap: lays the map out for "1080i" or "720p"; another name only
// moves strip 1 and fits the window.
MapLayout setUpMap(MapLayout layout, const QString& name, double twipsX, double twipsY);

} // namespace standards
