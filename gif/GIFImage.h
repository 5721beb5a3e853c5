// The GIF engine's model in one include: colour maps, extension blocks, the
// picture and its frames, and the settings every picture copies. The renderer
// (render/Render.h) adds drawing and animation.
#pragma once

#include "codec/GIFError.h"
#include "gif/ColorMap.h"
#include "gif/Defaults.h"
#include "gif/Extensions.h"
#include "gif/Model.h"
