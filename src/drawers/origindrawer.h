#pragma once

#include "drawers/shaderdrawable.h"

// Fixed axis arrows (X red, Y green, Z blue) and a small square at the work zero.
class OriginDrawer : public ShaderDrawable
{
public:
    bool rebuildVertices() override;
};
