// The picture table as slate pictures: each taken picture is drawn onto the
// slate render picture at its place exactly as an independent decoder reads
// it; a refused one shows the importer's message and draws nothing.
#include "ImportTestHost.h"
#include "tests/studio/imaging/PictureTable.h"

#include "platform/gdi/Raster.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace importtest;

TEST_F(ImportFixture, SlatePicturesOfThePictureTableAreDrawnExactly)
{
    const std::vector<picturetable::Case> table = picturetable::cases();
    ASSERT_GT(table.size(), 40u) << "the picture table was not made";
    constexpr int kLeft = 3, kTop = 2;
    const gdi::ColorRef backdrop = gdi::rgb(1, 2, 3);
    for (const picturetable::Case& c : table) {
        SCOPED_TRACE((QFileInfo(c.file).fileName() + QStringLiteral(": ") + c.note).toStdString());
        const picturetable::Expected e = picturetable::expected(c.file);
        gdi::PictureSurface& target = window.pixnew[0];
        target.setWidth(50);
        target.setHeight(30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                gdi::setPixel(&target.hdc(), x, y, backdrop);
        window.slateTarget.IsTransparent = 0;
        window.slateTarget.SlateDrawX = kLeft;
        window.slateTarget.SlateDrawY = kTop;
        box.clear();
        window.cd1 = c.file;
        importer.ImportFillAndKey(QStringLiteral("oGraphic"));
        if (!c.taken) {
            EXPECT_EQ(messages(), QStringList{picturetable::refusalText(c)});
            EXPECT_EQ(gdi::getPixel(&target.hdc(), kLeft, kTop), backdrop);
            continue;
        }
        EXPECT_TRUE(messages().isEmpty());
        int wrong = 0;
        for (int y = 0; y < e.height && kTop + y < 30; ++y)
            for (int x = 0; x < e.width && kLeft + x < 50; ++x)
                wrong += gdi::getPixel(&target.hdc(), kLeft + x, kTop + y)
                         != gdi::rgb(e.red(x, y), e.green(x, y), e.blue(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

// A slate picture another program cuts to half while it is read is refused as
// corrupt and draws nothing.
TEST_F(ImportFixture, ASlatePictureCutByAnotherProgramWhileReadIsRefused)
{
    const QStringList large = picturetable::largePictures();
    ASSERT_EQ(large.size(), 5) << "the large pictures were not made";
    QTemporaryDir dir;
    const gdi::ColorRef backdrop = gdi::rgb(1, 2, 3);
    for (const QString& picture : large) {
        SCOPED_TRACE(QFileInfo(picture).fileName().toStdString());
        gdi::PictureSurface& target = window.pixnew[0];
        target.setWidth(50);
        target.setHeight(30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                gdi::setPixel(&target.hdc(), x, y, backdrop);
        window.slateTarget.IsTransparent = 0;
        window.slateTarget.SlateDrawX = 0;
        window.slateTarget.SlateDrawY = 0;
        picturetable::CutWhileRead cut(picture, dir.path());
        box.clear();
        window.cd1 = cut.path();
        importer.ImportFillAndKey(QStringLiteral("oGraphic"));
        EXPECT_EQ(cut.cuts(), 1);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Not a Valid Graphics, or File Corrupt")});
        EXPECT_EQ(gdi::getPixel(&target.hdc(), 10, 10), backdrop);
    }
}
