/*
 * Shows a ten-step check list that is ticked from code, and keeps a picture window that can be
 * shown on screen or printed. The check list builds its boxes once and then addresses them by
 * index, with 0 for unticked and 1 for ticked. The picture window holds an image and an optional
 * footer. Screen and printer both go through paintContents, so a change there alters both outputs.
 */
#include "studio/shell/frmCheckList.h"

#include "platform/print/PagePrinter.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

frmCheckList::frmCheckList(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmCheckList"));
    setWindowTitle(QStringLiteral("Tessaline Help CheckList"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    outer->addWidget(Frame1);
    auto* l = new QVBoxLayout(Frame1);
    static const char* const captions[10] = {
        "Get a Graphic for Import",
        "Check boxe(s) and press Format ",
        "Set Effects",
        "Set GPI",
        "Set Quick Select",
        "Save File for Transfer",
        "Preview File for Transfer",
        "Set Communications Options",
        "Send Logo to Hardware",
        "Set Video Standard",
    };
    for (int i = 0; i < 10; ++i) {
        Check1[static_cast<size_t>(i)] = new QCheckBox(QLatin1String(captions[i]), Frame1);
        Check1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Check1(%1)").arg(i));
    }
    Label1[0] = new QLabel(QStringLiteral("File Preparation Checklist:"), Frame1);
    Label1[1] = new QLabel(QStringLiteral("File Transfer Checklist:"), Frame1);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    l->addWidget(Label1[0]);
    // Display order differs from index order: box 9 heads the preparation list, followed by 0 to
    // 5, and 6 to 8 come under the transfer label. Callers pass the index, so rearranging these
    // lists renumbers nothing.
    for (int i : {9, 0, 1, 2, 3, 4, 5})
        l->addWidget(Check1[static_cast<size_t>(i)]);
    l->addWidget(Label1[1]);
    for (int i : {6, 7, 8})
        l->addWidget(Check1[static_cast<size_t>(i)]);
    ResetCheckList();
}

void frmCheckList::ResetCheckList()
{
    for (QCheckBox* box : Check1) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    Check1[7]->setChecked(true);
    Check1[9]->setChecked(true);
}

void frmCheckList::setValue(int index, int value)
{
    if (index < 0 || index > 9)
        return;
    Check1[static_cast<size_t>(index)]->setChecked(value != 0);
}

int frmCheckList::value(int index) const
{
    if (index < 0 || index > 9)
        return 0;
    return Check1[static_cast<size_t>(index)]->isChecked() ? 1 : 0;
}

frmPrint::frmPrint(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    resizeSurface(320, 240);
}

void frmPrint::resizeSurface(int width, int height)
{
    // At least one pixel each way, because a null image cannot be painted on. The old picture is
    // copied unscaled to the top left: going from 320 by 240 to 400 by 200 leaves 80 white columns
    // on the right and drops the bottom 40 rows.
    QImage next(qMax(1, width), qMax(1, height), QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!surface_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, surface_);
    }
    surface_ = next;
    resize(surface_.size());
    update();
}

void frmPrint::setFooter(const QRect& box, const QString& text)
{
    footerBox_ = box;
    footer_ = text;
    update();
}

void frmPrint::paintContents(QPainter& painter) const
{
    painter.drawImage(0, 0, surface_);
    if (!footer_.isEmpty()) {
        // In screen pixels, whatever the device: the printer's painter is scaled to screen size.
        QFont face = font();
        face.setPixelSize(QFontInfo(font()).pixelSize());
        painter.setFont(face);
        painter.setPen(Qt::black);
        painter.drawText(footerBox_, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, footer_);
    }
}

void frmPrint::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintContents(p);
}

bool frmPrint::PrintMe(QPrinter* printer, QString* failure)
{
    const QString why = print::printPage(printer, [this](QPainter& p) { paintContents(p); });
    // The window closes even when printing failed. Qt defers the deletion that follows to the
    // event loop, so the object is still there until this method has returned.
    close();
    if (failure)
        *failure = why;
    return why.isEmpty();
}
