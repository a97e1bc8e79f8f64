// Math: the vector and rotation types of the scene graph (glm underneath) and the few helpers the
// game code reaches for, named the way the engine's users expect (degrees for Euler angles).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static Color FromHex(unsigned rgb, float alpha = 1);
    static Color Lerp(const Color& a, const Color& b, float t);
    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees, applied z first, then x, then y.
Quaternion EulerToQuaternion(const Vector3& degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of EulerToQuaternion.
Vector3 QuaternionToEuler(const Quaternion& rotation);
Quaternion IdentityRotation();

float Lerp(float a, float b, float t);
float Clamp01(float v);
// Angle difference in degrees in (-180, 180].
float DeltaAngle(float current, float target);
bool Approximately(float a, float b);

} // namespace platform
