// Renderer: the game's window and its OpenGL drawing. The main loop opens it, pumps its events
// into Input every frame, renders the active camera's scene with the UI canvas on top, and can save
// the last frame as a PNG. Headless runs never open it; width() and height() then give the
// configured size so layout and cameras still have a screen to work with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct UIDrawList;

// What one frame asked of the GL: draws, the state it changed and the bytes it sent. A bind or a
// switch that would change nothing is not made, so is not counted.
struct RenderStats {
    int drawCalls = 0;
    int uiDrawCalls = 0; // of drawCalls, the canvas's
    int programChanges = 0;
    int textureBinds = 0;
    int vertexArrayBinds = 0;
    int bufferBinds = 0;
    int blendChanges = 0;        // blending on or off, or its function
    int depthChanges = 0;        // depth test or depth writes on or off
    long long uploadedBytes = 0; // vertex, index, instance and texture data
    int sceneItems = 0;          // meshes and particle systems the scene drew (before batching)

    int stateChanges() const
    {
        return programChanges + textureBinds + vertexArrayBinds + bufferBinds + blendChanges + depthChanges;
    }
};

struct RendererOptions {
    std::string title = "Tambrel";
    int width = 720; // portrait by default
    int height = 1280;
    bool vsync = true;
    bool hidden = false; // no window on screen (tests); drawing and screenshots work the same
    bool resizable = true;
    // Anti-aliasing of 3D edges: 2, 4 or 8 samples, 0 off; kPickSamples starts at 4 and steps down
    // while the first frames take more than half their slot to draw.
    static constexpr int kPickSamples = -1;
    int msaaSamples = kPickSamples;
    int targetFrameRate = 60; // 0 or less: as fast as vsync allows
};

class Renderer {
public:
    static bool Open(const RendererOptions& options);
    static bool IsOpen();
    static void Close();

    // Moves the window's events into Input; false once the window was asked to close.
    static bool PumpEvents();
    // Called from PumpEvents when the window is minimised or restored, or the app leaves or regains
    // the screen on a phone (true: gone to the background).
    static void SetPauseListener(std::function<void(bool paused)> listener);
    // Called from PumpEvents with the path of each file dropped onto the window.
    static void SetDropListener(std::function<void(const std::string& path)> listener);
    // Draws the scene of Camera::main(), then the UI draw list, shows the frame and waits out the
    // rest of the frame time when a target frame rate is set. A frame that would draw the same
    // pixels as the one on screen is not drawn again (the wait is the same).
    static void RenderFrame();
    // The next frame is drawn whatever it holds (the window was uncovered, resized or shown).
    static void RequestRedraw();
    // Frames drawn and shown since start-up, kept ones not counted.
    static int64_t FramesDrawn();
    // The counts of the last frame rendered (all zero before the first).
    static const RenderStats& lastFrameStats();
    // PNG of the last rendered frame.
    static bool SaveScreenshot(const std::string& path);
    // RGBA of the last rendered frame, rows top to bottom.
    static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    static int width();
    static int height();
    // The size assumed while no window is open (e.g. from --window WxH in headless runs).
    static void SetDefaultSize(int width, int height);

    // Full screen at the desktop's own size, or back to the window; false when no window is open or
    // the display refuses.
    static bool SetFullScreen(bool on);
    static bool IsFullScreen();

    static void SetTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();
    static void SetVSync(bool on);
    // The anti-aliasing samples the 3D frame is drawn with now (0: off).
    static int samples();

    // Where the UI pass gets the frame's canvas triangles from; given the window size in pixels.
    // Unset, frames show no UI (the canvas installs itself: Canvas::DrawOnRenderer).
    using UISource = std::function<const UIDrawList*(int width, int height)>;
    static void SetUISource(UISource source);

    // Parses "WxH" (e.g. "1080x1920"); false when it is not two positive numbers.
    static bool ParseSize(const std::string& text, int& width, int& height);
};

} // namespace platform
