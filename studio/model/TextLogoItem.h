#pragma once
// One text logo element (temperature, digital clock or date): the operator's
// choices and their byte images in the form the logo file stores them.
#include "common/logofile/LogoSections.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TextLogoItem {
    QByteArray FormatBytes = QByteArray(2, '\0');
    QByteArray HorizontalBytes = QByteArray(2, '\0');
    QByteArray VerticalBytes = QByteArray(2, '\0');
    QByteArray FontSizeBytes = QByteArray(2, '\0');
    QByteArray ModeBytes = QByteArray(2, '\0');
    QByteArray ColorBytes = QByteArray(8, '\0'); // Y, Cb, Cr, key; 16 bits each, high byte first
    QString FontName;
    QString FontSize;    // "Small", "Medium", "Large" or a number text; empty until chosen
    qint32 Color = 0;    // red in the low byte
    qint32 KeyLevel = 0; // percent
    QString DateFormat;  // date item only
    QString PostscriptName;
};

// A clock's time offset: the logo file's record (four 16-bit fields, high byte first).
using ClockTimeOffset = logofile::ClockTimeOffset;
