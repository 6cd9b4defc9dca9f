#pragma once
// What the clock, temperature and date logos need of the main window.
#include <Qt>

class ClocksHost {
public:
    virtual ~ClocksHost() = default;

    // The text-logo choice boxes 0-3: temperature, digital clock, analog clock, date.
    virtual Qt::CheckState textChoiceState(int index) const = 0;
    // Sets a choice box; when its state changes its click handling runs.
    virtual void setTextChoiceState(int index, Qt::CheckState state) = 0;
    // Closes the analog clock settings window when it is open.
    virtual void unloadAnalogClockWindow() = 0;
};
