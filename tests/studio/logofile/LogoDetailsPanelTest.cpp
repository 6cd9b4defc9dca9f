/*
 * Checks how a LogoDetailsPanel turns logo values into frame captions, label texts and preview
 * grid lines, and how showLogoDetailsPanel then puts that state on Qt widgets. The tests set and
 * read the panel's fields directly. LogoDetailsText picks the frames by its first argument, and
 * LayoutPreviewGrid stores its lines in vpLine, so both run before the panel is shown. The last
 * test shows one panel twice on the same widgets, first measured in twips and then in pixels.
 */
#include "studio/logofile/LogoDetailsPanel.h"
#include "studio/logofile/LogoDetailsView.h"

#include "platform/vb/VbError.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

TEST(LogoDetailsPanel, StartsAsDesigned)
{
    const LogoDetailsPanel panel;
    EXPECT_TRUE(panel.fPreview[0].visible);
    EXPECT_FALSE(panel.fPreview[1].visible);
    EXPECT_FALSE(panel.fPreview[3].visible);
    EXPECT_FALSE(panel.fPreview[4].visible);
    EXPECT_EQ(panel.fPreview[4].caption, QStringLiteral("Analog Clock Logo Details"));
    EXPECT_EQ(panel.lPrevInfo[0], QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(panel.lPrevInfo[25], QStringLiteral("Logo Not Selected"));
    EXPECT_EQ(panel.lPrevInfo[26], QStringLiteral("Hours, Minutes and Seconds"));
    EXPECT_TRUE(panel.lPrevInfo[29].isEmpty());
}

TEST(LogoDetailsPanel, TemperatureTexts)
{
    LogoDetailsPanel panel;
    // Kind 1 is a temperature alone. Format code 2 becomes 25 with a real degree sign, and the
    // empty font name becomes Default Font.
    panel.LogoDetailsText(1, 2, -12, 40, 3, 1, QString());
    EXPECT_TRUE(panel.fPreview[1].visible);
    EXPECT_EQ(panel.fPreview[1].caption, QStringLiteral("Temperature Logo Details"));
    EXPECT_EQ(panel.lPrevInfo[11], QStringLiteral("25") + QChar(0xB0) + QStringLiteral("C"));
    EXPECT_EQ(panel.lPrevInfo[12], QStringLiteral("-12"));
    EXPECT_EQ(panel.lPrevInfo[13], QStringLiteral("40"));
    EXPECT_EQ(panel.lPrevInfo[14], QStringLiteral("3"));
    EXPECT_EQ(panel.lPrevInfo[15], QStringLiteral("Fill Rendering"));
    EXPECT_EQ(panel.lPrevInfo[16], QStringLiteral("Default Font"));

    const std::pair<int, const char*> formats[] = {{0, "No temperature"},  {1, "25C"},
                                                   {3, "25 (Celsius)"},    {4, "73F"},
                                                   {6, "73 (Fahrenheit)"}, {7, "Invalid format"}};
    for (auto [code, text] : formats)
        EXPECT_EQ(LogoDetailsPanel::temperatureFormatText(code), QString::fromLatin1(text));
    // The match is case-sensitive: Font stands for the default, while font passes through as an
    // ordinary name.
    EXPECT_EQ(LogoDetailsPanel::fontNameText(QStringLiteral("Font")), QStringLiteral("Default Font"));
    EXPECT_EQ(LogoDetailsPanel::fontNameText(QStringLiteral("font")), QStringLiteral("font"));
    EXPECT_EQ(LogoDetailsPanel::modeText(2), QStringLiteral("Invalid Mode"));
    EXPECT_EQ(LogoDetailsPanel::fontSizeText(0), QStringLiteral("Small"));
}

TEST(LogoDetailsPanel, DigitalClockBesideOrInsteadOfTemperature)
{
    // Four byte pairs, each with its value in the second byte: the sign, then three numbers. Sign
    // 1 gives a minus, 5 is padded to 05, and 123 keeps its three digits.
    std::array<std::uint8_t, 8> offsets{0, 1, 0, 5, 0, 12, 0, 123};
    LogoDetailsPanel both;
    both.LogoDetailsText(1, 1, 0, 0, 0, 0, QStringLiteral("Arial"));
    // Kind 3 is a clock beside a temperature: it goes to 11320, and the temperature frame shown by
    // the call before stays visible.
    both.LogoDetailsText(3, 6, 5, 6, 1, 0, QStringLiteral("Arial"), &offsets);
    EXPECT_TRUE(both.fPreview[1].visible);
    EXPECT_TRUE(both.fPreview[3].visible);
    EXPECT_EQ(both.fPreview[3].left, 11320);
    EXPECT_EQ(both.fPreview[3].caption, QStringLiteral("Digital Clock Logo Details"));
    EXPECT_EQ(both.lPrevInfo[20], QStringLiteral("00:00:00"));
    EXPECT_EQ(both.lblTimeOffset[0], QStringLiteral("-"));
    EXPECT_EQ(both.lblTimeOffset[1], QStringLiteral("05"));
    EXPECT_EQ(both.lblTimeOffset[2], QStringLiteral("12"));
    EXPECT_EQ(both.lblTimeOffset[3], QStringLiteral("123"));

    LogoDetailsPanel clockOnly;
    offsets[1] = 2; // an unknown sign leaves the box as it was
    clockOnly.lblTimeOffset[0] = QStringLiteral("+");
    // Kind 2 is a clock alone: it takes the place at 8430 and has its frame brought to the front.
    clockOnly.LogoDetailsText(2, 7, 0, 0, 0, 0, QString(), &offsets);
    EXPECT_EQ(clockOnly.fPreview[3].left, 8430);
    EXPECT_FALSE(clockOnly.fPreview[1].visible);
    EXPECT_TRUE(clockOnly.digitalClockFrameInFront);
    EXPECT_EQ(clockOnly.lPrevInfo[20], QStringLiteral("00:00"));
    EXPECT_EQ(clockOnly.lblTimeOffset[0], QStringLiteral("+"));

    LogoDetailsPanel other;
    // Kind 4 shows no temperature frame, and the label keeps its starting text.
    other.LogoDetailsText(4, 1, 1, 1, 1, 1, QStringLiteral("x"));
    EXPECT_FALSE(other.fPreview[1].visible);
    EXPECT_EQ(other.lPrevInfo[11], QStringLiteral("Logo Not Selected"));
}

TEST(LogoDetailsPanel, PreviewGridForEachStandard)
{
    // Standard 2 makes four columns with a gap of 11.5. The step is (240 + 11.5) / 4 = 62.875 and
    // each line sits half a gap back, so the first is at 62.875 - 5.75 = 57.125. Entries 3 to 5
    // are plain quarters of the height.
    const auto hd = previewGridLines(2, 240, 135);
    EXPECT_DOUBLE_EQ(hd[0], 57.125);
    EXPECT_DOUBLE_EQ(hd[1], 120);
    EXPECT_DOUBLE_EQ(hd[2], 182.875);
    EXPECT_DOUBLE_EQ(hd[3], 33.75);
    EXPECT_DOUBLE_EQ(hd[4], 67.5);
    EXPECT_DOUBLE_EQ(hd[5], 101.25);

    const auto sd = previewGridLines(0, 143, 95);
    // Standard 0 works in thirds with a gap of 9.6: 152.6 / 3 - 4.8 is about 46.07.
    EXPECT_DOUBLE_EQ(sd[0], (143 + 9.6) / 3 - 4.8);
    EXPECT_DOUBLE_EQ(sd[2], 143 + 4.8); // the third line lands beyond the right edge

    LogoDetailsPanel panel;
    const auto before = panel.vpLine;
    panel.previewWidth = 159;
    panel.previewHeight = 89;
    // An unknown standard must throw before a line is stored, so that the earlier grid stays
    // whole.
    EXPECT_THROW(panel.LayoutPreviewGrid(4), vb::VbError);
    EXPECT_EQ(panel.vpLine, before);
    panel.LayoutPreviewGrid(3);
    EXPECT_DOUBLE_EQ(panel.vpLine[0], (159 + 32.0) / 3 - 16);
}

TEST(LogoDetailsPanel, ResetsAndFileTextsAsPlainText)
{
    LogoDetailsPanel panel;
    panel.lPrevInfo[3] = QStringLiteral("x");
    panel.pLogo = {true, 1, 2, 3, 4};
    // Resetting brings back the unselected text and empties the outline, whereas clearMainValues
    // leaves the label blank.
    panel.resetLogoPreview();
    EXPECT_EQ(panel.lPrevInfo[3], QStringLiteral("Logo Not Selected"));
    EXPECT_FALSE(panel.pLogo.visible);
    EXPECT_EQ(panel.pLogo.width, 0);
    panel.clearMainValues();
    EXPECT_TRUE(panel.lPrevInfo[0].isEmpty());

    QLabel label;
    // With automatic format detection a QLabel would render this as bold text; the plain format
    // keeps the tags visible.
    setPlainText(label, QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QStringLiteral("<b>bold</b>"));
}

TEST(LogoDetailsView, PutsThePanelOnTheWidgets)
{
    QWidget page;
    QGroupBox clockFrame(&page);
    QLabel name(&page), swatch(&page), sign(&page);
    QLabel preview(&page);
    QWidget outline(&preview), line(&preview);
    QCheckBox animation(&page);
    // Only the widgets checked below are assigned, so showLogoDetailsPanel has to pass over the
    // entries left unset.
    LogoDetailsWidgets w;
    w.fPreview[3] = &clockFrame;
    w.lPrevInfo[0] = &name;
    w.lPrevInfo[29] = &swatch;
    w.lblTimeOffset[0] = &sign;
    w.pPreview = &preview;
    w.pLogo = &outline;
    w.vpLine[4] = &line;
    w.cAnimation = &animation;

    LogoDetailsPanel panel;
    panel.lPrevInfo[0] = QStringLiteral("<i>logo</i>.ovl");
    // The low byte is red, so 0x0000FF arrives as QColor(255, 0, 0).
    panel.lPrevInfoBackColor[29] = 0x0000FF;
    std::array<std::uint8_t, 8> offsets{0, 0, 0, 1, 0, 2, 0, 3};
    panel.LogoDetailsText(2, 1, 0, 0, 0, 0, QString(), &offsets);
    panel.cAnimation = true;
    // Left, top, width and height in twips, 15 to the pixel: 1500 by 750 becomes 100 by 50.
    panel.pLogo = {true, 150, 300, 1500, 750};
    showLogoDetailsPanel(panel, w);
    EXPECT_EQ(clockFrame.title(), QStringLiteral("Digital Clock Logo Details"));
    // The page is never shown, so isVisible would be false in either case; isHidden tells whether
    // the frame itself was hidden.
    EXPECT_FALSE(clockFrame.isHidden());
    EXPECT_EQ(clockFrame.x(), 8430 / 15);
    EXPECT_EQ(name.textFormat(), Qt::PlainText);
    EXPECT_EQ(name.text(), QStringLiteral("<i>logo</i>.ovl"));
    EXPECT_EQ(swatch.palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(sign.text(), QStringLiteral("+"));
    EXPECT_TRUE(animation.isChecked());
    EXPECT_EQ(outline.geometry(), QRect(10, 20, 100, 50));
    EXPECT_FALSE(outline.isHidden());
    EXPECT_EQ(preview.size(), QSize(256, 146));
    EXPECT_EQ(line.y(), 72);

    // In pixels the preview size is used as it is, without the division by 15.
    panel.previewUnit = LogoDetailsPanel::ScaleUnit::Pixels;
    panel.previewWidth = 143;
    panel.previewHeight = 95;
    panel.LayoutPreviewGrid(0);
    panel.thumbnail = QImage(143, 95, QImage::Format_RGB32);
    panel.pLogo.visible = false;
    showLogoDetailsPanel(panel, w);
    EXPECT_EQ(preview.size(), QSize(143, 95));
    EXPECT_EQ(preview.pixmap().size(), QSize(143, 95));
    // Entry 4 is the second horizontal line, at two thirds of the height: 63.33 rounds to 63.
    EXPECT_EQ(line.y(), int(std::lround(95.0 * 2 / 3)));
    EXPECT_TRUE(outline.isHidden());
}
