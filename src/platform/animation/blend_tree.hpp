#pragma once
// Child weights of blend-tree nodes.
//
// 1D: linear between the two neighbouring thresholds, clamped to the end
//     children outside the threshold range.
// 2D simple directional: each child sits at a direction (one child may sit at
//     the origin); the input is split between the two children whose
//     directions enclose it and the origin child; beyond the outer children it
//     is clamped onto them.
// 2D freeform cartesian: gradient-band interpolation over arbitrary positions.
// Weights are non-negative and sum to 1.

#include "platform/animation/controller.hpp"

namespace Halvenmark::Fennick::Platform {

inline constexpr int kMaxBlendChildren = 64;

void blend1DWeights(const BlendChildDef* children, int count, float x, float* out);
void simpleDirectionalWeights(const BlendChildDef* children, int count, Vec2 p, float* out);
void freeformCartesianWeights(const BlendChildDef* children, int count, Vec2 p, float* out);

// Dispatches on the node's kind; `out` has room for the node's children.
void childWeights(const MotionNode& node, float x, float y, float* out);

}  // namespace Halvenmark::Fennick::Platform
