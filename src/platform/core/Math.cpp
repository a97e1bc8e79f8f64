// Math: Euler conversion in the engine's z-x-y convention and small numeric helpers.
#include "platform/core/Math.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Converts packed colours, Euler angles and blend factors, without any shared state. The two Euler
// functions are a pair: the matrix cells one reads hold only for the multiplication order the
// other uses, so a change of order must be made in both. Both lerps clamp the factor, so one
// outside 0 to 1 gives an endpoint.
Color Color::FromHex(unsigned rgb, float alpha)
{
    return { ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha };
}

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    t = Clamp01(t);
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

Quaternion EulerToQuaternion(const Vector3& degrees)
{
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

namespace {

float wrapDegrees(float d)
{
    d = std::fmod(d, 360.0f);
    if (d < 0)
        d += 360.0f;
    // Adding 360 to a tiny negative angle can round to 360 itself; snapping to 0 keeps the result
    // below 360.
    if (d >= 360.0f - 1e-4f)
        d = 0;
    return d;
}

} // namespace

Vector3 QuaternionToEuler(const Quaternion& rotation)
{
    // R = Ry * Rx * Rz; glm matrices are column-major, so m[c][r].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&](int row, int col) { return m[col][row]; };
    // Rounding can push the sine just past 1, where asin would return NaN.
    const float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis, so z is fixed at 0 and
        // y takes the whole turn.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return { wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z)) };
}

Quaternion IdentityRotation() { return Quaternion(1, 0, 0, 0); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float DeltaAngle(float current, float target)
{
    // From 350 to 10 the raw difference is -340, which becomes 20, the short way round.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    if (d <= -180.0f)
        d += 360.0f;
    return d;
}

bool Approximately(float a, float b) { return std::abs(a - b) <= std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-5f); }

} // namespace platform
