#include "studio/standards/StandardGeometry.h"

#include "studio/model/AnimationModel.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cmath>

namespace standards {

namespace {

constexpr StandardValues kStandards[] = {
    {k525, "525", 1, 1, 0, 22, 24, false, false, false, nullptr, true},
    {k625, "625", 1, 1, 0, 23, 24, false, false, false, nullptr, true},
    {k1080i, "1080i", 4, 1, 0, 21, 64, false, true, true, "1080i", false},
    {k720p, "720p", 2, 1, 0, 26, 128, false, false, true, "720p", true},
};
constexpr StandardValues kQuarter = {k1080i, "1080i4", 4, 4, 1, 21, 64, true, true, false, nullptr, false};

const std::array<ViewLayout, 5> kViews = {{
    {"525", 720, 480, 720, 480, "1:1", 256, 160, 24, 720, 480, 24, 3, 720, 480, 24, 3, "525"},
    {"625", 720, 576, 720, 576, "1:1", 256, 192, 24, 720, 576, 24, 3, 720, 576, 24, 3, "625"},
    {"1080i", 1920, 1080, 480, 270, "4:1", 512, 270, 64, 1920, 1080, 64, 4, 480, 270, 16, 4, "1080"},
    {"1080i4", 480, 270, 480, 270, "4:1", 128, 68, 16, 480, 270, 16, 4, 480, 270, 16, 4, "1080"},
    {"720p", 1280, 720, 640, 360, "2:1", 512, 240, 128, 1280, 720, 128, 3, 640, 360, 64, 3, "720"},
}};

constexpr SegmentGrid kGrids[] = {
    {1, 3, 3, {160, 320, 480}, {232, 488, 744}},
    {1, 3, 3, {192, 384, 576}, {232, 488, 744}},
    {4, 4, 4, {270, 540, 810}, {448, 960, 1472}},
    {1, 3, 3, {240, 480, 720}, {384, 896, 1408}},
};

// Row of a coordinate; -1 beyond the last row of a three-row grid.
int rowOf(const SegmentGrid& g, double y, bool strictFirst)
{
    if (strictFirst ? y < g.rowBounds[0] : y <= g.rowBounds[0])
        return 0;
    if (y <= g.rowBounds[1])
        return 1;
    if (y <= g.rowBounds[2])
        return 2;
    return g.rows == 4 ? 3 : -1;
}

int columnOf(const SegmentGrid& g, double x, bool strictSecond)
{
    if (x <= g.columnBounds[0])
        return 0;
    if (strictSecond ? x < g.columnBounds[1] : x <= g.columnBounds[1])
        return 1;
    if (x <= g.columnBounds[2])
        return 2;
    return g.columns == 4 ? 3 : 2;
}

} // namespace

const StandardValues* standardValues(int standard, bool quarter)
{
    if (standard < 0 || standard > 3)
        return nullptr;
    if (standard == k1080i && quarter)
        return &kQuarter;
    return &kStandards[standard];
}

bool zoomSettingIsQuarter(const QString& text)
{
    return vb::RoundHalfEven(vb::Val(text)) == 1;
}

const ViewLayout* viewLayout(const QString& key)
{
    for (const ViewLayout& v : kViews)
        if (key == QLatin1String(v.key))
            return &v;
    return nullptr;
}

const std::array<ViewLayout, 5>& viewLayouts()
{
    return kViews;
}

QPointF grabHandlePosition(int segmentWidth, int rowHeight, int gridOffset, int n)
{
    const int column = n % 4;
    const int row = n / 4;
    const float left = static_cast<float>(column * segmentWidth + segmentWidth / 2.0 - gridOffset);
    return QPointF(left, row * rowHeight);
}

double gridColumnX(int width, int offset, int divisions, int i)
{
    return static_cast<float>(static_cast<double>(width + 2 * offset) / divisions * i - offset);
}

double gridRowY(int height, int divisions, int i)
{
    return static_cast<float>(static_cast<double>(height) / divisions * i);
}

QRectF safeArea(double width, double height, double inset)
{
    return QRectF(inset * width, inset * height, (1 - 2 * inset) * width, (1 - 2 * inset) * height);
}

const SegmentGrid* segmentGrid(int standard)
{
    if (standard < 0 || standard > 3)
        return nullptr;
    return &kGrids[standard];
}

std::array<bool, 16> mapUsedSegments(int standard, double top, double left, double width, double height)
{
    std::array<bool, 16> used{};
    const SegmentGrid* g = segmentGrid(standard);
    if (!g)
        return used;
    const double k = g->factor;
    const double t = k * top;
    const double l = k * left;
    const double r = k * (left + width);
    const double b = k * (top + height);
    auto mark = [&](int row, int from, int to) {
        for (int c = from; c <= to; ++c)
            used[static_cast<size_t>(4 * row + c)] = true;
    };

    const int topRow = rowOf(*g, t, standard == k525);
    if (topRow >= 0)
        mark(topRow, columnOf(*g, l, standard == k625 && topRow == 1), columnOf(*g, r, false));

    const int bottomRow = rowOf(*g, b, false);
    if (bottomRow >= 0 && !(g->columns == 3 && l > g->columnBounds[2]))
        mark(bottomRow, columnOf(*g, l, false), columnOf(*g, r, false));
    return used;
}

CheckAllChoice checkAllChoice(int standard, const QString& choice)
{
    static const QString kChoices[] = {QStringLiteral("Left"), QStringLiteral("Middle"), QStringLiteral("Right"),
                                       QStringLiteral("All")};
    const auto* found = std::find(std::begin(kChoices), std::end(kChoices), choice);
    CheckAllChoice result;
    if (found == std::end(kChoices))
        return result;
    const int c = static_cast<int>(found - std::begin(kChoices));
    const QString no1080 = QStringLiteral("Not a valid option for 1080HD, Please select Left, Middle or Right");
    const QString no720 = QStringLiteral("Not a valid option for 720HD, Please select Left or Right");
    if (standard < k1080i) { // 525 and 625, and any code below them
        static const std::vector<int> sd[] = {{0, 4, 8}, {1, 5, 9}, {2, 6, 10}, {0, 1, 2, 4, 5, 6, 8, 9, 10}};
        result.boxes = sd[c];
    } else if (standard == k1080i) {
        static const std::vector<int> hd[] = {
            {0, 1, 4, 5, 8, 9, 12, 13}, {1, 2, 5, 6, 9, 10, 13, 14}, {2, 3, 6, 7, 10, 11, 14, 15}, {}};
        if (c == 3)
            result.refusal = no1080;
        else
            result.boxes = hd[c];
    } else if (standard == k720p) {
        if (c == 0)
            result.boxes = {0, 1, 4, 5, 8, 9};
        else if (c == 2)
            result.boxes = {1, 2, 5, 6, 9, 10};
        else
            result.refusal = no720;
    } else {
        return result;
    }
    result.matched = true;
    return result;
}

std::vector<FramePair> uniqueFrames(const std::vector<std::vector<AnimFrame>>& segments)
{
    std::vector<FramePair> pairs;
    for (const auto& segment : segments) {
        for (const AnimFrame& f : segment) {
            const FramePair p{f.FillIndex, f.KeyIndex};
            if (p == FramePair{0, 0})
                continue;
            if (std::find(pairs.begin(), pairs.end(), p) == pairs.end())
                pairs.push_back(p);
        }
    }
    return pairs;
}

QString memoryShare(int blocks)
{
    const double share = vb::RoundHalfEven(static_cast<double>(blocks) / kMemoryBlocks * 100 * 100) / 100;
    QString text = QString::number(share, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

SizeCheck checkFrameSize(int frames, int height, int width)
{
    SizeCheck check;
    int heightClass = 0;
    if (height >= 0 && height <= 64)
        heightClass = 1;
    else if (height >= 65 && height <= 128)
        heightClass = 2;
    else if (height >= 129 && height <= 192)
        heightClass = 3;
    else if (height >= 193 && height <= 256)
        heightClass = 4;
    if (heightClass == 0) {
        check.messages.push_back(QStringLiteral("Graphic too Big, please make graphics less than 257 lines high."));
        check.refused = true;
        return check;
    }
    int widthClass = 3;
    if (width >= 0 && width <= 256)
        widthClass = 1;
    else if (width >= 257 && width <= 512)
        widthClass = 2;
    else if (!(width >= 513 && width <= 768))
        check.messages.push_back(
            QStringLiteral("Graphic larger than the displayable area. Image data will be truncated."));
    if (heightClass == 2 && widthClass > 2) {
        check.messages.push_back(QStringLiteral("Graphics of this height must be less than 513 samples wide."));
        check.refused = true;
        return check;
    }
    if (heightClass >= 3 && widthClass > 1) {
        check.messages.push_back(QStringLiteral("Graphics of this height must be less than 257 samples wide."));
        check.refused = true;
        return check;
    }
    check.blocks = heightClass * widthClass * frames;
    check.messages.push_back(QStringLiteral("This Animation will use ") + memoryShare(check.blocks)
                             + QStringLiteral("% of on-screen memory."));
    check.refused = check.blocks > kMemoryBlocks;
    return check;
}

qint16 headerTopLine(quint8 high, quint8 low)
{
    if (high >= 128)
        vb::raise(6);
    return static_cast<qint16>(high * 256 + low);
}

qint16 headerPosition(quint8 high, quint8 low)
{
    if (high == 255)
        return static_cast<qint16>(low - 256);
    if (high >= 128)
        vb::raise(6);
    return static_cast<qint16>(high * 256 + low);
}

std::optional<PreviewLayout> positioningPreview(int code, int topLine, int position, double twipsX, double twipsY)
{
    struct Row {
        double width, height, margin;
        int divisions, firstLine, fieldFactor;
    };
    static constexpr Row kRows[] = {{1440, 960, 24, 3, 22, 2},
                                    {1440, 1152, 24, 3, 23, 2},
                                    {3840, 2160, 128, 4, 21, 2},
                                    {2560, 1440, 256, 3, 26, 1}};
    if (code < 0 || code > 3)
        return std::nullopt;
    const Row& r = kRows[code];
    PreviewLayout p;
    p.frameWidth = r.width + 2 * twipsX;
    p.frameHeight = r.height + 2 * twipsY;
    for (int k = 1; k <= 3; ++k) {
        p.columnLines[static_cast<size_t>(k - 1)] =
            static_cast<float>((p.frameWidth + 2 * r.margin) / r.divisions * k - r.margin);
        p.rowLines[static_cast<size_t>(k - 1)] = static_cast<float>(p.frameHeight / r.divisions * k);
    }
    p.logoLeft = 2.0 * position + 2 * twipsX;
    p.logoTop = static_cast<double>(topLine - r.firstLine) * r.fieldFactor * 2;
    return p;
}

MapLayout setUpMap(MapLayout m, const QString& name, double twipsX, double twipsY)
{
    if (name == QLatin1String("1080i")) {
        m.pictureWidth = 3840;
        m.pictureHeight = 2160 + 2 * twipsY;
        m.strips[0] = 896;
        m.strips[3] = 540;
        m.strips[4] = m.strips[3] + 540;
    } else if (name == QLatin1String("720p")) {
        m.pictureWidth = 2560;
        m.pictureHeight = 1440 + 2 * twipsY;
        m.strips[0] = 768;
        m.strips[3] = 480;
        m.strips[4] = m.strips[3] + 480;
    }
    m.windowWidth = m.pictureWidth + 10 * twipsX;
    m.windowHeight = m.pictureHeight + 30 * twipsY;
    m.strips[1] = m.strips[0] + 1024;
    return m;
}

} // namespace standards
