#pragma once
// Fill and key pictures of one size, each selected into its own memory DC:
// the fill starts white, the key black.
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"

#include <memory>

namespace testsupport {

struct FillKeyPictures {
    FillKeyPictures(int width, int height)
        : fillDc(gdi::createCompatibleDC()), keyDc(gdi::createCompatibleDC()),
          fill(std::make_shared<gdi::Dib>(width, height, 24)), key(std::make_shared<gdi::Dib>(width, height, 24))
    {
        fillDc->selectBitmap(fill);
        keyDc->selectBitmap(key);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                fill->setPixel(x, y, gdi::White);
    }

    // Sets the key over the rectangle from (x0, y0) to (x1, y1), both included.
    void keyBlock(int x0, int y0, int x1, int y1, gdi::ColorRef c = gdi::White)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                key->setPixel(x, y, c);
    }

    gdi::DcPtr fillDc, keyDc;
    gdi::DibPtr fill, key;
};

} // namespace testsupport
