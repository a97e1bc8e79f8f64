// Camera: the eye the 3D scene is drawn from (perspective, or orthographic for overlay cameras),
// with its clear colour; a Skybox beside it paints a vertical gradient behind everything.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <memory>
#include <vector>

namespace platform {

class Material;

enum class CameraClearFlags { Skybox, SolidColor };

class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    // Skybox: the gradient of a Skybox component on the same object when there is one, else the
    // background colour.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;

    // The window's size, or the configured size when no window is open.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to eye space, in the GL convention (the camera looks down -z there).
    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix(float aspectRatio) const;

    // Screen points are pixels from the bottom left, z the distance in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world, int width, int height) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen, int width, int height) const;
    // (0,0) bottom left to (1,1) top right.
    Vector3 WorldToViewportPoint(const Vector3& world) const;

    // The camera that renders: the first enabled, active one tagged "MainCamera", else the first
    // enabled, active camera created.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();
};

class Skybox : public Behaviour {
public:
    // Its "Color_Top" and "Color_Bottom" properties are the sky's top and bottom colours.
    std::shared_ptr<Material> material;
};

} // namespace platform
