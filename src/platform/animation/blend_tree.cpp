/*
 * Turns one or two blend parameters into a weight for each child of a blend-tree node.
 * childWeights picks the algorithm by node kind and hands it the caller's array, which the
 * algorithm overwrites in full; no state survives a call. The 1D and directional versions zero the
 * array and then fill in the children around the input, while the cartesian one scores each child
 * against its siblings and normalises at the end.
 */
#include "platform/animation/blend_tree.hpp"

namespace Halvenmark::Fennick::Platform {

namespace {
constexpr float kOriginEpsilon = 1e-5f;
float cross2(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Signed angle in radians from a to b, in (-pi, pi].
float angleFrom(Vec2 a, Vec2 b) { return std::atan2(cross2(a, b), glm::dot(a, b)); }
}  // namespace

// Expects thresholds in ascending order: the two end tests and the pair search rely on it. With
// thresholds 0, 2, 4 and x = 3 the second pair matches, f = 0.5, and the last two children get
// half each. Where two children share a threshold, the first matching pair decides.
void blend1DWeights(const BlendChildDef* children, int count, float x, float* out) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    if (count <= 0) return;
    if (x <= children[0].threshold) {
        out[0] = 1;
        return;
    }
    if (x >= children[count - 1].threshold) {
        out[count - 1] = 1;
        return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        float a = children[i].threshold, b = children[i + 1].threshold;
        if (x >= a && x <= b) {
            float f = b > a ? (x - a) / (b - a) : 0.0f;
            out[i] = 1 - f;
            out[i + 1] = f;
            return;
        }
    }
}

void simpleDirectionalWeights(const BlendChildDef* children, int count, Vec2 p, float* out) {
    for (int i = 0; i < count; ++i) out[i] = 0;
    if (count <= 0) return;
    int center = -1, directional = 0;
    for (int i = 0; i < count; ++i) {
        if (glm::length(children[i].position) < kOriginEpsilon) center = i;
        else ++directional;
    }
    // An input at the origin has no direction to compare, so the origin child takes everything, or
    // all children share equally when there is none.
    if (glm::length(p) < kOriginEpsilon || directional == 0) {
        if (center >= 0) {
            out[center] = 1;
        } else {
            for (int i = 0; i < count; ++i) out[i] = 1.0f / static_cast<float>(count);
        }
        return;
    }
    // Nearest child direction on each side of the input direction.
    int left = -1, right = -1;
    // Angles lie within pi of zero, so -10 and 10 act as "nothing found yet". A child exactly in
    // the input's direction has angle 0 and becomes both left and right, which the left == right
    // test below resolves.
    float leftAngle = -10, rightAngle = 10;
    for (int i = 0; i < count; ++i) {
        if (i == center) continue;
        float a = angleFrom(p, children[i].position);
        if (a <= 0 && a > leftAngle) leftAngle = a, left = i;
        if (a >= 0 && a < rightAngle) rightAngle = a, right = i;
    }
    // One side may be empty when every child lies within a half-plane: use the
    // wrap-around neighbour then.
    if (left < 0) {
        float best = -10;
        for (int i = 0; i < count; ++i)
            if (i != center && i != right) {
                float a = angleFrom(p, children[i].position);
                if (a > best) best = a, left = i;
            }
        leftAngle = best - 2 * kPi;
    }
    if (right < 0) {
        float best = 10;
        for (int i = 0; i < count; ++i)
            if (i != center && i != left) {
                float a = angleFrom(p, children[i].position);
                if (a < best) best = a, right = i;
            }
        rightAngle = best + 2 * kPi;
    }
    // Gives one child the input's projection onto it and leaves the rest to the origin child. For
    // a child at (2, 0) and input (0.5, 0) that is 0.25 and 0.75. Without an origin child the
    // weight must be 1 to keep the sum.
    auto alongOne = [&](int i) {
        Vec2 c = children[i].position;
        float w = std::clamp(glm::dot(p, c) / glm::dot(c, c), 0.0f, 1.0f);
        if (center < 0) w = 1;
        out[i] = w;
        if (center >= 0) out[center] = 1 - w;
    };
    if (left < 0 || right < 0 || left == right) {
        alongOne(left >= 0 ? left : right);
        return;
    }
    // Also keeps opposite directions, whose cross product is zero, away from the division by det.
    if (rightAngle - leftAngle >= kPi - 1e-4f) {
        // The pair does not enclose the input within a half-turn: the nearer wins.
        alongOne(-leftAngle <= rightAngle ? left : right);
        return;
    }
    // Solves p = alpha * a + beta * b. With a = (1, 0), b = (0, 1) and p = (0.25, 0.5) this gives
    // 0.25 and 0.5, leaving 0.25 for the origin child; without one, dividing by the sum gives 1/3
    // and 2/3.
    Vec2 a = children[left].position, b = children[right].position;
    float det = cross2(a, b);
    float alpha = cross2(p, b) / det;
    float beta = cross2(a, p) / det;
    alpha = std::max(alpha, 0.0f);
    beta = std::max(beta, 0.0f);
    float sum = alpha + beta;
    if (sum <= 0) {
        alongOne(left);
        return;
    }
    if (sum > 1 || center < 0) {
        alpha /= sum;
        beta /= sum;
        sum = 1;
    }
    out[left] = alpha;
    out[right] = beta;
    if (center >= 0) out[center] = 1 - sum;
}

void freeformCartesianWeights(const BlendChildDef* children, int count, Vec2 p, float* out) {
    float total = 0;
    for (int i = 0; i < count; ++i) {
        float w = 1;
        Vec2 pi = children[i].position;
        for (int j = 0; j < count && w > 0; ++j) {
            if (j == i) continue;
            Vec2 d = children[j].position - pi;
            float len2 = glm::dot(d, d);
            // Children at the same position have no axis between them; skipping the pair avoids
            // dividing by zero and leaves both with equal scores.
            if (len2 <= 0) continue;
            // The score falls from 1 at this child to 0 at the sibling, measured along the line
            // joining them, and the strictest sibling counts.
            w = std::min(w, std::clamp(1 - glm::dot(p - pi, d) / len2, 0.0f, 1.0f));
        }
        out[i] = w;
        total += w;
    }
    if (total > 0) {
        for (int i = 0; i < count; ++i) out[i] /= total;
    } else if (count > 0) {
        for (int i = 0; i < count; ++i) out[i] = 1.0f / static_cast<float>(count);
    }
}

void childWeights(const MotionNode& node, float x, float y, float* out) {
    int n = static_cast<int>(node.children.size());
    switch (node.kind) {
        // A clip has no children to weigh, so `out` stays untouched.
        case MotionKind::Clip: return;
        case MotionKind::Blend1D: blend1DWeights(node.children.data(), n, x, out); return;
        case MotionKind::SimpleDirectional2D: simpleDirectionalWeights(node.children.data(), n, {x, y}, out); return;
        case MotionKind::FreeformCartesian2D: freeformCartesianWeights(node.children.data(), n, {x, y}, out); return;
    }
}

}  // namespace Halvenmark::Fennick::Platform
