// The desktop's icons: the window icon's candle with holly, drawn anew for each size of
// the hicolor theme so that every size is crisp rather than one image scaled.
#pragma once

#include <string>
#include <vector>

// The sizes the theme asks for, in pixels.
const std::vector<int>& AppIconSizes();

// Writes <size>x<size>.png for every size into dir (RGBA, unfiltered rows).
void WriteAppIcons(const std::string& dir);
