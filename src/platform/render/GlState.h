// GlState: the bindings and switches the renderer sets on its GL context, remembered so a call that
// would change nothing is skipped, and counted with the frame's draws and uploads (RenderStats).
#pragma once

#include "platform/render/Renderer.h"

#include <cstddef>

namespace platform::gl {

// Forgets what is bound (a new context, or GL state set behind the cache's back).
void ForgetState();
// Ends a frame's counts: they stay readable through LastFrame() while the next frame's begin.
void EndFrame();
const RenderStats& LastFrame();
RenderStats& Current();

void UseProgram(unsigned program);
// Texture unit 0, 2D.
void BindTexture(unsigned texture);
void BindVertexArray(unsigned vertexArray);
void BindArrayBuffer(unsigned buffer);
// The element buffer belongs to the bound vertex array: counted, never skipped.
void BindElementBuffer(unsigned buffer);
// Fixed-function switches; a blend mode sets glBlendFuncSeparate.
enum class Blend { Alpha, Additive };
void SetBlending(bool on);
void SetBlend(Blend mode);
void SetDepthTest(bool on);
void SetDepthWrite(bool on);
void SetScissorTest(bool on);
// glBufferData on the bound buffer of `target`, counted as uploaded bytes.
void BufferData(unsigned target, size_t bytes, const void* data, unsigned usage);
// glTexImage2D of RGBA8 pixels to the bound texture, counted as uploaded bytes.
void TexImageRGBA(int width, int height, const void* rgba);
void CountDraw(bool ui);

} // namespace platform::gl
