/*
 * Feeds single reply lines to clsSiteCommandReply and checks the fields that parsing leaves
 * behind, then checks how productCodesOf turns a model text into two numbers. The table test
 * builds a new parser for each row, so a field the reply does not touch shows its starting value.
 * The second test reuses one parser with preset fields to show that such fields keep what they
 * held.
 */
#include "manager/engine/Actions.h"
#include "manager/engine/SiteCommandReply.h"

#include <gtest/gtest.h>

using namespace manager;

namespace {

// The defaults are the values expected when a reply sets nothing, so a row spells out only what
// its reply changes. Rows are filled by position: a row that needs a late member, such as the
// crawl name, must also write out the ones before it.
struct Case {
    const char* reply;
    qint32 command;
    qint16 code;
    const char* message = "";
    qint32 state = 0;
    qint16 frames = 0;
    qint32 name = 0;
    qint32 type = 0;
    bool crawling = false;
    const char* crawl = "";
};

} // namespace

TEST(SiteReply, Table)
{
    // A STATE digit n from 0 to 4 is expected as 1 << n, so "STATE: 3" gives 8, and a missing
    // digit counts as 0 and gives 1. Frame counts stop at the qint16 limit: 99999 becomes 32767.
    // Without the closing full stop the message stays empty, and text cut off before FRAMES keeps
    // its trailing space.
    const Case cases[] = {
        {"\r\n200 CUE: logo.ovl.", ActionCue, 200, "logo.ovl"},
        {"200 fadein: x.", ActionFadeIn, 200, "x"},
        {"200 SCHEDULE_ENABLE: s1.", ActionScheduleEnable, 200, "s1"},
        {"200 Schedule_Disable: s2.", ActionScheduleDisable, 200, "s2"},
        {"200 FADEOUT: x.ovl", ActionFadeOut, 200},
        {"200 FADEOUT: x.ovl frames: 50.", ActionFadeOut, 200, "x.ovl ", 0, 50},
        {"200 FADEOUT: x.ovl FRAMES: 99999.", ActionFadeOut, 200, "x.ovl ", 0, 32767},
        {"200 STATE: 1 FADE_OUT: 25.", ActionState, 200, "", 2, 25},
        {"200 STATE: 0.", ActionState, 200, "", 1},
        {"200 STATE: 2.", ActionState, 200, "", 4},
        {"200 STATE: 3 fade_out: 50.", ActionState, 200, "", 8, 50},
        {"200 STATE: 4.", ActionState, 200, "", 16},
        {"200 STATE: 5.", ActionState, 200},
        {"200 STATE: 7.", ActionState, 200},
        {"200 STATE:", ActionState, 200, "", 1},
        {"200 STATE: 1 FADE_OUT: 99999.", ActionState, 200, "", 2, 32767},
        {"201 STATE: no such logo.", ActionState, 201, "", -1},
        {"404 STATE: 1 FADE_OUT: 25.", ActionState, 404},
        {"200 PROD_INFO: ZU7310VO.", ActionProductInfo, 200, "", 0, 0, 1, 1},
        {"200 PROD_INFO: zu7310voa.", ActionProductInfo, 200, "", 0, 0, 2, 1},
        {"200 PROD_INFO: SD7310KQ.", ActionProductInfo, 200, "", 0, 0, 32, 2},
        {"200 PROD_INFO: DU7350DO.", ActionProductInfo, 200, "", 0, 0, 128, 4},
        {"200 PROD_INFO: XY1234.", ActionProductInfo, 200, "", 0, 0, -1, -1},
        {"200 PROD_INFO: ZU7310VO", ActionProductInfo, 200},
        {"200 CRAWL_ST: NO CRAWL.", ActionCrawlState, 200},
        {"200 CRAWL_ST: no crawl.", ActionCrawlState, 200},
        {"200 CRAWL_ST: news.ovl.", ActionCrawlState, 200, "", 0, 0, 0, 0, true, "news.ovl"},
        {"200 CRAWL_ST: news", ActionCrawlState, 200},
        {"200 Unit will reboot when FTP session terminates.", ActionReboot, 200,
         "Unit will reboot when FTP session terminates"},
        {"200 REBOOT: now.", ActionReboot, 200, "now"},
        {"200 HELLO: x.", 0, 200},
        {"200 something else.", 0, 200},
        {"200 no colon no stop", 0, 200},
        {"20", 0, 20},
        {"", 0, 0},
        // An empty message is an empty message, not an error.
        {"200 CUE:", ActionCue, 200},
        {"200 FADEIN: ", ActionFadeIn, 200},
        {"200 SCHEDULE_ENABLE:", ActionScheduleEnable, 200},
        {"200 REBOOT:", ActionReboot, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A parser carried over from the previous row would still hold that row's state or frames,
        // and the zero expectations would fail.
        clsSiteCommandReply r;
        r.AnalyseSiteReply(QString::fromLatin1(c.reply));
        EXPECT_EQ(r.CommandReply, QString::fromLatin1(c.reply));
        EXPECT_EQ(r.SiteCommand, c.command);
        EXPECT_EQ(r.DoneCode, c.code);
        EXPECT_EQ(r.Messege, QString::fromLatin1(c.message));
        EXPECT_EQ(r.LogoState, c.state);
        EXPECT_EQ(r.FadeOutFrames, c.frames);
        EXPECT_EQ(r.ProductName, c.name);
        EXPECT_EQ(r.ProductType, c.type);
        EXPECT_EQ(r.IsCrawlLogoRunning, c.crawling);
        EXPECT_EQ(r.CrawlLogoName, QString::fromLatin1(c.crawl));
    }
}

TEST(SiteReply, OnlyTheFieldsTheReplyConcernsChange)
{
    clsSiteCommandReply r;
    // Both presets differ from the defaults, so a parser that reset its fields on each call would
    // be noticed.
    r.ProductName = 64;
    r.LogoState = 8;
    r.AnalyseSiteReply(QStringLiteral("200 CUE: a."));
    EXPECT_EQ(r.ProductName, 64);
    EXPECT_EQ(r.LogoState, 8);
    // 9 is outside the known digits 0 to 4, so LogoState keeps 8. That is also why "STATE: 5" and
    // "STATE: 7" in the table expect 0, the starting value.
    r.AnalyseSiteReply(QStringLiteral("200 STATE: 9."));
    EXPECT_EQ(r.LogoState, 8);
}

TEST(SiteReply, ProductCodesForEveryModelText)
{
    // The whole text has to match, ignoring case: KQ gives 32 while KQA gives 64. The SD prefix
    // may be left out, but a wrong prefix is not forgiven, so HD7310KQ gives -1 for both numbers,
    // as the empty text does.
    const std::tuple<const char*, qint32, qint32> models[] = {
        {"ZU7310VO", 1, 1},  {"ZU7310VOA", 2, 1},    {"HD7310XS", 4, 1},       {"7310XS", 8, 2},
        {"SD7310XS", 8, 2},  {"7310DKR-KQA", 16, 2}, {"SD7310DKR-KQA", 16, 2}, {"7310KQ", 32, 2},
        {"sd7310kq", 32, 2}, {"7310KQA", 64, 2},     {"SD7310KQA", 64, 2},     {"DU7350DO", 128, 4},
        {"7350KQ", 256, 2},  {"SD7350KQ", 256, 2},   {"DE7350DU", 512, 1},     {"HD7310KQ", -1, -1},
        {"", -1, -1},
    };
    for (const auto& [text, name, type] : models) {
        const ProductCodes c = productCodesOf(QString::fromLatin1(text));
        EXPECT_EQ(c.name, name) << text;
        EXPECT_EQ(c.type, type) << text;
    }
}
