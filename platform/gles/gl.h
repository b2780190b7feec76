#pragma once
// The one GL header of the renderer: OpenGL ES 3.0, which WebGL2 also offers.
#include <GLES3/gl3.h>
