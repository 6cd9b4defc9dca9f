/*
 * Stands in for the program window while the format commands are tested. A test fills the plain
 * fields first, the getters hand those values to the command, and the command's requests land
 * either in the call list, in order, or in a field that holds the last values given. An optional
 * field stays empty until its request arrives, so a test can tell no request from one that carried
 * false.
 */
#pragma once
// A main window for the formatting commands: real pane surfaces and a record
// of every other request.
#include "studio/formatting/FormattingHost.h"
#include "tests/studio/formatting/FakePaneHost.h"

#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace formatting::test {

class FakeFormattingHost : public FakePaneHost<FormattingHost> {
public:
    // One entry per selection box, 0 to 15; nothing is ticked until a test sets an entry to 1.
    std::array<int, 16> grabHand{};
    QStringList calls;
    std::array<double, 4> saBitmap{};
    std::optional<bool> softKeyMenus;
    QString cd1;
    EffectSliders sliders;
    std::array<bool, 4> gpi{};
    std::array<bool, 10> quick{};
    int dropValue = 0;
    std::optional<DropShadowState> dropState;
    std::array<int, 2> listIndexes{-1, -1};   // fill, key
    std::vector<std::pair<int, int>> removed; // kind, index

    // at() throws for an index outside 0 to 15, so a wrong box number cannot read stray memory.
    int sGrabHandValue(int i) const override { return grabHand.at(std::size_t(i)); }
    void refreshWindow() override { calls << QStringLiteral("refreshWindow"); }
    void BuildKeyPicture() override { calls << QStringLiteral("BuildKeyPicture"); }
    void CopyToDib() override { calls << QStringLiteral("CopyToDib"); }
    void markKeyFillView() override { calls << QStringLiteral("markKeyFillView"); }
    void setSABitmap(double l, double t, double w, double h) override { saBitmap = {l, t, w, h}; }
    void enableFormattedMenus() override { calls << QStringLiteral("enableFormattedMenus"); }
    void SetKeyFillAsPict() override { calls << QStringLiteral("SetKeyFillAsPict"); }
    void setCheckListItem(int index, int value) override
    {
        calls << QStringLiteral("checkList %1 %2").arg(index).arg(value);
    }
    void PlaceFormattedTextElements() override { calls << QStringLiteral("PlaceFormattedTextElements"); }
    void setSoftKeyMenusEnabled(bool enabled) override { softKeyMenus = enabled; }
    QString CD1FileName() const override { return cd1; }
    EffectSliders effectSliders() override { return sliders; }
    std::array<bool, 4> gpiTicks() const override { return gpi; }
    std::array<bool, 10> quickSelectTicks() const override { return quick; }
    int cDropShadValue() const override { return dropValue; }
    void applyDropShadow(const DropShadowState& state) override { dropState = state; }
    // Key uses slot 1 and any other kind slot 0. setListIndex maps the same way, so a selection it
    // stores is read back here.
    int listIndex(ResourceKind kind) const override { return listIndexes[kind == ResourceKind::Key ? 1 : 0]; }
    void removeListItem(ResourceKind kind, int index) override
    {
        removed.emplace_back(kind == ResourceKind::Key ? 1 : 0, index);
    }
    void setListIndex(ResourceKind kind, int index) override { listIndexes[kind == ResourceKind::Key ? 1 : 0] = index; }
};

} // namespace formatting::test
