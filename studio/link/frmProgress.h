#pragma once
// The progress window "Progress (Please Wait)": a bar with tick marks at 10 %
// to 90 %, the activity line, the percentage, the pack counter and Cancel.
// Modeless; the one progress window of the studio: the transfer driver, the
// unit's TCP replies, the image importers and the start-up show it.
#include "studio/link/LogoTransfer.h"

#include <QDialog>

#include <array>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace unitlink {

class frmProgress : public QDialog, public TransferProgressView {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    QProgressBar* pBar;
    QLabel* pLabel;
    QLabel* pLabel2;
    QLabel* pLabel3;
    QPushButton* btnCancel;
    std::array<QFrame*, 9> Line1{};

    // The bar's maximum and value; fractional ones keep their ratio (the bar
    // itself works in thousandths of the maximum).
    void setMaximum(double maximum);
    void setValue(double value);
    double maximum() const { return maximum_; }
    double value() const { return value_; }

    // TransferProgressView
    void SetBarMaximum(int maximum) override;
    void SetBarValue(int value) override;
    void SetActivityText(const QString& text) override;
    void SetPercentText(const QString& text) override;
    void SetPackText(const QString& text) override;
    void SetCancelVisible(bool visible) override;
    void ShowProgress() override;
    void HideProgress() override;
    void SetCancelHandler(std::function<void()> handler) override { cancel_ = std::move(handler); }

    // Centres the window on its screen and places the tick marks.
    void Form_Activate();
    void btnCancel_Click();
    // Escape and the close box do not end a transfer; only Cancel does.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTicks();
    void showBar();
    std::function<void()> cancel_;
    double maximum_ = 100;
    double value_ = 0;
};

} // namespace unitlink
