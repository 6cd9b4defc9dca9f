#include "studio/logofile/LogoDetailsPanel.h"

#include "platform/vb/Vb.h"
#include "platform/vb/VbError.h"

#include <QLabel>

namespace {

const QString NotSelected = QStringLiteral("Logo Not Selected");

QString twoDigits(int value)
{
    return vb::Format(value, QStringLiteral("00"));
}

} // namespace

LogoDetailsPanel::LogoDetailsPanel()
{
    fPreview[0] = {QStringLiteral("Logo Details"), 375, 3210, 7980, 2955, true};
    fPreview[1] = {QStringLiteral("Logo Details"), 8430, 3210, 2820, 2955, false};
    fPreview[2] = {QStringLiteral("Local IP Info"), 7830, 240, 5505, 2955, false};
    fPreview[3] = {QStringLiteral("Logo Details"), 11310, 3210, 2820, 2955, false};
    fPreview[4] = {QStringLiteral("Analog Clock Logo Details"), 390, 6225, 7155, 1770, false};
    lPrevInfo.fill(NotSelected);
    lPrevInfo[26] = QStringLiteral("Hours, Minutes and Seconds");
    for (int i = 29; i <= 31; ++i)
        lPrevInfo[i].clear();
}

QString LogoDetailsPanel::temperatureFormatText(int code)
{
    const QChar degree(0x00B0);
    switch (code) {
    case 0: return QStringLiteral("No temperature");
    case 1: return QStringLiteral("25C");
    case 2: return QStringLiteral("25") + degree + QLatin1Char('C');
    case 3: return QStringLiteral("25 (Celsius)");
    case 4: return QStringLiteral("73F");
    case 5: return QStringLiteral("73") + degree + QLatin1Char('F');
    case 6: return QStringLiteral("73 (Fahrenheit)");
    default: return QStringLiteral("Invalid format");
    }
}

QString LogoDetailsPanel::clockFormatText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("No Clock");
    case 1: return QStringLiteral("00:00:00:00");
    case 2: return QStringLiteral("00:00:00");
    case 3: return QStringLiteral("00:00");
    case 4: return QStringLiteral("00:00:00 AM");
    case 5: return QStringLiteral("00:00 AM");
    case 6: return QStringLiteral("00:00:00");
    case 7: return QStringLiteral("00:00");
    default: return QStringLiteral("Invalid format");
    }
}

QString LogoDetailsPanel::fontSizeText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Small");
    case 1: return QStringLiteral("Medium");
    case 2: return QStringLiteral("Large");
    default: return QString::number(code);
    }
}

QString LogoDetailsPanel::modeText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Key Rendering");
    case 1: return QStringLiteral("Fill Rendering");
    default: return QStringLiteral("Invalid Mode");
    }
}

QString LogoDetailsPanel::fontNameText(const QString& fontName)
{
    if (fontName.isEmpty() || fontName == QLatin1String("Font"))
        return QStringLiteral("Default Font");
    return fontName;
}

QString LogoDetailsPanel::analogFormatText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("No Hands");
    case 1: return QStringLiteral("Hours and Minutes");
    case 2: return QStringLiteral("Hours, Minutes and Seconds");
    default: return QString();
    }
}

void LogoDetailsPanel::LogoDetailsText(std::int16_t kind, std::int16_t format, std::int16_t horizontal,
                                       std::int16_t vertical, std::int16_t fontSize, std::int16_t mode,
                                       const QString& fontName, const std::array<std::uint8_t, 8>* timeOffsets)
{
    int first = 0;
    if (kind == 1) {
        fPreview[1].visible = true;
        fPreview[1].caption = QStringLiteral("Temperature Logo Details");
        lPrevInfo[11] = temperatureFormatText(format);
        first = 12;
    } else if (kind == 2 || kind == 3) {
        if (kind == 3) {
            fPreview[3].left = fPreview[1].left + fPreview[1].width + 70;
        } else {
            fPreview[3].left = fPreview[1].left;
            fPreview[1].visible = false;
            digitalClockFrameInFront = true;
        }
        fPreview[3].visible = true;
        fPreview[3].caption = QStringLiteral("Digital Clock Logo Details");
        lPrevInfo[20] = clockFormatText(format);
        first = 21;
    } else {
        return;
    }
    lPrevInfo[first] = QString::number(horizontal);
    lPrevInfo[first + 1] = QString::number(vertical);
    lPrevInfo[first + 2] = fontSizeText(fontSize);
    lPrevInfo[first + 3] = modeText(mode);
    lPrevInfo[first + 4] = fontNameText(fontName);

    if (kind == 1 || !timeOffsets)
        return;
    const auto& t = *timeOffsets;
    if (t[1] == 0)
        lblTimeOffset[0] = QStringLiteral("+");
    else if (t[1] == 1)
        lblTimeOffset[0] = QStringLiteral("-");
    lblTimeOffset[1] = twoDigits(t[3]);
    lblTimeOffset[2] = twoDigits(t[5]);
    lblTimeOffset[3] = twoDigits(t[7]);
}

std::array<double, 6> previewGridLines(int standard, double width, double height)
{
    double margin = 0;
    int count = 0;
    switch (standard) {
    case 0:
    case 1:
        margin = 24.0 / 5;
        count = 3;
        break;
    case 2:
        margin = 46.0 / 8;
        count = 4;
        break;
    case 3:
        margin = 128.0 / 8;
        count = 3;
        break;
    default: break;
    }
    if (count == 0)
        vb::raise(vb::ErrDivisionByZero);
    const double W = vb::RoundHalfEven(width);
    const double H = vb::RoundHalfEven(height);
    std::array<double, 6> lines{};
    for (int k = 1; k <= 3; ++k) {
        lines[std::size_t(k - 1)] = ((W + 2 * margin) / count) * k - margin;
        lines[std::size_t(k + 2)] = (H / count) * k;
    }
    return lines;
}

void LogoDetailsPanel::LayoutPreviewGrid(std::int16_t standard)
{
    vpLine = previewGridLines(standard, previewWidth, previewHeight);
}

void LogoDetailsPanel::resetLogoPreview()
{
    pLogo = Outline{};
    for (int i = 0; i <= 10; ++i)
        lPrevInfo[std::size_t(i)] = NotSelected;
}

void LogoDetailsPanel::hideElementFrames()
{
    fPreview[1].visible = false;
    fPreview[3].visible = false;
    fPreview[4].visible = false;
}

void LogoDetailsPanel::clearMainValues()
{
    for (int i = 0; i <= 10; ++i)
        lPrevInfo[std::size_t(i)].clear();
    pLogo.visible = false;
}

void setPlainText(QLabel& label, const QString& text)
{
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}
