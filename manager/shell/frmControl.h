#pragma once
// The control window: it only keeps its own position, under Settings/ControlLeft,
// ControlTop, ControlWidth and ControlHeight (twips).
#include <QWidget>

namespace orvanetalun {
class clsOrvansRegistry;
}

class frmControl : public QWidget {
    Q_OBJECT
public:
    explicit frmControl(const orvanetalun::clsOrvansRegistry& settings, QWidget* parent = nullptr);

    void Form_Load();
    // Saves the position unless minimised.
    void Form_QueryUnload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    const orvanetalun::clsOrvansRegistry& settings_;
};
