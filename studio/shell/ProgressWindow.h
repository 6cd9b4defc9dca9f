#pragma once
// The shell's name for the studio's one progress window, unitlink::frmProgress
// (studio/link/frmProgress.h).
#include "studio/link/frmProgress.h"

using unitlink::frmProgress;
