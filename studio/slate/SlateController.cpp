#include "studio/slate/SlateController.h"

#include "studio/model/StudioState.h"

#include "library/clsOrvansRegistry.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/forms/DoEvents.h"
#include "platform/vb/Vb.h"

namespace {

QColor colorOf(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace

void SlateController::setcScroll()
{
    // Eight background and eight text swatches from a spread of the colour cube.
    static const QColor swatches[8] = {Qt::black, Qt::white, Qt::red, Qt::green,
                                       Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 8; ++i) {
        host_.setSlateSwatch(SlateSwatchRow::Text, i, swatches[i]);
        host_.setSlateSwatch(SlateSwatchRow::Back, i + 8, swatches[i]);
    }
}

void SlateController::LoadFonts()
{
    StudioState& s = s_;
    if (host_.slateFontCount() == 0) {
        QStringList families;
        for (const QString& family : fonts::installedFamilies())
            if (!family.isEmpty())
                families.append(family);
        host_.setSlateFonts(families);
    }
    const size_t current = s.CurSlateObject < 0 ? 0 : static_cast<size_t>(s.CurSlateObject);
    if (current < s.SlateObjects.size())
        s.SlateObjects[current].PointSize = 8;
    const QString point = s.SettingsRegistry
                              ? s.SettingsRegistry->GetSetting(QStringLiteral("Slate"), QStringLiteral("Point"), QStringLiteral("0"))
                              : QStringLiteral("0");
    const int index = static_cast<int>(vb::RoundHalfEven(vb::Val(point)));
    if (index >= -1 && index < host_.slatePointSizeCount())
        host_.setSlatePointSizeIndex(index);
    forms::DoEvents();
}

void SlateController::SlateStart()
{
    StudioState& s = s_;
    s.SlateBackColor = 0;
    s.SlateTextColor = 4227327;
    s.SlateAlign = s.SettingsRegistry
                       ? s.SettingsRegistry->GetSetting(QStringLiteral("Slate"), QStringLiteral("Align"), QStringLiteral("Center"))
                       : QStringLiteral("Center");
    s.CurSlateObject = -1;
    host_.setSlateBackSample(colorOf(s.SlateBackColor));
    for (int b = 2; b <= 4; ++b)
        host_.setSlateAlignButton(b, false);
    if (s.SlateAlign == QLatin1String("Left"))
        host_.setSlateAlignButton(2, true);
    else if (s.SlateAlign == QLatin1String("Center"))
        host_.setSlateAlignButton(3, true);
    else if (s.SlateAlign == QLatin1String("Right"))
        host_.setSlateAlignButton(4, true);
}

void SlateController::RepaintRTEnter(qint16& /*index*/)
{
    // Drawing of the slate objects comes with the slate editor's canvas.
}
