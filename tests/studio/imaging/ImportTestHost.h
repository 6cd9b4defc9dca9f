#pragma once
// A main window for the importer tests: real picture surfaces, a recording of
// what the importers asked of the window, message boxes through the fake
// message box, and fixture makers (pictures written by Qt, TGA files built by hand).
#include "studio/imaging/ImagingController.h"
#include "studio/imaging/ImagingHost.h"
#include "studio/imaging/ImportController.h"
#include "studio/imaging/ImportHost.h"
#include "studio/model/StudioState.h"

#include "platform/forms/MsgBox.h"
#include "platform/gdi/Raster.h"
#include "tests/support/platform/forms/FormsTestDoubles.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace importtest {

class FakeWindow : public imaging::ImagingHost, public imaging::ImportHost {
public:
    explicit FakeWindow(StudioState& state) : s(state) {}

    gdi::PictureSurface& Picture5(int i) override { return picture5.at(std::size_t(i)); }
    gdi::PictureSurface& PictKey(int i) override { return pictKey.at(std::size_t(i)); }
    gdi::PictureSurface& PictCombo(int i) override { return pictCombo.at(std::size_t(i)); }
    gdi::PictureSurface& pbSlate() override { return slate; }
    gdi::PictureSurface& PictPixnew(int i) override { return pixnew.at(std::size_t(i)); }
    QString CD1FileName() const override { return cd1; }
    void setCD1FileName(const QString& path) override { cd1 = path; }
    QString CurrentFilePath() const override { return currentFile; }
    void setCurrentFilePath(const QString& path) override { currentFile = path; }
    int CurrentLogo() const override { return currentLogo; }
    bool slatePageSelected() const override { return false; }
    void setPick(double x, double y) override
    {
        pickX = x;
        pickY = y;
    }
    // Mode 0: the fill pixel at the pick point becomes the mask colour.
    void SetMaskColor(std::int16_t mode) override
    {
        ++maskColorCalls;
        if (mode != 0 || !s.PictureLoaded)
            return;
        const gdi::ColorRef c = gdi::getPixel(s.FillDC.get(), int(std::lround(pickX)), int(std::lround(pickY)));
        s.MaskColor = {std::uint8_t(gdi::redOf(c)), std::uint8_t(gdi::greenOf(c)), std::uint8_t(gdi::blueOf(c))};
    }
    imaging::SlatePictureTarget slatePictureTarget() const override { return slateTarget; }
    void enableKeyFilterMenus() override {}
    void markFillView() override {}
    void setSizeReadouts(const QString&, const QString&) override {}
    void placeMapLogoMarker(double, double, double, double) override {}
    void setCheckListItem(int, int) override {}
    void setCaption(const QString&) override {}
    void refreshWindow() override { ++windowRefreshes; }
    void msgBox(const QString& text) override { forms::MsgBox(text); }
    bool saveSetting(const QString&, const QString&, const QString&) override { return true; }

    void showLoadingStatus(const QString& text) override { statusTexts.push_back(text); }
    void showProgress(int maximum, const QString& caption) override
    {
        progressVisible = true;
        progressMaximum = maximum;
        progressCaptions.push_back(caption);
    }
    void setProgressValue(int value) override { progressValue = value; }
    void hideProgress() override
    {
        progressVisible = false;
        progressValue = 0;
    }
    gdi::PictureSurface& pAnniLogo(int i) override { return anniLogo.at(std::size_t(i)); }
    void setAnniContainSize(double widthTwips, double heightTwips) override
    {
        containWidthTwips = widthTwips;
        containHeightTwips = heightTwips;
    }
    bool standard525Selected() const override { return standard525; }

    StudioState& s;
    std::array<gdi::PictureSurface, 2> picture5, pictKey, pictCombo;
    gdi::PictureSurface slate;
    std::array<gdi::PictureSurface, 1> pixnew;
    std::array<gdi::PictureSurface, 3> anniLogo;
    imaging::SlatePictureTarget slateTarget;
    QString cd1;
    QString currentFile;
    int currentLogo = 0;
    double pickX = -1;
    double pickY = -1;
    int maskColorCalls = 0;
    int windowRefreshes = 0;
    QStringList statusTexts;
    QStringList progressCaptions;
    bool progressVisible = false;
    int progressMaximum = 0;
    int progressValue = 0;
    double containWidthTwips = 0;
    double containHeightTwips = 0;
    bool standard525 = false;
};

