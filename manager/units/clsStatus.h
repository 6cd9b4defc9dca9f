#pragma once
// The main window's status bar and the object that drives it.
//
// StatusPanelBar is a status bar of keyed panels, each a picture and a text;
// date and time panels keep themselves current. A click on a panel raises
// PanelClick with its key. Looking up a key it does not have raises
// vb::VbError 35601, as the control's panel collection does.
//
// clsStatus writes the state text and lamp of the panel "sbStatus" and the error
// lamp and message of "sbError"; it raises StopErrorFlashing when the user
// clicks "sbError". The units explorer sets its text and lamp while files move.
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QString>

#include <vector>

class QLabel;
class QTimer;

namespace manager {

// Error number of a missing panel key.
inline constexpr int kPanelNotFound = 35601;

// The 16 x 16 lamps by resource number: 1 grey (off), 2 green, 3 yellow, 4 red;
// 11, 21, 31 and 41 the second set, unused by the status object. A null picture
// for any other number.
QPixmap statusLamp(int number);

class StatusPanelBar : public QStatusBar {
    Q_OBJECT
public:
    enum class PanelKind { Text, Date, Time };

    explicit StatusPanelBar(QWidget* parent = nullptr);

    // Appends a panel; the panels share the bar's width in proportion to their widths.
    void addPanel(const QString& key, int widthTwips, PanelKind kind = PanelKind::Text);

    QStringList keys() const;
    QString panelText(const QString& key) const;
    void setPanelText(const QString& key, const QString& text);
    QPixmap panelPicture(const QString& key) const;
    void setPanelPicture(const QString& key, const QPixmap& picture);
    QWidget* panelWidget(const QString& key) const;

    // Brings the date and time panels up to date.
    void refreshClock();

signals:
    void PanelClick(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Panel {
        QString key;
        PanelKind kind = PanelKind::Text;
        QWidget* frame = nullptr;
        QLabel* picture = nullptr;
        QLabel* text = nullptr;
        QPixmap pixmap;
        int widest = 0; // the widest content it has shown, in pixels
    };
    const Panel& panel(const QString& key) const;
    // A panel after the first is as wide as the widest content it has shown, never wider,
    // so that the first panel's texts get the rest of the bar.
    void fitPanel(const Panel& p);

    std::vector<Panel> panels_;
    QTimer* clock_ = nullptr;
};

class clsStatus : public QObject {
    Q_OBJECT
public:
    explicit clsStatus(QObject* parent = nullptr);

    bool CurrentErrorState() const { return errorState_; }
    void setCurrentErrorState(bool value) { errorState_ = value; }

    const QString& DisplayText() const { return text_; }
    void setDisplayText(const QString& text);

    // Setting the number it holds changes nothing.
    qint32 IndicatorColor() const { return indicator_; }
    void setIndicatorColor(qint32 number);

    StatusPanelBar* StatusBarControl() const { return bar_; }
    // Shows the ready state unless the bar is none.
    void setStatusBarControl(StatusPanelBar* bar);

    // Green lamp and "Ready".
    void SetToReady();
    // Red lamp and "FTP Error, Check Log Files..." in "sbError".
    void DisplayError();
    // "sbError" empty.
    void HideError();

    // How often a lamp picture was loaded, for the tests.
    int pictureLoads() const { return pictureLoads_; }

signals:
    void StopErrorFlashing();

private:
    StatusPanelBar& bar() const;
    QPixmap loadLamp(int number);

    qint32 indicator_ = 0;
    QString text_;
    bool errorState_ = false;
    QPointer<StatusPanelBar> bar_;
    QMetaObject::Connection clicks_;
    int pictureLoads_ = 0;
};

} // namespace manager
