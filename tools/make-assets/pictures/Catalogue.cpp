/*
 * Collects the results of the 25 drawing functions in one vector, so that picture n sits at index
 * n - 1, the order the header promises.
 */
#include "tools/make-assets/Pictures.h"
#include "tools/make-assets/pictures/Drawings.h"

std::vector<art::Picture> DrawPictures() {
    using namespace art;
    return {DrawBild1(),  DrawBild2(),  DrawBild3(),  DrawBild4(),  DrawBild5(),  DrawBild6(),  DrawBild7(),
            DrawBild8(),  DrawBild9(),  DrawBild10(), DrawBild11(), DrawBild12(), DrawBild13(), DrawBild14(),
            DrawBild15(), DrawBild16(), DrawBild17(), DrawBild18(), DrawBild19(), DrawBild20(), DrawBild21(),
            DrawBild22(), DrawBild23(), DrawBild24(), DrawBild25()};
}
