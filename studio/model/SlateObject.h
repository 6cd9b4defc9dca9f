#pragma once
// One object of a slate: a box of text or a picture on the slate canvas.
#include <QString>
#include <QtGlobal>

struct SlateObject {
    qint16 Layer = 0; // drawing order from 1 upward; the placeholder has 0
    qint16 Kind = 0;  // 0 text object, 1 picture object
    QString FontName; // a picture object holds "0"
    double PointSize = 0;
    double TextColor = 0; // colour value: blue * 65536 + green * 256 + red
    double BackColor = 0;
    double Top = 0; // canvas pixels
    double Left = 0;
    double Bottom = 0;
    double Right = 0;
    QString Text;
    QString Align; // "Left", "Center" or "Right"; a picture object holds "0"
    bool BackTransparent = false;
    bool TextTransparent = false;
    qint16 OutlineWidth = 0; // 0 none, 1 hairline, 2, 3 or 4 pixels
    double OutlineColor = 0;
    QString PictureFile;
    bool ContentsLocked = false;
    bool PositionLocked = false;
    qint16 Rotation = 0; // tenths of a degree
};
