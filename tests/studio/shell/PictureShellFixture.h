#pragma once
// A main window test with a folder of its own and the picture the format
// and save tests load.
#include "tests/studio/shell/ShellFixture.h"

#include <QImage>
#include <QTemporaryDir>

class PictureShellTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    // Loads a 64 x 48 picture whose left half has an opaque key, saved as
    // "fill.tif" in the test's folder, as the work picture of w.
    void loadHalfKeyedPicture(frmStart& w)
    {
        QImage picture(64, 48, QImage::Format_ARGB32);
        picture.fill(qRgba(200, 40, 10, 0));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 32; ++x)
                picture.setPixel(x, y, qRgba(200, 40, 10, 255));
        const QString path = dir.filePath(QStringLiteral("fill.tif"));
        ASSERT_TRUE(picture.save(path, "TIFF"));
        w.CD1.setFileName(path);
        w.CheckFileType(QStringLiteral("Image"));
    }
    QTemporaryDir dir;
};
