#include "studio/shell/StudioIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <memory>

namespace studio {

namespace {

int drawn = 0;

// A picture drawn when it is first asked for (painted, or its pixels wanted), then kept: the
// pictures of a band nobody opens are never drawn. Once drawn it is the plain picture of that
// one pixmap in every size, mode and state.
class DrawnIcon : public QIconEngine {
public:
    struct Picture {
        std::function<void(QPainter&)> paint;
        int size = 16;
        QIcon drawn;
    };
    explicit DrawnIcon(std::shared_ptr<Picture> picture) : picture_(std::move(picture)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QSize own(picture_->size, picture_->size);
        return own.width() <= size.width() && own.height() <= size.height() ? own
                                                                            : own.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(picture_->size, picture_->size)}; }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("studio-drawn"); }
    QIconEngine* clone() const override { return new DrawnIcon(picture_); }

private:
    const QIcon& icon()
    {
        Picture& p = *picture_;
        if (p.drawn.isNull()) {
            QPixmap pm(p.size, p.size);
            pm.fill(Qt::transparent);
            QPainter painter(&pm);
            p.paint(painter);
            painter.end();
            p.drawn = QIcon(pm);
            ++drawn;
        }
        return p.drawn;
    }

    std::shared_ptr<Picture> picture_;
};

QIcon draw(std::function<void(QPainter&)> paint, int size = 16)
{
    auto picture = std::make_shared<DrawnIcon::Picture>();
    picture->paint = std::move(paint);
    picture->size = size;
    return QIcon(new DrawnIcon(std::move(picture)));
}

void lines(QPainter& p, std::initializer_list<int> widths, Qt::Alignment align)
{
    int y = 3;
    for (int w : widths) {
        int x = 2;
        if (align == Qt::AlignHCenter)
            x = 8 - w / 2;
        else if (align == Qt::AlignRight)
            x = 14 - w;
        p.drawLine(x, y, x + w - 1, y);
        y += 3;
    }
}

} // namespace

int picturesDrawn()
{
    return drawn;
}

QIcon programIcon()
{
    return draw(
        [](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(0, 70, 140));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(2, 2, 60, 60, 10, 10);
            p.setBrush(QColor(255, 128, 64));
            p.drawEllipse(QPoint(44, 20), 11, 11);
            p.setPen(QPen(Qt::white, 5));
            p.drawLine(14, 18, 34, 18);
            p.drawLine(24, 18, 24, 50);
        },
        64);
}

std::vector<QIcon> statusImages()
{
    auto dot = [](QColor c) {
        return draw([c](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::black);
            p.setBrush(c);
            p.drawEllipse(2, 2, 11, 11);
        });
    };
    return {dot(QColor(255, 200, 0)), dot(QColor(0, 180, 0)), dot(QColor(0, 120, 255)), dot(QColor(200, 0, 0)),
            dot(QColor(0, 220, 120))};
}

std::vector<QIcon> toolPictures()
{
    const QPen ink(Qt::black);
    return {
        draw([ink](QPainter& p) {
            p.setPen(ink);
            lines(p, {12, 8, 12, 6}, Qt::AlignLeft);
        }),
        draw([ink](QPainter& p) {
            p.setPen(ink);
            lines(p, {12, 8, 12, 6}, Qt::AlignHCenter);
        }),
        draw([ink](QPainter& p) {
            p.setPen(ink);
            lines(p, {12, 8, 12, 6}, Qt::AlignRight);
        }),
        draw([](QPainter& p) {
            p.setPen(QColor(200, 150, 0));
            p.drawRect(1, 1, 13, 13);
            p.drawRect(4, 4, 7, 7);
        }),
        draw([](QPainter& p) {
            p.setPen(Qt::black);
            p.drawRect(2, 2, 5, 5);
            p.drawRect(9, 2, 5, 5);
            p.drawLine(3, 4, 5, 6);
            p.drawRect(2, 9, 5, 5);
            p.drawRect(9, 9, 5, 5);
        }),
        draw([](QPainter& p) {
            p.setPen(QColor(0, 140, 140));
            for (int i = 1; i < 16; i += 5) {
                p.drawLine(i, 0, i, 15);
                p.drawLine(0, i, 15, i);
            }
        }),
        draw([](QPainter& p) {
            p.fillRect(1, 1, 14, 14, QColor(0, 200, 0));
            p.fillRect(4, 4, 8, 8, Qt::white);
        }),
        draw([](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 2));
            p.drawEllipse(2, 2, 8, 8);
            p.drawLine(9, 9, 14, 14);
        }),
        draw([](QPainter& p) {
            p.fillRect(1, 1, 14, 14, Qt::black);
            p.fillRect(4, 4, 8, 8, Qt::white);
        }),
        draw([](QPainter& p) {
            p.fillRect(1, 1, 7, 14, QColor(220, 40, 40));
            p.fillRect(8, 1, 7, 14, QColor(40, 80, 220));
        }),
        draw([](QPainter& p) {
            p.fillRect(1, 1, 14, 14, Qt::black);
            p.fillRect(4, 4, 4, 8, QColor(220, 40, 40));
            p.fillRect(8, 4, 4, 8, QColor(40, 80, 220));
        }),
    };
}

