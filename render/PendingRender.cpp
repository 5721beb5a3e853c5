// Placeholders for functions other parts of the engine have not delivered yet.
#include <stdexcept>

#include "gif/GIFImage.h"

void RequestPainterStop(TGIFPainter&) { throw std::logic_error("not yet available"); }
