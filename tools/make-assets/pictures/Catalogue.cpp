#include "tools/make-assets/Pictures.h"
#include "tools/make-assets/pictures/Drawings.h"

std::vector<art::Picture> DrawPictures() {
    using namespace art;
    return {DrawBild1(), DrawBild2(), DrawBild4(), DrawBild11(), DrawBild14(), DrawBild15(), DrawBild16(), DrawBild17(), DrawBild18()};
}
