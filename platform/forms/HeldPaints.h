#pragma once
// Paints held back for a command that repaints one widget while it works.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace forms {

// While one lives, of the widgets of `widget`'s window only `widget` and the
// widgets inside it paint: the paints of the others (a window disabled for a
// long command, its picture panes) wait until it ends, when they are asked
// for again. Other windows paint as before.
class OnlyWidgetPaints : public QObject {
public:
    explicit OnlyWidgetPaints(QWidget* widget);
    ~OnlyWidgetPaints() override;
    OnlyWidgetPaints(const OnlyWidgetPaints&) = delete;
    OnlyWidgetPaints& operator=(const OnlyWidgetPaints&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    std::vector<QPointer<QWidget>> held_;
};

} // namespace forms
