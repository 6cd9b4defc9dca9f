#pragma once
// A main window for the work-picture operations: real pane surfaces, and a
// record of every other request.
#include "studio/imaging/ImagingController.h"

#include "platform/gdi/Raster.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace imaging::test {

class FakeImagingHost : public ImagingHost {
public:
    explicit FakeImagingHost(StudioState& state) : state(state) {}

    gdi::PictureSurface& Picture5(int index) override { return picture5.at(std::size_t(index)); }
    gdi::PictureSurface& PictKey(int index) override { return pictKey.at(std::size_t(index)); }
    gdi::PictureSurface& PictCombo(int index) override { return pictCombo.at(std::size_t(index)); }
    gdi::PictureSurface& pbSlate() override { return slate; }
    gdi::PictureSurface& PictPixnew(int index) override { return pictPixnew.at(std::size_t(index)); }

    QString CD1FileName() const override { return cd1FileName; }
    void setCD1FileName(const QString& path) override { cd1FileName = path; }
    QString CurrentFilePath() const override { return currentFilePath; }
    void setCurrentFilePath(const QString& path) override { currentFilePath = path; }
    int CurrentLogo() const override { return currentLogo; }
    bool slatePageSelected() const override { return slatePage; }
    void setPick(double x, double y) override
    {
        pickX = x;
        pickY = y;
        calls << QStringLiteral("setPick");
    }
    // Mode 0 as the formatting code does it: the fill pixel at the pick point.
    void SetMaskColor(std::int16_t mode) override
    {
        calls << QStringLiteral("SetMaskColor %1").arg(mode);
        if (mode != 0 || !state.PictureLoaded)
            return;
        const gdi::ColorRef c =
            gdi::getPixel(state.FillDC.get(), int(std::nearbyint(pickX)), int(std::nearbyint(pickY)));
        state.MaskColor = {std::uint8_t(gdi::redOf(c)), std::uint8_t(gdi::greenOf(c)), std::uint8_t(gdi::blueOf(c))};
    }
    SlatePictureTarget slatePictureTarget() const override { return slateObject; }

    void enableKeyFilterMenus() override { ++keyMenusEnabled; }
    void markFillView() override { calls << QStringLiteral("markFillView"); }
    void setSizeReadouts(const QString& height, const QString& width) override
    {
        heightReadout = height;
        widthReadout = width;
    }
    void placeMapLogoMarker(double width, double height, double top, double left) override
    {
        marker = {width, height, top, left};
    }
    void setCheckListItem(int index, int value) override { checkList[index] = value; }
    void setCaption(const QString& text) override { caption = text; }
    void refreshWindow() override { ++windowRefreshes; }
    void msgBox(const QString& text) override { messages << text; }
    bool saveSetting(const QString& section, const QString& key, const QString& value) override
    {
        settings[section + QLatin1Char('/') + key] = value;
        return true;
    }

    StudioState& state;
    std::array<gdi::PictureSurface, 2> picture5;
    std::array<gdi::PictureSurface, 2> pictKey;
    std::array<gdi::PictureSurface, 2> pictCombo;
    std::array<gdi::PictureSurface, 2> pictPixnew;
    gdi::PictureSurface slate;

    QString cd1FileName;
    QString currentFilePath;
    int currentLogo = 0;
    bool slatePage = false;
    double pickX = 5;
    double pickY = 5;
    SlatePictureTarget slateObject;

    int keyMenusEnabled = 0;
    QString heightReadout;
    QString widthReadout;
    std::array<double, 4> marker{};
    std::map<int, int> checkList;
    QString caption;
    int windowRefreshes = 0;
    QStringList messages;
    QStringList calls;
    std::map<QString, QString> settings;
};

// The 24-bit rows of a picture for PixelBytes, top line first.
inline gdi::RowBytes pixelRows(int width, int height, gdi::ColorRef (*color)(int x, int y))
{
    const std::size_t stride = std::size_t((width * 3 + 3) & ~3);
    gdi::RowBytes rows(stride * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const gdi::ColorRef c = color(x, y);
            std::uint8_t* p = rows.data() + stride * std::size_t(y) + std::size_t(x) * 3;
            p[0] = std::uint8_t(gdi::blueOf(c));
            p[1] = std::uint8_t(gdi::greenOf(c));
            p[2] = std::uint8_t(gdi::redOf(c));
        }
    return rows;
}

// Sets up a decoded picture as the importer leaves it: width, negated height
// (rows top line first) and the rows.
inline void decoded(StudioState& s, int width, int height, gdi::ColorRef (*color)(int x, int y))
{
    s.DibWidth = width;
    s.DibHeight = -height;
    s.PixelBytes = pixelRows(width, height, color);
    s.KeyBytes.assign(s.PixelBytes.size(), 0);
}

struct ImagingFixtureBase {
    StudioState state;
    FakeImagingHost host{state};
    ImagingController imaging{state, host};
};

} // namespace imaging::test
