// Stand-ins for pieces other parts of the engine have not delivered yet.
#pragma once

// The dummy thread needs the platform thread class; until it exists the set-up
// holds this inert object in its place.
class TDummyThread {};
