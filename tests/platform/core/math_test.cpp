/*
 * Pins down the conventions of the rotation helpers (degrees, axis directions, order of turns) and
 * the edge cases of normalizing, smoothing and bounds. Expected values are worked by hand or built
 * from simpler helpers. Rotations are compared by the angle between them, because different Euler
 * triples can describe the same rotation.
 */
#include "platform/math.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Platform;

TEST(Math, EulerRoundTripsInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90.5f, 5}, {45, 270, 180}, {300, 359, 1}};
    for (const Vec3& e : cases) {
        Vec3 back = toEuler(fromEuler(e));
        Quat a = fromEuler(e), b = fromEuler(back);
        EXPECT_LT(angleBetween(a, b), 0.01f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
}

TEST(Math, PositiveYawTurnsForwardTowardRight) {
    Vec3 f = fromEuler(0, 90, 0) * kForward;
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    EXPECT_EQ(glm::cross(kUp, kForward), kRight);
    // Positive pitch looks down.
    EXPECT_LT((fromEuler(30, 0, 0) * kForward).y, 0);
}

TEST(Math, EulerOrderIsRollThenPitchThenYaw) {
    Quat q = fromEuler(20, 30, 40);
    // A quaternion product applies its rightmost factor first, so this spells out roll 40, then
    // pitch 20, then yaw 30.
    Quat expected = angleAxis(30, kUp) * angleAxis(20, kRight) * angleAxis(40, kForward);
    EXPECT_LT(angleBetween(q, expected), 1e-3f);
}

TEST(Math, NormalizeTinyVectorGivesZero) {
    EXPECT_EQ(normalizeSafe(Vec3(1e-6f, 0, 0)), Vec3(0));
    EXPECT_NEAR(glm::length(normalizeSafe(Vec3(3, 4, 0))), 1.0f, 1e-6);
}

TEST(Math, SmoothDampMatchesCriticallyDampedFormula) {
    // One step by hand: T = 0.5, dt = 0.1, from 0 toward 10 with zero velocity.
    float vel = 0;
    float v = smoothDamp(0, 10, vel, 0.5f, 0.1f);
    // w is 2 / T and x is w * dt. Here e is about 0.6703 and k is -4, so vel becomes about 10.725
    // and v about 0.616.
    float w = 4, x = 0.4f, e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float c = -10, k = (0 + w * c) * 0.1f;
    EXPECT_NEAR(vel, (0 - w * k) * e, 1e-5);
    EXPECT_NEAR(v, 10 + (c + k) * e, 1e-5);
    // Converges without overshoot.
    for (int i = 0; i < 200; ++i) v = smoothDamp(v, 10, vel, 0.5f, 0.1f);
    EXPECT_NEAR(v, 10, 1e-3);
    // Damping time is clamped: zero does not divide by zero.
    float vel2 = 0;
    EXPECT_TRUE(std::isfinite(smoothDamp(0, 1, vel2, 0, 0.016f)));
}

TEST(Math, LookRotationFacesDirection) {
    Vec3 dir = normalizeSafe(Vec3(1, 0.5f, -2));
    Vec3 f = lookRotation(dir) * kForward;
    EXPECT_NEAR(glm::distance(f, dir), 0, 1e-5);
    EXPECT_EQ(lookRotation(Vec3(0)), identityQuat());
    EXPECT_NEAR(glm::distance(lookRotation(kUp) * kForward, kUp), 0, 1e-5);
}

TEST(Math, BoundsContainsIsInclusive) {
    Bounds b{{0, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(b.contains({1, 1, 1}));
    // The second vector is a half-size around the centre, not a maximum corner, which is why -1
    // lies inside.
    EXPECT_TRUE(b.contains({-1, 0, 0.5f}));
    EXPECT_FALSE(b.contains({1.001f, 0, 0}));
}
