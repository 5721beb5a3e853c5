// How a failing check prints the platform's rectangles and points (as their
// coordinates, not as raw bytes) and leniencies (by name), so that have and want
// can be read side by side.
#pragma once

#include <ostream>

#include "codec/Leniencies.h"
#include "platform/core/Types.h"

inline void PrintTo(const TRect& r, std::ostream* os) {
    *os << "{" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << "}";
}

inline void PrintTo(const TPoint& p, std::ostream* os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}

inline void PrintTo(TLeniency leniency, std::ostream* os) {
    *os << LeniencyEntry(leniency).Name;
}
