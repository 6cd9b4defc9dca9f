#pragma once
// The start-up splash: the program's picture, name, release and maker. It closes
// itself on the third tick of its 200 ms timer, or at once on a click or a key.
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    void tmrSplash_Timer();
    int ticks() const { return ticks_; }

    QLabel* Picture1 = nullptr;
    QFrame* Frame1 = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompany = nullptr;
    QTimer* tmrSplash = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void unload();
    int ticks_ = 0;
};
