#pragma once
// A main window for the animation writers: frame files read by the studio's
// picture decoder, the key made as the importers make it, formatted with the
// real formatting functions, and a record of everything else asked.
#include "studio/logofile/AnimationLogoWriter.h"

#include "studio/formatting/FormattedPictures.h"
#include "studio/imaging/ImageDecoder.h"
#include "studio/model/StudioState.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <QFileInfo>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace animtest {

class FakeAnimationHost : public AnimationFrameHost {
public:
    FakeAnimationHost(StudioState& state, formatting::FormatWindow window)
        : s(state), window(window), fillDC(gdi::createCompatibleDC()), keyDC(gdi::createCompatibleDC())
    {}

    // The first frame as the save action brings it: fill loaded and formatted.
    bool loadFirst(const QString& fillPath) { return loadFrameFill(fillPath) && formatFrame(); }

    bool loadFrameFill(const QString& path) override
    {
        cd1 = path;
        calls << QStringLiteral("fill ") + QFileInfo(path).fileName();
        gdi::DibPtr alpha;
        gdi::DibPtr picture = decode(path, &alpha);
        if (!picture)
            return false;
        fill = picture;
        // A 32-bit fill's alpha is its key; any other fill gets the full (white) key.
        key = alpha;
        if (!key) {
            key = std::make_shared<gdi::Dib>(fill->width(), fill->height(), 24);
            for (std::uint8_t& b : key->bits())
                b = 0xFF;
        }
        s.PictureLoaded = true;
        s.KeyLoaded = false;
        // The import picks the mask colour at the pick point (0, 0).
        const gdi::ColorRef c = fill->pixel(0, 0);
        s.MaskColor = {std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF)};
        return true;
    }

    bool loadFrameKey(const QString& path) override
    {
        cd1 = path;
        calls << QStringLiteral("key ") + QFileInfo(path).fileName();
        gdi::DibPtr picture = decode(path);
        if (!picture || !fill || picture->width() != fill->width() || picture->absHeight() != fill->absHeight())
            return false;
        key = picture;
        return true;
    }

    void makeMaskKey() override
    {
        calls << QStringLiteral("mask key");
        const gdi::ColorRef mask = gdi::ColorRef(s.MaskColor.red | (s.MaskColor.green << 8) | (s.MaskColor.blue << 16));
        for (int y = 0; y < fill->absHeight(); ++y)
            for (int x = 0; x < fill->width(); ++x)
                key->setPixel(x, y, fill->pixel(x, y) == mask ? gdi::Black : gdi::White);
    }

    bool formatFrame() override
    {
        calls << QStringLiteral("format");
        if (refuseFormat || !fill)
            return false;
        const auto placement = formatting::formatPlacement(window, 0, 0, 0);
        formatting::FormattedSet set = formatting::formatPictures(fill.get(), key.get(), placement);
        fillDC->selectBitmap(set.fill);
        keyDC->selectBitmap(set.key);
        return true;
    }

    gdi::DeviceContext* formattedFillDC() override { return fillDC->bitmap() ? fillDC.get() : nullptr; }
    gdi::DeviceContext* formattedKeyDC() override { return keyDC->bitmap() ? keyDC.get() : nullptr; }
    void setCD1FileName(const QString& path) override { cd1 = path; }
    void setStatus(const QString& text, int image) override { statuses.emplace_back(text, image); }
    void msgBox(const QString& text) override { messages << text; }

    static gdi::DibPtr decode(const QString& path, gdi::DibPtr* alpha = nullptr)
    {
        const QString ext = QFileInfo(path).suffix().toLower();
        static const QStringList kinds{QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("jpg"),
                                       QStringLiteral("png"), QStringLiteral("ico"), QStringLiteral("gif")};
        if (!kinds.contains(ext))
            return nullptr;
        auto decoder = imaging::createImageDecoder();
        if (decoder->LoadFile(path) != 1)
            return nullptr;
        const auto bytes = decoder->PixelData();
        if (alpha && decoder->DepthCode() == imaging::kDepth32) {
            // The alpha's levels as a grey 24-bit key, as Get Logo makes it.
            *alpha = std::make_shared<gdi::Dib>(decoder->Width(), -decoder->Height(), 24);
            gdi::setDIBits(**alpha, 0, decoder->Height(), decoder->AlphaData(),
                           gdi::makeBitmapInfo(decoder->Width(), -decoder->Height(), 8));
        }
        return formatting::dibFromTopDownBytes(decoder->Width(), decoder->Height(), bytes);
    }

    StudioState& s;
    formatting::FormatWindow window;
    gdi::DibPtr fill, key;
    gdi::DcPtr fillDC, keyDC;
    QString cd1;
    QStringList calls;
    std::vector<std::pair<QString, int>> statuses;
    QStringList messages;
    bool refuseFormat = false;
};

} // namespace animtest
