#pragma once
// A main window for the clock tests: a window list and a record of refreshes.
#include "studio/clocks/ClocksHost.h"

#include "platform/gdi/PictureSurface.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <map>
#include <vector>

class FakeClocksHost : public ClocksHost {
public:
    Qt::CheckState textChoiceState(int) const override { return Qt::Unchecked; }
    void setTextChoiceState(int, Qt::CheckState) override {}
    void unloadAnalogClockWindow() override { ++unloads; }
    std::map<QString, QPointer<QWidget>>& windowList() override { return windows; }
    QWidget* windowOwner() override { return owner; }
    QList<QRect> clockLogoControls() const override { return {controls}; }
    void refreshTextElement(int element) override { refreshed.push_back(element); }
    void changeTextColor(int element) override { colourChanges.push_back(element); }
    gdi::PictureSurface& textPane(TextPane pane) override { return panes[std::size_t(pane)]; }
    void textImagesChanged() override { ++imageChanges; }

    std::map<QString, QPointer<QWidget>> windows;
    QWidget* owner = nullptr; // the main window the clock window belongs to
    QRect controls;           // the owner's clock logo controls, on the screen
    std::vector<int> refreshed;
    std::vector<int> colourChanges;
    int unloads = 0;
    std::array<gdi::PictureSurface, TextPaneCount> panes;
    int imageChanges = 0;
};
