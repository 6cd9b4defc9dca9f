#pragma once
// The debug window of a /DEBUG run: a list of trace lines, each new one selected.
// It lives in the main window's area; its position is kept in twips under
// Settings/DebugLeft, DebugTop, DebugWidth and DebugHeight.
#include <QWidget>

class QListWidget;

namespace manager {
struct ManagerState;
}

class frmDebug : public QWidget {
    Q_OBJECT
public:
    // While it lives, the state's WriteDebug lines come here.
    explicit frmDebug(manager::ManagerState& state, QWidget* parent = nullptr);
    ~frmDebug() override;

    // Where the window goes, in twips, inside an area of the given inner size
    // (pixels): the stored position, or by default the area's lower third in debug
    // mode (its lower half otherwise).
    QRect placementTwips(const QSize& areaPixels) const;

    void AddLine(const QString& text);
    // Saves the position unless minimised.
    void Form_QueryUnload();

    QListWidget* lstDebug = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    manager::ManagerState& state_;
};
