#pragma once
// The slate the slate-to-logo tests format: one left-aligned text object,
// "Hello" in the pinned face with see-through background, over the canvas
// box Top 100, Left 100, Bottom 400, Right 600.
#include "studio/model/SlateObject.h"

inline SlateObject sampleSlateText(double points, double textColour)
{
    SlateObject o;
    o.Layer = 1;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.PointSize = points;
    o.TextColor = textColour;
    o.BackTransparent = true;
    o.Top = 100;
    o.Left = 100;
    o.Bottom = 400;
    o.Right = 600;
    o.Text = QStringLiteral("Hello");
    o.Align = QStringLiteral("Left");
    return o;
}
