// The main window as host of the slate editor: palette cells, font and point
// size lists, the background sample and the alignment buttons.
#include "studio/shell/frmStart.h"

#include "studio/shell/ToolStrip.h"

#include <QComboBox>
#include <QFrame>

namespace {

void paint(QFrame* cell, const QColor& colour)
{
    if (!cell)
        return;
    QPalette p = cell->palette();
    p.setColor(QPalette::Window, colour);
    cell->setPalette(p);
}

} // namespace

void frmStart::setSlateSwatch(SlateSwatchRow row, int index, const QColor& colour)
{
    const auto& cells = row == SlateSwatchRow::Text ? STColor : SAColor;
    if (index >= 0 && static_cast<size_t>(index) < cells.size())
        paint(cells[static_cast<size_t>(index)], colour);
}

int frmStart::slateFontCount() const
{
    return cFontList->count();
}

void frmStart::setSlateFonts(const QStringList& families)
{
    cFontList->clear();
    cFontList->addItems(families);
    cFontList->model()->sort(0);
}

int frmStart::slatePointSizeCount() const
{
    return cPointSize->count();
}

void frmStart::setSlatePointSizeIndex(int index)
{
    cPointSize->setCurrentIndex(index);
}

void frmStart::setSlateBackSample(const QColor& colour)
{
    paint(sBack, colour);
}

void frmStart::setSlateAlignButton(int button, bool down)
{
    Toolbar1[0]->setValue(button, down);
}