std::vector<QIcon> lockPictures()
{
    auto lock = [](bool closed) {
        return draw([closed](QPainter& p) {
            p.setPen(QPen(Qt::black, 2));
            p.drawArc(closed ? 4 : 8, 1, 8, 10, 0, 180 * 16);
            p.fillRect(3, 7, 10, 8, closed ? QColor(200, 150, 0) : QColor(160, 160, 160));
        });
    };
    return {lock(false), lock(true)};
}

std::vector<QIcon> networkPictures()
{
    // Two linked computers, joined by a green line or cut by a red cross.
    auto network = [](bool good) {
        return draw([good](QPainter& p) {
            p.setPen(Qt::black);
            p.fillRect(1, 2, 5, 4, QColor(0, 90, 200));
            p.fillRect(10, 10, 5, 4, QColor(0, 90, 200));
            p.setPen(QPen(good ? QColor(0, 160, 0) : QColor(128, 128, 128), 2));
            p.drawLine(4, 7, 12, 9);
            if (!good) {
                p.setPen(QPen(QColor(220, 0, 0), 2));
                p.drawLine(5, 4, 11, 12);
                p.drawLine(11, 4, 5, 12);
            }
        });
    };
    return {network(true), network(false)};
}

std::vector<QIcon> slateToolPictures()
{
    return {
        draw([](QPainter& p) {
            QPainterPath arrow;
            arrow.moveTo(3, 1);
            arrow.lineTo(3, 14);
            arrow.lineTo(7, 10);
            arrow.lineTo(12, 10);
            arrow.closeSubpath();
            p.fillPath(arrow, Qt::black);
        }),
        draw([](QPainter& p) {
            p.setPen(Qt::black);
            p.drawRect(1, 2, 13, 11);
            p.fillRect(3, 8, 4, 4, QColor(0, 150, 0));
            p.fillRect(8, 5, 5, 7, QColor(0, 90, 200));
        }),
        draw([](QPainter& p) {
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(14);
            p.setFont(f);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        }),
        draw([](QPainter& p) {
            p.setPen(QPen(QColor(200, 0, 0), 2));
            p.drawRect(2, 2, 11, 11);
        }),
    };
}

std::vector<QIcon> outlinePictures()
{
    auto width = [](int w) {
        return draw([w](QPainter& p) { p.fillRect(1, 8 - w / 2, 14, std::max(1, w), Qt::black); });
    };
    return {
        draw([](QPainter& p) {
            p.fillRect(1, 1, 7, 7, Qt::red);
            p.fillRect(8, 1, 7, 7, Qt::green);
            p.fillRect(1, 8, 14, 7, Qt::blue);
        }),
        draw([](QPainter& p) {
            p.setPen(QPen(Qt::red, 2));
            p.drawLine(2, 2, 13, 13);
        }),
        width(1),
        width(2),
        width(3),
        width(4),
    };
}

} // namespace studio
