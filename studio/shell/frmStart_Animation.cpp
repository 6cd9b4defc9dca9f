// The main window as host of the animation builder: the animation page's
// buttons, preview panel and frame lists.
#include "studio/shell/frmStart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <initializer_list>

void frmStart::addInvertSegmentButton()
{
    if (cmdAutoLoad[1] || !cmdAutoLoad[0] || !bDelFra)
        return;
    auto* b = new QPushButton(QStringLiteral("Invert Segment"), fdisplay[1]);
    b->setObjectName(QStringLiteral("cmdAutoLoad(1)"));
    // In the column of the "Auto Load" button, on the row of the frame delete button.
    auto* grid = qobject_cast<QGridLayout*>(fdisplay[1]->layout());
    int row = 0, column = 0, span = 0;
    if (grid && grid->indexOf(bDelFra) >= 0 && grid->indexOf(cmdAutoLoad[0]) >= 0) {
        grid->getItemPosition(grid->indexOf(bDelFra), &row, &column, &span, &span);
        int autoRow = 0;
        grid->getItemPosition(grid->indexOf(cmdAutoLoad[0]), &autoRow, &column, &span, &span);
        grid->addWidget(b, row, column);
    } else {
        b->adjustSize();
        b->move(cmdAutoLoad[0]->x(), bDelFra->y());
    }
    b->show();
    cmdAutoLoad[1] = b;
}

void frmStart::setAnimationPreviewVisible(bool visible)
{
    for (QWidget* c : std::initializer_list<QWidget*>{fSpeed, fSimCon, pAnniLogo[0], lAnniLogo[0]})
        if (c)
            c->setVisible(visible);
}

QComboBox* frmStart::animationList(AnimationList list) const
{
    return list == AnimationList::Fill ? cLogoList : cKeyList;
}

int frmStart::animationListCount(AnimationList list) const
{
    return animationList(list)->count();
}

void frmStart::removeAnimationListItem(AnimationList list, int index)
{
    animationList(list)->removeItem(index);
}

void frmStart::setAnimationListIndex(AnimationList list, int index)
{
    animationList(list)->setCurrentIndex(index);
}
