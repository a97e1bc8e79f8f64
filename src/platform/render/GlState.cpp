// GlState: the renderer's cache of GL bindings and switches, and the frame's counters.
#include "platform/render/GlState.h"

#include <epoxy/gl.h>

namespace platform::gl {

namespace {

// What the context holds; 0 and "unknown" both force the next call through.
struct Bound {
    GLuint program = 0, texture = 0, vertexArray = 0, arrayBuffer = 0;
    // Ints rather than bools, so -1 can differ from both off (0) and on (1). `blend` holds a Blend
    // value, Alpha as 0 or Additive as 1.
    int blending = -1, blend = -1, depthTest = -1, depthWrite = -1, scissor = -1;
    // Covers `program` alone: once set, even program 0 can be skipped as a repeat, while texture,
    // vertex array and array buffer 0 are bound again on each call.
    bool known = false;
};

Bound& B()
{
    static Bound b;
    return b;
}

RenderStats& current()
{
    static RenderStats s;
    return s;
}

RenderStats& last()
{
    static RenderStats s;
    return s;
}

// A switch whose state is unknown (-1) or different is set and counted.
bool changes(int& remembered, bool on)
{
    if (remembered == static_cast<int>(on))
        return false;
    // The cache changes before GL does, so a caller that gets true must go on to make the GL call.
    remembered = on ? 1 : 0;
    return true;
}

} // namespace

void ForgetState()
{
    // Only the cache is cleared; the frame's counters keep running.
    B() = Bound{};
}

void EndFrame()
{
    // Copy first, then reset, or the finished frame's counts would be lost.
    last() = current();
    current() = RenderStats{};
}

const RenderStats& LastFrame()
{
    return last();
}

RenderStats& Current()
{
    return current();
}

void UseProgram(unsigned program)
{
    Bound& b = B();
    if (b.known && b.program == program)
        return;
    glUseProgram(program);
    b.program = program;
    b.known = true;
    ++current().programChanges;
}

void BindTexture(unsigned texture)
{
    Bound& b = B();
    if (b.texture == texture && texture != 0)
        return;
    // The unit is selected before the bind so the texture lands on unit 0 whichever unit was
    // active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    b.texture = texture;
    ++current().textureBinds;
}

void BindVertexArray(unsigned vertexArray)
{
    Bound& b = B();
    if (b.vertexArray == vertexArray && vertexArray != 0)
        return;
    glBindVertexArray(vertexArray);
    b.vertexArray = vertexArray;
    ++current().vertexArrayBinds;
}

void BindArrayBuffer(unsigned buffer)
{
    Bound& b = B();
    if (b.arrayBuffer == buffer && buffer != 0)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    b.arrayBuffer = buffer;
    ++current().bufferBinds;
}

void BindElementBuffer(unsigned buffer)
{
    // Binding another vertex array swaps the element buffer too, so a remembered name could be
    // stale. Bind the vertex array first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    ++current().bufferBinds;
}

void SetBlending(bool on)
{
    if (!changes(B().blending, on))
        return;
    on ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    ++current().blendChanges;
}

void SetBlend(Blend mode)
{
    int& remembered = B().blend;
    // GL keeps the blend function while blending is off, so this and SetBlending can be called in
    // either order.
    if (remembered == static_cast<int>(mode))
        return;
    remembered = static_cast<int>(mode);
    // Colour blends by the source's alpha; the frame's own alpha keeps its coverage (screenshots
    // read it as opaque either way).
    if (mode == Blend::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ++current().blendChanges;
}

void SetDepthTest(bool on)
{
    if (!changes(B().depthTest, on))
        return;
    on ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    ++current().depthChanges;
}

void SetDepthWrite(bool on)
{
    if (!changes(B().depthWrite, on))
        return;
    // The mask also governs glClear: with writes off, clearing the depth buffer leaves it
    // unchanged.
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    ++current().depthChanges;
}

void SetScissorTest(bool on)
{
    if (!changes(B().scissor, on))
        return;
    // Scissoring also limits glClear to the scissor box. This switch adds to no counter.
    on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
}

void BufferData(unsigned target, size_t bytes, const void* data, unsigned usage)
{
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    // Bytes count even when `data` is null and GL only reserves storage.
    current().uploadedBytes += static_cast<long long>(bytes);
}

void TexImageRGBA(int width, int height, const void* rgba)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Widening before multiplying avoids int overflow: 32768 × 32768 × 4 is 4294967296, too big
    // for 32 bits.
    current().uploadedBytes += static_cast<long long>(width) * height * 4;
}

void CountDraw(bool ui)
{
    ++current().drawCalls;
    // UI draws count in both totals: 10 scene draws and 4 UI draws give drawCalls 14 and
    // uiDrawCalls 4.
    if (ui)
        ++current().uiDrawCalls;
}

} // namespace platform::gl
