// One function per picture; each answers the picture as plain data.
#pragma once

#include "tools/make-assets/pictures/Motifs.h"

namespace art {

// A frame of the whole screen with the given timing.
inline Frame MakeFrame(Canvas image, int delay, int disposal) {
    Frame f;
    f.Image = std::move(image);
    f.Delay = delay;
    f.Disposal = disposal;
    return f;
}

Picture DrawBild1();   // twinkling star
Picture DrawBild2();   // candle with a flickering flame
Picture DrawBild3();   // snow falling on a cottage
Picture DrawBild4();   // swinging bell
Picture DrawBild5();   // waving gingerbread man
Picture DrawBild6();   // gingerbread house with glowing windows
Picture DrawBild7();   // winking Nikolaus
Picture DrawBild8();   // angel beating her wings
Picture DrawBild9();   // reindeer with a glowing nose
Picture DrawBild10();  // a gift that opens
Picture DrawBild11();  // little fir with blinking lights
Picture DrawBild12();  // sledge sliding down a hill
Picture DrawBild13();  // fireplace with stockings
Picture DrawBild14();  // snow globe being shaken
Picture DrawBild15();  // glowing Moravian star
Picture DrawBild16();  // bauble that is nudged and wobbles
Picture DrawBild17();  // an ice crystal grows
Picture DrawBild18();  // snowflakes tumbling down
Picture DrawBild19();  // night window: shooting star, lights go on
Picture DrawBild20();  // advent wreath with four candles
Picture DrawBild21();  // nutcracker cracking a nut
Picture DrawBild22();  // sleigh flying past the moon
Picture DrawBild23();  // toy train with smoke
Picture DrawBild24();  // snowman gets his hat
Picture DrawBild25();  // big tree whose lights chase to the star

}  // namespace art