// A picture with a distinct colour in every pixel; with alpha, a distinct
// level too (some fully transparent, some opaque).
inline QImage patternImage(int width, int height, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = alpha ? (x + 2 * y) % 4 == 0 ? 0 : (x * 37 + y * 11 + 40) % 256 : 255;
            image.setPixel(x, y, qRgba((x * 29 + 7) % 256, (y * 53 + 11) % 256, (x * y * 7 + 90) % 256, a));
        }
    }
    return image;
}

// A hand-built uncompressed TGA file of the image: 24 or 32 bits, rows from
// the top when topFirst, an optional image ID; descriptor bits beyond the
// origin and alpha depth can be given in extraDescriptor.
inline QByteArray tgaFile(const QImage& image, int depth, bool topFirst, const QByteArray& id = {},
                          int extraDescriptor = 0)
{
    QByteArray bytes(18, '\0');
    bytes[0] = char(id.size());
    bytes[2] = 2;
    bytes[12] = char(image.width() & 0xFF);
    bytes[13] = char(image.width() >> 8);
    bytes[14] = char(image.height() & 0xFF);
    bytes[15] = char(image.height() >> 8);
    bytes[16] = char(depth);
    bytes[17] = char((depth == 32 ? 8 : 0) | (topFirst ? 0x20 : 0) | extraDescriptor);
    bytes += id;
    for (int row = 0; row < image.height(); ++row) {
        const int y = topFirst ? row : image.height() - 1 - row;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            bytes += char(qBlue(p));
            bytes += char(qGreen(p));
            bytes += char(qRed(p));
            if (depth == 32)
                bytes += char(qAlpha(p));
        }
    }
    return bytes;
}

// The colours of a bitmap as shown (top row first).
inline QImage shown(const gdi::DibPtr& bitmap)
{
    return bitmap ? bitmap->toImage() : QImage();
}

// Pixels that differ between two pictures of the same size, compared in
// colour only; -1 when the sizes differ.
inline int colourDifferences(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

// The alpha of an image as a grey picture, the way a key shows it.
inline QImage alphaAsGrey(const QImage& image)
{
    QImage grey(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            grey.setPixel(x, y, qRgb(a, a, a));
        }
    }
    return grey;
}

// Everything an importer test needs: the state, the window, the two controllers,
// message boxes answered by a fake, and a folder for fixture files.
class ImportFixture : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    QString writeImage(const QString& name, const QImage& image, const char* format = nullptr)
    {
        QString path = dir.filePath(name);
        if (!image.save(path, format))
            ADD_FAILURE() << "cannot save " << path.toStdString();
        return path;
    }
    QString writeTga(const QString& name, const QImage& image, int depth, bool topFirst, const QByteArray& id = {})
    {
        return writeFile(name, tgaFile(image, depth, topFirst, id));
    }

    void importImage(const QString& path)
    {
        window.cd1 = path;
        importer.ImportFillAndKey(QStringLiteral("Image"));
    }
    void importTga(const QString& path, const QString& kind = QStringLiteral("Image"))
    {
        window.cd1 = path;
        importer.ImportTga(kind);
    }

    QStringList messages() const { return box.texts(); }

    // What a refusal must leave alone.
    struct Snapshot {
        gdi::DibPtr fill, key, combo;
        QImage fillPixels, keyPixels;
        double width = 0, height = 0;
        std::vector<std::uint8_t> keyBytes, keyBytes2;
    };
    Snapshot snapshot() const
    {
        return {s.FillBitmap, s.KeyBitmap, s.ComboBitmap, shown(s.FillBitmap), shown(s.KeyBitmap),
                s.DibWidth,   s.DibHeight, s.KeyBytes,    s.KeyBytes2};
    }
    void expectUnchanged(const Snapshot& before) const
    {
        EXPECT_EQ(s.FillBitmap, before.fill);
        EXPECT_EQ(s.KeyBitmap, before.key);
        EXPECT_EQ(s.ComboBitmap, before.combo);
        EXPECT_EQ(colourDifferences(shown(s.FillBitmap), before.fillPixels), 0);
        EXPECT_EQ(colourDifferences(shown(s.KeyBitmap), before.keyPixels), 0);
        EXPECT_EQ(s.DibWidth, before.width);
        EXPECT_EQ(s.DibHeight, before.height);
        EXPECT_EQ(s.KeyBytes, before.keyBytes);
        EXPECT_EQ(s.KeyBytes2, before.keyBytes2);
    }

    StudioState s;
    FakeWindow window{s};
    imaging::ImagingController pictures{s, window};
    imaging::ImportController importer{s, pictures, window, window};
    forms::FakeMessageBox box;
    forms::ServiceGuard<forms::MessageBoxService> guard{box};
    QTemporaryDir dir;
};

} // namespace importtest
