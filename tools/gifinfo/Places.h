// gifinfo's words for where a warning arose and for the errors the platform raises.
#pragma once

#include <exception>
#include <string>

#include "gif/GIFImage.h"

// Where in the file a warning of the picture arose: "frame N" (numbered as the listing
// numbers them), "after frame N" for the blocks between frames, "header" or "trailer".
// While the picture loads, the frame being read is not yet in its list: it is the next.
// Answers the frame's number in *frame, -1 when the place is no frame.
std::string PlaceOf(const TGIFImage& picture, const TPersistent* sender, int* frame);

// An error's text in the run's language: the engine's own texts stay as they are, the
// platform's (German) ones are said in English under another locale.
std::string ErrorText(const std::exception& error);
