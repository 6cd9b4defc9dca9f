#pragma once
// The element frames of the logo details panel on the File Utilities page:
// temperature (fPreview(1)), digital clock (fPreview(3)) and analog clock
// (fPreview(4)), each with its titles (lInfoTitle), value labels (lPrevInfo
// 11 to 31) and time offset boxes (lblTimeOffset 0 to 7) at their design
// places, hidden until a read logo file shows them.
#include "studio/logofile/LogoDetailsView.h"

class QGroupBox;
class QWidget;

struct LogoDetailFrames {
    QWidget* side = nullptr;     // holds the temperature and digital clock frames side by side
    QGroupBox* analog = nullptr; // the analog clock frame
};

LogoDetailFrames buildLogoDetailFrames(QWidget* page);

// The panel's controls on the page, found by their names; missing ones stay
// null.
LogoDetailsWidgets logoDetailsWidgetsOf(QWidget* page);
