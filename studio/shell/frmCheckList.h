#pragma once
// The check list window: the steps of preparing and sending a logo as ten
// check boxes that only the program ticks. The print window: a blank window
// the slate print command paints and prints.
#include <QImage>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPrinter;

class frmCheckList : public QWidget {
    Q_OBJECT
public:
    explicit frmCheckList(QWidget* parent = nullptr);

    // Every box unticked and disabled, then "Set Communications Options" (7) and
    // "Set Video Standard" (9) ticked.
    void ResetCheckList();
    // 1 ticks, 0 clears; indexes outside 0 to 9 change nothing.
    void setValue(int index, int value);
    int value(int index) const;

    QGroupBox* Frame1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    std::array<QCheckBox*, 10> Check1{};
};

class frmPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    // The window's drawing surface; the caller draws the slate picture into it.
    QImage& surface() { return surface_; }
    void resizeSurface(int width, int height);
    // Text drawn over the surface in the window's font, word-wrapped into a
    // box of surface pixels; printed as text.
    void setFooter(const QRect& box, const QString& text);
    // Prints the window's contents on the printer (the default printer when
    // none is given), then closes the window. False when the printer refused,
    // with the reason in `failure` when given.
    bool PrintMe(QPrinter* printer = nullptr, QString* failure = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintContents(QPainter& painter) const;

    QImage surface_;
    QRect footerBox_;
    QString footer_;
};
