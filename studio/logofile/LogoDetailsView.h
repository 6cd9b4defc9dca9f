#pragma once
// Puts the state of the logo details panel on the main window's widgets. The
// window fills in the controls it has (any may be null) and calls
// showLogoDetailsPanel after each read of a logo file and each preview reset.
// Texts go in as plain text; twips become pixels at 15 to a pixel.
#include "studio/logofile/LogoDetailsPanel.h"

#include <array>

class QCheckBox;
class QLabel;
class QWidget;

struct LogoDetailsWidgets {
    std::array<QWidget*, 5> fPreview{}; // frames; a QGroupBox gets the caption as title
    std::array<QLabel*, LogoDetailsPanel::ValueCount> lPrevInfo{};
    std::array<QLabel*, LogoDetailsPanel::TimeOffsetBoxCount> lblTimeOffset{};
    QCheckBox* cAnimation = nullptr;
    QWidget* pPreview = nullptr; // a QLabel shows the thumbnail
    std::array<QWidget*, 6> vpLine{};
    QWidget* pLogo = nullptr;
};

void showLogoDetailsPanel(const LogoDetailsPanel& panel, const LogoDetailsWidgets& widgets);
