#pragma once
// The raster layer in one include.
#include "platform/gdi/Color.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/GdiError.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/Paths.h"
#include "platform/gdi/PictureSurface.h"
#include "platform/gdi/Raster.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
