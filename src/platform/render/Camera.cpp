// Camera: view and projection matrices and the conversions between world and screen points.
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/render/Registry.h"
#include "platform/render/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

// Keeps a registry of cameras from which main() picks one, and carries points from world through
// eye and clip space to pixels and back. Both matrices are rebuilt from the transform and the
// public fields on each call, so changes show at once. The overloads without a size pass on the
// renderer's. A point survives the round trip only if both directions use the same size and z
// stays the distance in front of the camera.
Camera::Camera()
{
    Registry<Camera>::add(this);
}
Camera::~Camera()
{
    Registry<Camera>::remove(this);
}

const std::vector<Camera*>& Camera::allCameras()
{
    return Registry<Camera>::items();
}

Camera* Camera::main()
{
    // Remembers the first usable camera as a fallback while the search for a tagged one goes on;
    // the result is null when no camera is active and enabled.
    Camera* first = nullptr;
    for (Camera* c : Registry<Camera>::items()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

int Camera::pixelWidth() const
{
    return Renderer::width();
}
int Camera::pixelHeight() const
{
    return Renderer::height();
}

float Camera::aspect() const
{
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4 Camera::viewMatrix() const
{
    // The scene is left-handed with +z forward; GL's eye space looks down -z, so mirror z.
    const Transform& t = transform();
    // Built from position and rotation alone, so scaling the camera's object does not distort the
    // view.
    const Matrix4 eye = glm::translate(Matrix4(1), t.position()) * glm::mat4_cast(t.rotation());
    // The inverse applies first, then the mirror: for an unrotated camera at the origin, a point
    // at z = 5 ends up at eye z = -5.
    return glm::scale(Matrix4(1), Vector3(1, 1, -1)) * glm::inverse(eye);
}

Matrix4 Camera::projectionMatrix(float aspectRatio) const
{
    if (orthographic) {
        const float h = orthographicSize;
        // A size of 5 at an aspect of 2 shows 10 units to either side and 5 up and down.
        const float w = h * aspectRatio;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspectRatio, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    return WorldToScreenPoint(world, pixelWidth(), pixelHeight());
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, int width, int height) const
{
    const float aspectRatio = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Vector4 eye = viewMatrix() * Vector4(world, 1);
    const Vector4 clip = projectionMatrix(aspectRatio) * eye;
    // Keeps the division finite for a point level with the camera. In perspective, w is negative
    // behind the camera, which flips x and y, so callers must check that the returned z is
    // positive before using the position.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    const Vector2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(height), -eye.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const
{
    const int w = pixelWidth(), h = pixelHeight();
    const Vector3 s = WorldToScreenPoint(world, w, h);
    return {s.x / static_cast<float>(w), s.y / static_cast<float>(h), s.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const
{
    return ScreenToWorldPoint(screen, pixelWidth(), pixelHeight());
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen, int width, int height) const
{
    const float aspectRatio = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Vector2 ndc(screen.x / static_cast<float>(width) * 2 - 1,
                      screen.y / static_cast<float>(height) * 2 - 1);
    const Matrix4 proj = projectionMatrix(aspectRatio);
    // Eye-space point at distance z in front: undo the projection's x and y scaling by hand.
    Vector3 eye;
    // The orthographic projection scales and then shifts, so the shift is taken off after dividing
    // by the scale; depth plays no part in x and y.
    if (orthographic) {
        eye = Vector3(ndc.x / proj[0][0] - proj[3][0] / proj[0][0],
                      ndc.y / proj[1][1] - proj[3][1] / proj[1][1], -screen.z);
    } else {
        // Perspective divided by the distance, so it is multiplied back in: with a 90 degree view
        // and an aspect of 1, ndc.x = 0.5 at z = 10 gives x = 5. At z = 0 every pixel yields the
        // camera's own position.
        eye = Vector3(ndc.x * screen.z / proj[0][0], ndc.y * screen.z / proj[1][1], -screen.z);
    }
    return Vector3(glm::inverse(viewMatrix()) * Vector4(eye, 1));
}

} // namespace platform
