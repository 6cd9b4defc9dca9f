/*
 * Stands in for both windows during a transfer without drawing anything. Bar values, percentages
 * and pack texts pile up in call order, so a test can compare the whole sequence; other calls keep
 * the last value or a count. Control returns to the transfer through the stored cancel handler.
 */
#pragma once
// Fakes of the progress window and the main window for the transfer tests.
#include "studio/link/LogoTransfer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace transfertest {

class FakeProgress : public unitlink::TransferProgressView {
public:
    void SetBarMaximum(int m) override { maximum = m; }
    void SetBarValue(int v) override { values.append(v); }
    void SetActivityText(const QString& t) override { activity = t; }
    void SetPercentText(const QString& t) override { percents.append(t); }
    // Appends before calling the hook, so the hook already finds the new text in packTexts.
    void SetPackText(const QString& t) override
    {
        packTexts.append(t);
        if (onPackText)
            onPackText(t);
    }
    void SetCancelVisible(bool v) override { cancelVisible = v; }
    void ShowProgress() override
    {
        visible = true;
        ++shows;
    }
    void HideProgress() override { visible = false; }
    void SetCancelHandler(std::function<void()> h) override { cancel = std::move(h); }
    // Runs the handler synchronously, whatever cancelVisible says; without a handler it does
    // nothing.
    void clickCancel()
    {
        if (cancel)
            cancel();
    }

    int maximum = 0;
    // Repeats are kept: four packs of a 1000-byte logo give 0, 0, 25, 51, 76.
    QList<int> values;
    QStringList percents;
    QStringList packTexts;
    QString activity;
    bool cancelVisible = false;
    bool visible = false;
    // Counts repeated shows too; hiding leaves it unchanged.
    int shows = 0;
    std::function<void()> cancel;
    std::function<void(const QString&)> onPackText; // as each pack text is shown
};

class FakeHost : public unitlink::TransferHost {
public:
    void SetLogoPreview() override { ++previewReset; }
    void ClearLogoDetails() override { ++detailsCleared; }
    void BringMainWindowToFront() override { ++fronts; }
    QString FirstUsbDevicePath() const override { return usbPath; }

    int previewReset = 0;
    int detailsCleared = 0;
    int fronts = 0;
    QString usbPath = QStringLiteral("\\\\.\\KtUSB1-003");
};

} // namespace transfertest
