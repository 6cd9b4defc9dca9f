/*
 * Checks the crawl editor's rules without its window: stored options, placement lines and font
 * sizes per video standard, number limits, preview motion and right-to-left conversion. The
 * options tests share a fixture that sends the settings to a temporary folder, so they save and
 * load for real without touching the user's own. The other tests need no shared state: they call
 * free functions or set up a small object, step it and compare numbers.
 */
#include "manager/crawls/CrawlEditorModel.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace crawleditor;

namespace {

class CrawlEditorSettings : public ::testing::Test {
protected:
    // Members are built in the order they are declared: the folder first, then the environment
    // variable that points into it, then the settings. Moving settings_ up would create it before
    // the variable is changed.
    CrawlEditorSettings() : config_("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))))
    {
        settings_.setAppName(QStringLiteral("Orvane TALUN Vova"));
    }
    QTemporaryDir dir_;
    testsupport::ScopedEnv config_;
    orvanetalun::clsOrvansRegistry settings_;
};

TEST_F(CrawlEditorSettings, FirstOpeningAndRestoring)
{
    // The window takes three quarters of the size passed in: 12001 * 3 / 4 is 9000.75, cut to
    // 9000, and 8000 * 3 / 4 is 6000.
    const CrawlEditorOptions first = CrawlEditorOptions::Load(&settings_, 12001, 8000);
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.width, 9000); // R(36003) \ 4
    EXPECT_EQ(first.height, 6000);
    EXPECT_EQ(first.fileName, "Crawl01");
    EXPECT_EQ(kStandardCaptions.at(first.videoStandard), "1080i/59.94");
    EXPECT_EQ(first.direction, 1);
    EXPECT_EQ(first.qrvBuffer, 2048);
    EXPECT_TRUE(first.createOvl);
    EXPECT_TRUE(first.fadeIn);
    EXPECT_EQ(first.verticalLine, 9);
    EXPECT_EQ(first.textColor, 16777215u);

