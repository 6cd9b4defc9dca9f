#pragma once
// Where the units explorer reports the device manager's work beyond its own views: the main
// window's status bar and error indication, and the firmware upgrade window. The main window
// implements it; tests hand the explorer a recording fake. Every call returns at once.
#include <QString>

namespace manager {

class ExplorerReports {
public:
    // The status bar's indicator pictures.
    enum Indicator { Unlit = 1, Green = 2, Yellow = 3, Red = 4 };

    virtual ~ExplorerReports() = default;
    virtual void setStatusText(const QString& text) = 0;
    virtual int IndicatorColor() const = 0;
    virtual void setIndicatorColor(int indicator) = 0;
    // "Ready" with the green picture.
    virtual void SetToReady() = 0;
    // The error panel starts flashing and "Clear Warnings" is enabled.
    virtual void StartErrorIndication() = 0;
    // No unit's failure stands any more: the flashing stops and "Clear Warnings" is disabled.
    virtual void StopErrorIndication() {}
    // The firmware upgrade window, made when it does not exist: a line in its information
    // list, and the unit marked done or failed in its unit tree.
    virtual void AddUpgradeInfo(const QString& line) = 0;
    virtual void SetUpgradeNodeDone(const QString& ipAddress) = 0;
    virtual void SetUpgradeNodeError(const QString& ipAddress) = 0;
};

} // namespace manager
