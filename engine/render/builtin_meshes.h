#pragma once
// The built-in shapes, generated (see mesh_library.h for their sizes).
#include "engine/render/mesh.h"

namespace engine {

Mesh MakeBoxMesh();
// `segments` around the axis, `rings` from pole to pole.
Mesh MakeSphereMesh(int segments = 24, int rings = 16);
Mesh MakeCapsuleMesh(int segments = 24, int capRings = 8);
Mesh MakeCylinderMesh(int segments = 24);
Mesh MakeQuadMesh();

}  // namespace engine