    CrawlEditorOptions changed = first;
    changed.left = 300;
    changed.direction = 4;
    changed.qrvBuffer = 1024;
    changed.rate = 7;
    changed.textTransparency = 40;
    // Two methods share the saving, so both run before the reload that expects the five changed
    // fields back.
    changed.SaveAtClose(&settings_);
    changed.SaveCrawlSettings(&settings_);
    // The stored name has this spelling; with another one, values saved earlier would no longer be
    // found.
    EXPECT_EQ(settings_.GetSetting("Crawl", "TextTransperancy"), "40");
    const CrawlEditorOptions again = CrawlEditorOptions::Load(&settings_, 12001, 8000);
    EXPECT_EQ(again.left, 300);
    EXPECT_EQ(again.direction, 4);
    EXPECT_EQ(again.qrvBuffer, 1024);
    EXPECT_EQ(again.rate, 7);
    EXPECT_EQ(again.textTransparency, 40);
}

TEST_F(CrawlEditorSettings, StoredValuesOutOfRangeGiveTheDefault)
{
    // Each value falls back by itself: a bad one does not discard the others, and text that is no
    // number counts as out of range.
    settings_.SaveSetting("Crawl", "QRVBuffer", "99999");
    settings_.SaveSetting("Crawl", "VideoStandard", "7");
    settings_.SaveSetting("Crawl", "Rate", "300");
    settings_.SaveSetting("Crawl", "CrawlLeft", "abc");
    settings_.SaveSetting("Crawl", "CrawlDirection", "7"); // kept: it moves no button
    const CrawlEditorOptions o = CrawlEditorOptions::Load(&settings_, 100, 100);
    EXPECT_EQ(o.qrvBuffer, 2048);
    EXPECT_EQ(o.videoStandard, 2);
    EXPECT_EQ(o.rate, 1);
    EXPECT_EQ(o.left, 0);
    EXPECT_EQ(o.direction, 7);
}

TEST(CrawlPlacement, LinesAndSizesPerStandard)
{
    ASSERT_EQ(PlacementItems().size(), 21);
    EXPECT_EQ(PlacementItems().first(), "0%");
    EXPECT_EQ(PlacementItems().last(), "100%");
    struct Case {
        int standard, size, pct, line;
    };
    for (const Case& c : {Case{1, 30, 45, 124}, Case{1, 30, 0, 22}, Case{1, 30, 100, 248}, Case{5, 60, 45, 323},
                          Case{4, 60, 50, 276}, Case{3, 60, 45, 250}, Case{2, 30, 50, 159}})
        EXPECT_EQ(PlacementLine(c.standard, c.size, c.pct), c.line) << c.standard << " " << c.pct;
    // An unknown standard gives an empty result, so callers must test it before reading the line.
    // The loop below may read it directly because standard 3 is known.
    EXPECT_FALSE(PlacementLine(7, 30, 45));
    // The 21 placements of 1080i run from line 21 to 530 without going back.
    int previous = 0;
    for (const QString& item : PlacementItems()) {
        // chopped(1) takes off the percent sign, so "45%" becomes 45.
        const int line = *PlacementLine(3, 60, item.chopped(1).toDouble());
        EXPECT_GE(line, previous);
        previous = line;
    }
    EXPECT_EQ(previous, 530);

    EXPECT_EQ(FontSizes(1).first(), "8");
    EXPECT_EQ(FontSizes(2).last(), "74");
    EXPECT_EQ(FontSizes(2).size(), 34);
    EXPECT_EQ(FontSizes(4).first(), "16");
    EXPECT_EQ(FontSizes(5).last(), "148");
    EXPECT_EQ(DefaultFontSize(1), "30");
    EXPECT_EQ(DefaultFontSize(3), "60");
}

TEST(CrawlInput, LimitsHoldForTypedAndPastedText)
{
    NumberLimitValidator rate(kTimingLimit);
    NumberLimitValidator line(kLineLimit);
    int pos = 0;
    struct Case {
        const NumberLimitValidator* v;
        QString text;
        QValidator::State state;
    };
    // A number over the limit is Invalid and not Intermediate, so the key press is refused at
    // once. An empty box is Intermediate, which lets the user clear it and type anew. The last
    // case is too long for a 32-bit integer and must be refused, not wrap round to a small value.
    for (const Case& c :
         {Case{&rate, "300", QValidator::Invalid}, Case{&rate, "255", QValidator::Acceptable},
          Case{&rate, "256", QValidator::Invalid}, Case{&rate, "2a", QValidator::Invalid},
          Case{&rate, "", QValidator::Intermediate}, Case{&line, "1080", QValidator::Acceptable},
          Case{&line, "1089", QValidator::Invalid}, Case{&rate, "99999999999999", QValidator::Invalid}}) {
        QString text = c.text;
        EXPECT_EQ(c.v->validate(text, pos), c.state) << c.text.toStdString();
    }
}

TEST(CrawlPreview, EachDirectionMovesByTheStepAndWraps)
{
    struct Case {
        int direction, standard, rate;
        double dLeft, dTop;
    };
    // Directions 1 to 4 move left, right, up and down. The step grows with the rate: 0.6 at rate 1
    // for standard 3, and 10 * 0.6 = 6 at rate 10 for standard 5. Rate 0 and the unknown direction
    // 9 leave the box where it is.
    for (const Case& c : {Case{1, 3, 1, -0.6, 0}, Case{2, 2, 1, 0.5, 0}, Case{3, 5, 10, 0, -6}, Case{4, 4, 10, 0, 5},
                          Case{1, 3, 0, 0, 0}, Case{9, 3, 5, 0, 0}}) {
        CrawlPreviewMotion m;
        m.containerWidth = 6000;
        m.containerHeight = 1000;
        m.width = 2000;
        m.height = 300;
        // Vertical steps force Left to 0, so those cases start there; otherwise the reset would
        // show up as sideways movement.
        m.left = c.direction >= 3 ? 0 : 1000;
        m.top = 200;
        m.direction = c.direction;
        m.standard = c.standard;
        m.rate = c.rate;
        const double left = m.left, top = m.top;
        m.step();
        EXPECT_NEAR(m.left - left, c.dLeft, 1e-9) << c.direction;
        EXPECT_NEAR(m.top - top, c.dTop, 1e-9) << c.direction;
    }
    // Vertical steps put a sideways box back to Left 0; LTR wraps to the right edge.
    CrawlPreviewMotion m;
    m.containerWidth = 6000;
    m.width = 2000;
    m.left = 55;
    m.direction = 3;
    m.height = 300;
    m.step();
    EXPECT_EQ(m.left, 0);
    m.direction = 1;
    m.rate = 100; // 60 twips a tick at 10 ms
    // The step goes from -1950 to -2010, which puts the box of width 2000 wholly outside, so it
    // starts again at the container's right edge. step() returns false because no pause is set.
    m.left = -1950;
    EXPECT_FALSE(m.step());
    EXPECT_EQ(m.left, 6000);
}

TEST(CrawlPreview, ALongPauseHoldsTheBox)
{
    CrawlPreviewMotion m;
    m.containerWidth = 6000;
    m.width = 100;
    // Half a unit is still visible, so the next step wraps the box. With a pause set, step() then
    // returns true, and the caller is expected to wait PauseMs() and call EndPause(); until then
    // further steps do not move the box.
    m.left = -99.5;
    m.pauseSeconds = 200;
    EXPECT_TRUE(m.step());
    EXPECT_EQ(m.PauseMs(), 200000);
    EXPECT_EQ(m.left, 6000);
    m.step();
    EXPECT_EQ(m.left, 6000); // held
    m.EndPause();
    m.step();
    EXPECT_LT(m.left, 6000);
}

TEST(CrawlConverter, DisplayOrderReadableNumbersMirroredBrackets)
{
    RtlConverter converter;
    const QString text = QString::fromUtf8("\u05E9\u05DC\u05D5\u05DD (2024) \u05D0");
    // The conversion turns the whole line round, which would make 2024 read 4202. Turning the
    // digits round beforehand cancels that, and the brackets are mirrored so that they still
    // enclose the number.
    const int32_t n = converter.Convert(ReverseDigitRuns(text));
    const QString expected = QString::fromUtf8("\u05D0 (2024) \u05DD\u05D5\u05DC\u05E9");
    // The count is in 16-bit units and includes the leading byte order mark, FF FE, hence one more
    // than the text.
    ASSERT_EQ(n, expected.size() + 1);
    EXPECT_EQ(converter.Byte(0), 0xFF);
    EXPECT_EQ(converter.Byte(1), 0xFE);
    // Starts after the mark and joins the bytes in pairs, low byte first; n units take 2 * n
    // bytes, so the last index is 2 * n - 1.
    QString back;
    for (int i = 2; i <= 2 * n - 1; i += 2)
        back += QChar(char16_t(converter.Byte(i) | (converter.Byte(i + 1) << 8)));
    EXPECT_EQ(back, expected);
    EXPECT_EQ(ReverseDigitRuns("a12 345b"), "a21 543b");

    converter.Convert("ab\ncd");
    // Each line is turned round by itself and the lines keep their order. The length 10 is given
    // because the literal contains zero bytes, which would otherwise end it early.
    EXPECT_EQ(converter.Result().mid(2), QByteArray("b\0a\0\n\0d\0c\0", 10));
    converter.setBuffer(1024);
    EXPECT_EQ(converter.Buffer(), 1024);
}

} // namespace
