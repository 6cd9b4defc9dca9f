#include "studio/shell/LogoDetailFrames.h"

#include "platform/forms/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include <initializer_list>

namespace {

constexpr int RowHeight = 255; // twips
constexpr int TitleGap = 45;   // between a title and what stands right of it

QString element(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

QLabel* label(QWidget* parent, const QString& name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setGeometry(forms::twipsToPixels(QRect(left, top, width, height)));
    return l;
}

QLabel* whiteBox(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    QLabel* box = label(parent, name, QString(), left, top, width, height);
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, Qt::white);
    box->setPalette(p);
    return box;
}

QGroupBox* frame(QWidget* parent, int index, const char* caption, int width, int height)
{
    auto* f = new QGroupBox(QLatin1String(caption), parent);
    f->setObjectName(element("fPreview", index));
    f->setFixedSize(forms::twipsToPixels(width), forms::twipsToPixels(height));
    f->hide();
    return f;
}

struct Row {
    const char* title;
    int value; // lPrevInfo index, -1 for a time offset row
    int top;
};

// Titles at titleLeft, value labels at valueLeft (each valueWidth wide).
void rows(QGroupBox* f, std::initializer_list<Row> list, int titleLeft, int valueLeft, int valueWidth,
          const QString& text)
{
    for (const Row& r : list) {
        label(f, element("lInfoTitle", r.value), QLatin1String(r.title), titleLeft, r.top,
              valueLeft - titleLeft - TitleGap, RowHeight);
        QLabel* value = whiteBox(f, element("lPrevInfo", r.value), valueLeft, r.top, valueWidth, RowHeight);
        value->setText(text);
    }
}

// The "Time Offset" row: its title, then sign, hours, ":", minutes, ":",
// seconds.
void timeOffsetRow(QGroupBox* f, int frameIndex, int firstBox, int titleLeft, int top,
                   const std::initializer_list<int>& boxLefts, const std::initializer_list<int>& colonLefts)
{
    label(f, element("lTimeOffsetTitle", frameIndex), QStringLiteral("Time Offset"), titleLeft, top,
          *boxLefts.begin() - titleLeft - TitleGap, RowHeight);
    int box = firstBox;
    for (int left : boxLefts)
        whiteBox(f, element("lblTimeOffset", box++), left, top, 270, 210);
    int colon = 0;
    for (int left : colonLefts)
        label(f, element("lTimeOffsetColon", frameIndex * 2 + colon++), QStringLiteral(":"), left, top, 75, 210);
}

} // namespace

LogoDetailFrames buildLogoDetailFrames(QWidget* page)
{
    const QString notSelected = QStringLiteral("Logo Not Selected");
    LogoDetailFrames frames;
    frames.side = new QWidget(page);
    frames.side->setObjectName(QStringLiteral("LogoElementFrames"));
    auto* side = new QHBoxLayout(frames.side);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(forms::twipsToPixels(70));

    QGroupBox* temperature = frame(frames.side, 1, "Logo Details", 2820, 2955);
    rows(temperature,
         {{"Format", 11, 465},
          {"H", 12, 768},
          {"V", 13, 1071},
          {"Font Size", 14, 1374},
          {"Mode", 15, 1677},
          {"Font Name", 16, 1980}},
         120, 1200, 1500, notSelected);

    QGroupBox* clock = frame(frames.side, 3, "Logo Details", 2820, 2955);
    rows(clock,
         {{"Format", 20, 465},
          {"H", 21, 785},
          {"V", 22, 1105},
          {"Font Size", 23, 1425},
          {"Mode", 24, 1745},
          {"Font Name", 25, 2065}},
         120, 1200, 1500, notSelected);
    timeOffsetRow(clock, 3, 0, 120, 2385, {1185, 1560, 1965, 2355}, {1875, 2265});
    side->addWidget(temperature, 0, Qt::AlignTop);
    side->addWidget(clock, 0, Qt::AlignTop);
    side->addStretch(1);

    frames.analog = frame(page, 4, "Analog Clock Logo Details", 7155, 1770);
    rows(frames.analog, {{"Format", 26, 435}, {"Radius", 27, 735}, {"Offset", 28, 1035}}, 120, 1170, 2115, notSelected);
    if (auto* format = frames.analog->findChild<QLabel*>(QStringLiteral("lPrevInfo(26)")))
        format->setText(QStringLiteral("Hours, Minutes and Seconds"));
    rows(frames.analog, {{"Hours Color", 29, 435}, {"Minutes Color", 30, 735}, {"Seconds Color", 31, 1035}}, 4395, 5955,
         810, QString());
    timeOffsetRow(frames.analog, 4, 4, 4425, 1425, {5595, 5970, 6345, 6720}, {6270, 6645});
    return frames;
}

LogoDetailsWidgets logoDetailsWidgetsOf(QWidget* page)
{
    LogoDetailsWidgets widgets;
    for (int i : {0, 1, 3, 4})
        widgets.fPreview[std::size_t(i)] = page->findChild<QWidget*>(element("fPreview", i));
    for (std::size_t i = 0; i < widgets.lPrevInfo.size(); ++i)
        widgets.lPrevInfo[i] = page->findChild<QLabel*>(element("lPrevInfo", int(i)));
    for (std::size_t i = 0; i < widgets.lblTimeOffset.size(); ++i)
        widgets.lblTimeOffset[i] = page->findChild<QLabel*>(element("lblTimeOffset", int(i)));
    widgets.cAnimation = page->findChild<QCheckBox*>(QStringLiteral("cAnimation"));
    return widgets;
}
