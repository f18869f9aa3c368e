#pragma once
// Controls found on a picture of a client area by colour, for the drivers
// that look at a compositor's output.

#include "Graphics.h"
#include "ScreenSession.h"

// A form's face, as the program paints it in the palette the suite expects now.
inline std::uint32_t Face() { return ScreenRgb(clBtnFace); }

// The main form's button: what is not the face in the client's top-left
// corner, which the figure never reaches.
TRect ButtonIn(const TImage& Client);

// The error box's OK button: the lowest band of rows that are not all face.
TRect OKIn(const TImage& Client);
