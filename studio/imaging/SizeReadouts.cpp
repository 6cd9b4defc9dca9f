#include "studio/imaging/SizeReadouts.h"

#include <cmath>

namespace imaging {

namespace {

// A whole number as the readouts show it: rounded down, a leading blank when not negative.
QString readoutNumber(double value)
{
    const double whole = std::floor(value);
    const QString digits = QString::number(whole, 'f', 0);
    return whole < 0 ? digits : QLatin1Char(' ') + digits;
}

} // namespace

SizeReadouts sizeReadouts(const gdi::PictureSurface& fullSize)
{
    return {QStringLiteral("Height: Lines ") + readoutNumber(fullSize.height()),
            QStringLiteral("Width: Pixels ") + readoutNumber(fullSize.width())};
}

} // namespace imaging
