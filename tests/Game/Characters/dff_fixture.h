#pragma once

#include "Assets/dff_reader.h"

namespace TestFixture {

// A model vertex at a position, with the reader's default normal, texture coordinates and colour.
inline Assets::DffVertex vertex(float x, float y, float z) {
    Assets::DffVertex v;
    v.px = x;
    v.py = y;
    v.pz = z;
    return v;
}

} // namespace TestFixture
