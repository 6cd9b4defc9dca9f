/*
 * Keeps one screen-wide mouse pointer on top of Qt's override cursor stack and reads cursor files.
 * The setters and the two scope classes change a shared ScreenPointer and then call apply(), which
 * brings Qt's stack into line with it. BusyPointer and ModalArrow undo their change on
 * destruction, so they can be nested.
 */
#include "platform/forms/MousePointer.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace forms {

namespace {

struct ScreenPointer {
    int pointer = vbDefault;
    QCursor icon{Qt::ArrowCursor};
    int modalDepth = 0;
    bool installed = false; // our cursor is on Qt's override stack

    void apply()
    {
        // An open modal dialog suspends the override but leaves the pointer value alone, so it
        // comes back when the depth returns to 0.
        const bool wanted = pointer != vbDefault && modalDepth == 0;
        if (wanted && installed) {
            // Replaces our entry instead of pushing another, so that one restore is enough to
            // remove it.
            QGuiApplication::changeOverrideCursor(cursorForPointer(pointer));
        } else if (wanted) {
            QGuiApplication::setOverrideCursor(cursorForPointer(pointer));
            installed = true;
        } else if (installed) {
            QGuiApplication::restoreOverrideCursor();
            installed = false;
        }
    }
};

ScreenPointer& screen()
{
    static ScreenPointer s;
    return s;
}

} // namespace

QCursor cursorForPointer(int pointer)
{
    switch (pointer) {
    case vbCrosshair: return Qt::CrossCursor;
    case vbIbeam: return Qt::IBeamCursor;
    case vbIconPointer: return Qt::ArrowCursor;
    case vbSizePointer:
    case vbSizeAll: return Qt::SizeAllCursor;
    case vbSizeNESW: return Qt::SizeBDiagCursor;
    case vbSizeNS: return Qt::SizeVerCursor;
    case vbSizeNWSE: return Qt::SizeFDiagCursor;
    case vbSizeWE: return Qt::SizeHorCursor;
    case vbUpArrow: return Qt::UpArrowCursor;
    case vbHourglass: return Qt::WaitCursor;
    case vbNoDrop: return Qt::ForbiddenCursor;
    case vbArrowHourglass: return Qt::BusyCursor;
    case vbArrowQuestion: return Qt::WhatsThisCursor;
    case vbCustom: return screen().icon;
    default: return Qt::ArrowCursor;
    }
}

int screenMousePointer()
{
    return screen().pointer;
}

void setScreenMousePointer(int pointer)
{
    screen().pointer = pointer;
    screen().apply();
}

void setScreenMouseIcon(const QCursor& cursor)
{
    screen().icon = cursor;
    // With another pointer set, the icon is only stored, to be used once vbCustom is chosen.
    if (screen().pointer == vbCustom)
        screen().apply();
}

// Remembers the pointer it found, so an inner scope that ends inside an outer one leaves the
// hourglass on.
BusyPointer::BusyPointer() : previous_(screenMousePointer())
{
    setScreenMousePointer(vbHourglass);
}

BusyPointer::~BusyPointer()
{
    setScreenMousePointer(previous_);
}

ModalArrow::ModalArrow()
{
    ++screen().modalDepth;
    screen().apply();
}

ModalArrow::~ModalArrow()
{
    --screen().modalDepth;
    screen().apply();
}

std::optional<QCursor> loadCursorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB; the 22 bytes required next are the 6-byte header and one 16-byte entry.
    QByteArray bytes = file.read(1 << 20);
    // The directory: reserved 0, type 1 (icon) or 2 (cursor), a count, then
    // 16-byte entries whose fields 4 and 6 hold a cursor's hot spot.
    if (bytes.size() < 22)
        return std::nullopt;
    // Low byte first: the bytes 0x20, 0x01 give 288.
    auto word = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    const int type = word(2);
    if (word(0) != 0 || (type != 1 && type != 2) || word(4) < 1)
        return std::nullopt;
    bytes[2] = 1; // the picture reader knows the icon form
    const QImage picture = QImage::fromData(bytes, "ICO");
    if (picture.isNull())
        return std::nullopt;
    int x = picture.width() / 2, y = picture.height() / 2;
    if (type == 2) {
        // Offset 10 is the first entry's field 4 after the 6-byte header. The hot spot is kept
        // inside the picture: 40 in a width of 32 becomes 31.
        x = std::min(word(10), picture.width() - 1);
        y = std::min(word(12), picture.height() - 1);
    }
    return QCursor(QPixmap::fromImage(picture), x, y);
}

} // namespace forms
