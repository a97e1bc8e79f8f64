// GlRenderer: the SDL2 window, its OpenGL 3.3 core (or ES 3.0) context and the frame: sky,
// opaque meshes, transparent meshes and particles, then the UI canvas, drawn into an offscreen
// (multisampled) framebuffer that is shown on the window and read back for screenshots.
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/FrameSignature.h"
#include "platform/render/GlShaders.h"
#include "platform/render/GlState.h"
#include "platform/render/Mesh.h"
#include "platform/render/SamplePicker.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/ServerStamps.h"
#include "platform/render/Texture2D.h"
#include "platform/render/UIDrawList.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace platform {

namespace {

// GPU copy of one Mesh, cached by meshFor under the mesh's id. The weak owner doesn't keep the
// mesh alive; sweepCaches frees these names once it has expired.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // The mesh version last uploaded; meshFor uploads again when the mesh's own version differs.
    uint64_t version = 0;
    std::weak_ptr<Mesh> owner;
};

// The texture counterpart of GpuMesh: textureFor fills it on first use and sweepCaches deletes it
// after the owning Texture2D is gone.
struct GpuTexture {
    GLuint texture = 0;
    uint64_t version = 0;
    std::weak_ptr<Texture2D> owner;
};

// The mesh shader program with its uniform locations, looked up once in createResources so that
// drawMeshBatch doesn't search by name for every batch.
struct MeshProgram {
    GLuint id = 0;
    GLint viewProj, shader, colorTop, colorBottom, lightDir, lightColor, ambient, cameraPos, fog, fogColor,
        fogRange, hasTexture, texture;
};

// Everything the renderer keeps between calls, in a single instance behind S(). Its GL names are
// plain numbers with no destructor to free them, so releaseResources has to run while the context
// still exists.
struct State {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    RendererOptions options;
    bool open = false;
    // Set by Open from the context attempt that succeeded. compile reads it to choose the GLSL
    // header, so it must be right before createResources runs.
    bool es = false;
    // Refreshed from the window at each RenderFrame; a size of zero is ignored, so the last usable
    // one stays in force.
    int width = 720, height = 1280; // drawable pixels
    int defaultWidth = 720, defaultHeight = 1280;
    int targetFps = 60;
    bool vsync = true;
    // Performance counter value from which the next frame's due time is measured; 0 means no frame
    // has been paced yet.
    Uint64 lastFrame = 0;

    MeshProgram mesh;
    GLuint skyProgram = 0, particleProgram = 0, uiProgram = 0;
    GLint skyTop = -1, skyBottom = -1, particleViewProj = -1, particleTexture = -1, uiScreen = -1,
          uiTexture = -1;
    // Bound for the sky triangle, which has no vertex attributes; a core profile context still
    // refuses to draw without a vertex array.
    GLuint emptyVao = 0;
    GLuint particleVao = 0, particleVbo = 0, particleIbo = 0;
    GLuint instanceVbo = 0; // the frame's mesh copies (MeshInstance), for every batch
    // How many quads the particle index buffer already covers. It must go back to 0 when that
    // buffer is deleted, or a new buffer would be taken for filled.
    size_t particleQuadCapacity = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    GLuint whiteTexture = 0, dotTexture = 0;

    // Samples per pixel of the drawing target; at 0 or 1 no multisampled framebuffer is made and
    // the scene goes straight into resolveFbo.
    int samples = 0;
    std::optional<SamplePicker> picker; // while the samples are being chosen by frame time
    // Size the framebuffers were built for. Setting fboWidth to 0 is how pickSamples forces
    // ensureFramebuffers to rebuild them.
    int fboWidth = 0, fboHeight = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint resolveFbo = 0, resolveColor = 0, resolveDepth = 0;
    // True once a frame has been drawn since Open. Without it there is nothing to keep showing and
    // nothing for ReadPixels to read.
    bool frameRendered = false;
    // The window keeps showing its last frame while the next would draw the same pixels; the
    // window system's exposes, new framebuffers and the sample picker's timed frames draw anyway.
    uint64_t shownSignature = 0;
    // Overrides a matching signature for one drawn frame; RenderFrame clears it after the swap.
    bool redrawWanted = true;
    // Counts the frames really drawn and swapped, leaving out those skipped because nothing
    // changed.
    int64_t framesDrawn = 0;

    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    int framesSinceSweep = 0;

    SceneDrawList scene;
    Renderer::UISource uiSource;
};

// The static is built on the first call, so it is ready whichever Renderer function a program
// calls first, even before Open.
State& S()
{
    static State s;
    return s;
}

// Compiles one shader stage and returns its name, or 0 after logging the compiler's message. The
// bodies carry no #version line: one source serves both desktop GL and ES.
GLuint compile(GLenum type, const char* body)
{
    const char* header =
        S().es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    // The header goes first because GLSL wants #version ahead of everything else. The null lengths
    // argument tells GL that both strings end in a zero byte.
    const char* sources[] = {header, body};
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        Log::Write(std::string("Shader compile failed: ") + info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a program from two shader bodies; returns 0 when a stage or the link fails, which
// createResources treats as fatal.
GLuint link(const char* vertex, const char* fragment)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs)
        return 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting attached shaders only marks them: GL frees them together with the program, so
    // nothing else has to remember their names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        Log::Write(std::string("Shader link failed: ") + info);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Creates a texture from tightly packed RGBA bytes and leaves it bound. The filters must be set,
// because GL's default minifying filter expects mipmaps, and a texture without them would be
// incomplete and sample as black.
GLuint makeTexture(int w, int h, const uint8_t* rgba, bool smooth)
{
    GLuint t = 0;
    glGenTextures(1, &t);
    gl::BindTexture(t);
    gl::TexImageRGBA(w, h, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// The default particle: a white dot whose alpha falls off smoothly toward its rim.
GLuint makeDotTexture()
{
    constexpr int n = 64;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps the pixel's centre to the range -1 to 1. With n = 64, x = 0 gives -0.984 and x
            // = 63 gives 0.984, so the dot is symmetric about the middle of the texture.
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            // 1 at the centre, 0 at the rim; the clamp keeps the corners, where d reaches about
            // 1.39, from going negative.
            const float a = std::clamp(1 - d, 0.0f, 1.0f);
            uint8_t* p = &px[(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // The smoothstep curve a²(3 - 2a) is flat at both ends, so neither centre nor rim
            // shows an edge. At a = 0.5 it gives 0.5, an alpha of 128 after rounding.
            p[3] = static_cast<uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
        }
    return makeTexture(n, n, px.data(), true);
}

// Returns the GL texture for a Texture2D, creating it on first use and uploading again when its
// version has moved on. May change the texture binding, so callers bind the returned name
// afterwards.
GLuint textureFor(const std::shared_ptr<Texture2D>& tex)
{
    State& s = S();
    // A missing texture, an empty size or too few bytes falls back to the white texel. The byte
    // check also keeps the upload from reading past the end of rgba: a 2 by 2 image needs 16
    // bytes.
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
        tex->rgba.size() < static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4)
        return s.whiteTexture;
    GpuTexture& g = s.textures[tex->id];
    if (!g.texture) {
        g.texture = makeTexture(tex->width, tex->height, tex->rgba.data(), tex->smooth);
        g.version = tex->version;
        g.owner = tex;
    } else if (g.version != tex->version) {
        // The same GL name is kept and its storage replaced, which also covers an image whose size
        // changed along with its version.
        gl::BindTexture(g.texture);
        gl::TexImageRGBA(tex->width, tex->height, tex->rgba.data());
        const GLint filter = tex->smooth ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        g.version = tex->version;
    }
    return g.texture;
}

// Returns the mesh's GPU copy, uploading it when new or changed. The mesh must not be null. An
// unordered_map keeps its elements in place when it grows, so the pointer holds until sweepCaches
// or releaseResources erases the entry. An upload changes the bound vertex array, so callers bind
// theirs afterwards.
const GpuMesh* meshFor(const std::shared_ptr<Mesh>& mesh)
{
    GpuMesh& g = S().meshes[mesh->id];
    if (g.vao && g.version == mesh->version)
        return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.owner = mesh;
    g.version = mesh->version;
    const size_t n = mesh->vertices.size();
    // Interleaves eight floats per vertex: position, normal, uv. The zero fill stands in when
    // normals or uv are shorter than the vertex list. Vertex 2 starts at float 16, so its normal
    // starts at float 19.
    std::vector<float> data(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        v[0] = mesh->vertices[i].x;
        v[1] = mesh->vertices[i].y;
        v[2] = mesh->vertices[i].z;
        if (i < mesh->normals.size()) {
            v[3] = mesh->normals[i].x;
            v[4] = mesh->normals[i].y;
            v[5] = mesh->normals[i].z;
        }
        if (i < mesh->uv.size()) {
            v[6] = mesh->uv[i].x;
            v[7] = mesh->uv[i].y;
        }
    }
    // The vertex array is bound first because it records the element buffer binding and the
    // attribute pointers set below. Bound the other way round, the index buffer would be attached
    // to whichever vertex array was current before.
    gl::BindVertexArray(g.vao);
    gl::BindArrayBuffer(g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, data.size() * sizeof(float), data.data(), GL_STATIC_DRAW);
    gl::BindElementBuffer(g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, mesh->triangles.size() * sizeof(uint32_t), mesh->triangles.data(),
                   GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // The copies' attributes (3 to 11) advance once per instance; each batch points them at its own.
    for (GLuint a = 3; a <= 11; ++a) {
        // Only the enabling and the divisor are recorded here, once per upload; pointInstances
        // supplies the buffer and offsets, and has to run before the mesh is drawn.
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    g.indexCount = static_cast<GLsizei>(mesh->triangles.size());
    return &g;
}

// Drops the GPU copies of meshes and textures nobody holds any more.
void sweepCaches()
{
    State& s = S();
    // Runs on every 120th drawn frame only, since walking both caches each frame would buy
    // nothing; an orphaned copy may therefore live on for up to that many frames.
    if (++s.framesSinceSweep < 120)
        return;
    s.framesSinceSweep = 0;
    for (auto it = s.meshes.begin(); it != s.meshes.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry, so the loop advances only in the other branch;
            // incrementing the erased iterator would be undefined.
            it = s.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = s.textures.begin(); it != s.textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = s.textures.erase(it);
        } else {
            ++it;
        }
    }
    // A deleted name may come back for a new object: what the cache remembers as bound is void.
    gl::ForgetState();
}

// Frees both framebuffers and their renderbuffers and zeroes the names, so it can be called again
// or on a half-built set. Needs a current context.
void deleteFramebuffers()
{
    State& s = S();
    GLuint fbos[] = {s.msaaFbo, s.resolveFbo};
    GLuint rbs[] = {s.msaaColor, s.msaaDepth, s.resolveColor, s.resolveDepth};
    for (GLuint f : fbos)
        if (f)
            glDeleteFramebuffers(1, &f);
    for (GLuint r : rbs)
        if (r)
            glDeleteRenderbuffers(1, &r);
    s.msaaFbo = s.msaaColor = s.msaaDepth = s.resolveFbo = s.resolveColor = s.resolveDepth = 0;
    s.fboWidth = s.fboHeight = 0;
}

// Makes a renderbuffer with storage, multisampled only above one sample. Every attachment of one
// framebuffer has to be given the same count, or GL reports the framebuffer incomplete.
GLuint renderbuffer(GLenum format, int samples, int w, int h)
{
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    return rb;
}

// Makes the offscreen targets match the drawable size and returns at once if they already do.
// resolveFbo is required, and failing to build it returns false; the multisampled one is optional
// and is dropped when the driver refuses it.
bool ensureFramebuffers()
{
    State& s = S();
    if (s.fboWidth == s.width && s.fboHeight == s.height && s.resolveFbo)
        return true;
    deleteFramebuffers();
    const int w = std::max(1, s.width), h = std::max(1, s.height);
    glGenFramebuffers(1, &s.resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.resolveFbo);
    s.resolveColor = renderbuffer(GL_RGBA8, 0, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.resolveColor);
    // Depth is needed here as well, because without multisampling the scene is drawn directly into
    // this framebuffer.
    s.resolveDepth = renderbuffer(GL_DEPTH24_STENCIL8, 0, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.resolveDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Write("Renderer: the offscreen framebuffer is incomplete");
        return false;
    }
    if (s.samples > 1) {
        glGenFramebuffers(1, &s.msaaFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFbo);
        s.msaaColor = renderbuffer(GL_RGBA8, s.samples, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.msaaColor);
        s.msaaDepth = renderbuffer(GL_DEPTH24_STENCIL8, s.samples, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.msaaDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Without multisampling the frame still draws, with harder edges.
            Log::Write("Renderer: multisampling unavailable, drawing without it");
            glDeleteFramebuffers(1, &s.msaaFbo);
            glDeleteRenderbuffers(1, &s.msaaColor);
            glDeleteRenderbuffers(1, &s.msaaDepth);
            s.msaaFbo = s.msaaColor = s.msaaDepth = 0;
            // The count falls to 0 so that the next rebuild doesn't try multisampling again and
            // Renderer::samples() reports what is really in use.
            s.samples = 0;
        }
    }
    s.fboWidth = s.width;
    s.fboHeight = s.height;
    // New renderbuffers start with undefined contents, so the frame must be drawn even if its
    // signature equals the one shown.
    s.redrawWanted = true;
    return true;
}

// Takes the size in real pixels, which can exceed the window's logical size on high-density
// displays. A size of zero, as a window may report when minimised, keeps the previous values.
void updateDrawableSize()
{
    State& s = S();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    if (w > 0 && h > 0) {
        s.width = w;
        s.height = h;
    }
}

// Builds the programs, vertex arrays, buffers and built-in textures. On false, what was made so
// far stays in State, and Open calls Close to release it.
bool createResources()
{
    State& s = S();
    s.mesh.id = link(gl::kMeshVertex, gl::kMeshFragment);
    s.skyProgram = link(gl::kSkyVertex, gl::kSkyFragment);
    s.particleProgram = link(gl::kParticleVertex, gl::kParticleFragment);
    s.uiProgram = link(gl::kUIVertex, gl::kUIFragment);
    if (!s.mesh.id || !s.skyProgram || !s.particleProgram || !s.uiProgram)
        return false;
    MeshProgram& m = s.mesh;
    // A uniform the GLSL compiler dropped as unused yields -1, and GL silently ignores glUniform
    // calls on that location.
    auto loc = [&](const char* n) { return glGetUniformLocation(m.id, n); };
    m.viewProj = loc("uViewProj");
    m.shader = loc("uShader");
    m.colorTop = loc("uColorTop");
    m.colorBottom = loc("uColorBottom");
    m.lightDir = loc("uLightDir");
    m.lightColor = loc("uLightColor");
    m.ambient = loc("uAmbient");
    m.cameraPos = loc("uCameraPos");
    m.fog = loc("uFog");
    m.fogColor = loc("uFogColor");
    m.fogRange = loc("uFogRange");
    m.hasTexture = loc("uHasTexture");
    m.texture = loc("uTexture");
    s.skyTop = glGetUniformLocation(s.skyProgram, "uTop");
    s.skyBottom = glGetUniformLocation(s.skyProgram, "uBottom");
    s.particleViewProj = glGetUniformLocation(s.particleProgram, "uViewProj");
    s.particleTexture = glGetUniformLocation(s.particleProgram, "uTexture");
    s.uiScreen = glGetUniformLocation(s.uiProgram, "uScreen");
    s.uiTexture = glGetUniformLocation(s.uiProgram, "uTexture");

    glGenVertexArrays(1, &s.emptyVao);
    // No attributes are set up for this buffer here, as each mesh's own vertex array points into
    // it through pointInstances.
    glGenBuffers(1, &s.instanceVbo);

    glGenVertexArrays(1, &s.particleVao);
    glGenBuffers(1, &s.particleVbo);
    glGenBuffers(1, &s.particleIbo);
    // The attribute layout and the index buffer stick to this vertex array, so later frames refill
    // the buffers and bind just the array to draw. The offsets come from ParticleVertex itself and
    // follow it when its fields move.
    gl::BindVertexArray(s.particleVao);
    gl::BindArrayBuffer(s.particleVbo);
    gl::BindElementBuffer(s.particleIbo);
    const GLsizei pstride = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pstride,
                          reinterpret_cast<void*>(offsetof(ParticleVertex, r)));

    glGenVertexArrays(1, &s.uiVao);
    glGenBuffers(1, &s.uiVbo);
    glGenBuffers(1, &s.uiIbo);
    gl::BindVertexArray(s.uiVao);
    gl::BindArrayBuffer(s.uiVbo);
    gl::BindElementBuffer(s.uiIbo);
    // Same scheme as the particles, except that the position has two components; the shader gets
    // the screen size in drawUI to place it.
    const GLsizei ustride = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<void*>(offsetof(UIVertex, r)));

    const uint8_t white[4] = {255, 255, 255, 255};
    s.whiteTexture = makeTexture(1, 1, white, false);
    s.dotTexture = makeDotTexture();
    return true;
}

// Deletes every GL object in State; the context must be current. GL ignores the name 0 in its
// delete calls, so this also works after createResources stopped halfway.
void releaseResources()
{
    State& s = S();
    for (auto& [id, g] : s.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    s.meshes.clear();
    for (auto& [id, g] : s.textures)
        glDeleteTextures(1, &g.texture);
    s.textures.clear();
    deleteFramebuffers();
    for (GLuint p : {s.mesh.id, s.skyProgram, s.particleProgram, s.uiProgram})
        if (p)
            glDeleteProgram(p);
    s.mesh.id = s.skyProgram = s.particleProgram = s.uiProgram = 0;
    GLuint vaos[] = {s.emptyVao, s.particleVao, s.uiVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {s.particleVbo, s.particleIbo, s.uiVbo, s.uiIbo, s.instanceVbo};
    glDeleteBuffers(5, bufs);
    GLuint texs[] = {s.whiteTexture, s.dotTexture};
    glDeleteTextures(2, texs);
    // Zeroed because State outlives the window: a later Open starts from clean names, and a second
    // release would have nothing to delete.
    s.emptyVao = s.particleVao = s.uiVao = s.particleVbo = s.particleIbo = s.uiVbo = s.uiIbo = 0;
    s.instanceVbo = 0;
    s.whiteTexture = s.dotTexture = 0;
    s.particleQuadCapacity = 0;
    gl::ForgetState();
}

void setColor(GLint location, const Color& c)
{
    glUniform4f(location, c.r, c.g, c.b, c.a);
}

gl::Blend blendOf(BlendMode mode)
{
    return mode == BlendMode::Additive ? gl::Blend::Additive : gl::Blend::Alpha;
}

// Points the bound mesh's copy attributes at a batch's run of the frame's instances.
void pointInstances(uint32_t firstInstance)
{
    // The pointers are written into the bound vertex array and take the buffer bound at that
    // moment, so the mesh's array must be bound before this call and the instance buffer before
    // the pointers.
    const State& s = S();
    gl::BindArrayBuffer(s.instanceVbo);
    const GLsizei stride = sizeof(MeshInstance);
    // Neither GL 3.3 nor ES 3.0 can start an instanced draw at a chosen instance, so the start is
    // built into the offsets: a batch with firstInstance 3 reads from byte 3 *
    // sizeof(MeshInstance).
    const uintptr_t base = static_cast<uintptr_t>(firstInstance) * sizeof(MeshInstance);
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    // A matrix attribute takes one location per column: the model matrix fills 3 to 6, the normal
    // matrix 7 to 9. The model's column 2 lies 2 * 4 * 4 = 32 bytes into the matrix.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, normalMatrix) + c * 3 * sizeof(float)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    glVertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, emission)));
}

// Draws all copies of one mesh and material in a single call. Expects the mesh program in use, the
// instances uploaded and blending and depth writes set by drawScene; batch.material must not be
// null.
void drawMeshBatch(const SceneBatch& batch, const SceneDrawList& scene)
{
    const State& s = S();
    const MeshProgram& m = s.mesh;
    const Material& mat = *batch.material;
    const GpuMesh* g = meshFor(batch.mesh);
    glUniform1i(m.shader, static_cast<int>(mat.shader));
    if (mat.shader == ShaderKind::Gradient) {
        setColor(m.colorTop, mat.GetColor("Color_Top"));
        setColor(m.colorBottom, mat.GetColor("Color_Bottom"));
    }
    // Fog needs both the scene's switch and the material's, so a material can opt out while the
    // rest of the scene is fogged.
    glUniform1i(m.fog, scene.fog && mat.fog ? 1 : 0);
    const bool textured = mat.mainTexture != nullptr;
    glUniform1i(m.hasTexture, textured ? 1 : 0);
    // The white texture is bound for untextured materials too, which leaves the sampler with a
    // complete texture whatever was bound before.
    gl::BindTexture(textured ? textureFor(mat.mainTexture) : s.whiteTexture);
    gl::BindVertexArray(g->vao);
    pointInstances(batch.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch.instanceCount));
    gl::CountDraw(false);
}

// Uploads the instances of the whole frame at once, opaque and transparent alike, so it has to
// come before the first drawMeshBatch; the batches then differ only by offset.
void uploadInstances(const SceneDrawList& scene)
{
    if (scene.instances.empty())
        return;
    gl::BindArrayBuffer(S().instanceVbo);
    gl::BufferData(GL_ARRAY_BUFFER, scene.instances.size() * sizeof(MeshInstance), scene.instances.data(),
                   GL_STREAM_DRAW);
}

// Sends the frame's particle vertices, four to a quad, and grows the shared index buffer when
// there are more quads than ever before.
void uploadParticles(const SceneDrawList& scene)
{
    State& s = S();
    if (scene.particleVertices.empty())
        return;
    const size_t quads = scene.particleVertices.size() / 4;
    gl::BindVertexArray(s.particleVao);
    gl::BindArrayBuffer(s.particleVbo);
    gl::BufferData(GL_ARRAY_BUFFER, scene.particleVertices.size() * sizeof(ParticleVertex),
                   scene.particleVertices.data(), GL_STREAM_DRAW);
    if (quads > s.particleQuadCapacity) {
        // At least doubling keeps regrowth rare while the count climbs. From a capacity of 100,
        // 120 quads give 200, whereas 500 quads give 500.
        const size_t capacity = std::max<size_t>(quads, s.particleQuadCapacity * 2);
        std::vector<uint32_t> idx;
        idx.reserve(capacity * 6);
        // Two triangles per quad, sharing the corners 0 and 2: quad 1 yields 4, 5, 6 and 4, 6, 7.
        // The pattern doesn't depend on the vertices, so the buffer is reused from frame to frame.
        for (uint32_t q = 0; q < capacity; ++q)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                idx.push_back(q * 4 + k);
        gl::BindElementBuffer(s.particleIbo);
        gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_STATIC_DRAW);
        s.particleQuadCapacity = capacity;
    }
}

// Draws one run of quads with the program set by drawScene. The indices already count from the
// first vertex of the frame, so the start is purely an index offset: firstQuad 5 begins at index
// 30, byte 120, which refers to vertex 20.
void drawParticles(const SceneBatch& batch)
{
    const State& s = S();
    gl::SetBlend(batch.particleBlend == ParticleBlend::Additive ? gl::Blend::Additive : gl::Blend::Alpha);
    gl::BindTexture(batch.material && batch.material->mainTexture ? textureFor(batch.material->mainTexture)
                                                                  : s.dotTexture);
    gl::BindVertexArray(s.particleVao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstQuad) * 6 * sizeof(uint32_t)));
    gl::CountDraw(false);
}

// The sky lies on the far plane and is drawn after the opaque meshes: the depth test leaves out
// every pixel they cover, so only the open sky is filled.
void drawSky(const SceneDrawList& scene)
{
    const State& s = S();
    // The test has to be on even when there is no camera and nothing else has enabled it. Writing
    // stays off because the sky adds no depth that a later draw would need.
    gl::SetDepthTest(true);
    gl::SetDepthWrite(false);
    gl::SetBlending(false);
    gl::UseProgram(s.skyProgram);
    setColor(s.skyTop, scene.skyTop);
    setColor(s.skyBottom, scene.skyBottom);
    gl::BindVertexArray(s.emptyVao);
    // A single triangle without vertex data; the vertex shader has only the vertex number to build
    // its corners from.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    gl::CountDraw(false);
}

// Draws the 3D part in a fixed order: opaque batches, sky, then transparent batches and particles
// in list order. Blending needs everything behind a transparent surface to be in the target
// already.
void drawScene(const SceneDrawList& scene)
{
    const State& s = S();
    // Less-or-equal rather than GL's default less: the sky's depth equals the cleared value of 1,
    // and a strict test would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    if (!scene.hasCamera) {
        if (scene.drawSky)
            drawSky(scene);
        return;
    }
    // The view is applied first, then the projection, since the matrices multiply column vectors.
    const Matrix4 viewProj = scene.projection * scene.view;
    gl::SetDepthTest(true);
    gl::SetDepthWrite(true);
    gl::SetBlending(false);

    const MeshProgram& m = s.mesh;
    gl::UseProgram(m.id);
    glUniformMatrix4fv(m.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    const Vector3 l = scene.lightDirection;
    glUniform3f(m.lightDir, l.x, l.y, l.z);
    // Without a light a black one is sent, because the uniform would otherwise keep the colour of
    // an earlier frame.
    const Color lc = scene.hasLight ? scene.lightColor : Color(0, 0, 0, 1);
    glUniform3f(m.lightColor, lc.r, lc.g, lc.b);
    glUniform3f(m.ambient, scene.ambient.r, scene.ambient.g, scene.ambient.b);
    glUniform3f(m.cameraPos, scene.cameraPosition.x, scene.cameraPosition.y, scene.cameraPosition.z);
    glUniform3f(m.fogColor, scene.fogColor.r, scene.fogColor.g, scene.fogColor.b);
    glUniform2f(m.fogRange, scene.fogStart, scene.fogEnd);
    glUniform1i(m.texture, 0);
    uploadInstances(scene);
    for (const SceneBatch& batch : scene.opaqueBatches)
        drawMeshBatch(batch, scene);
    if (scene.drawSky)
        drawSky(scene);

    if (scene.transparentBatches.empty())
        return;
    uploadParticles(scene);
    // drawSky has changed the program and switched blending off, so the state is set up again here
    // instead of being carried over from the opaque pass.
    gl::UseProgram(m.id);
    gl::SetBlending(true);
    // The depth test stays on, so opaque meshes still hide what lies behind them, but transparent
    // surfaces don't write depth and so can't cut each other out.
    gl::SetDepthWrite(false);
    bool particleProgramBound = false;
    for (const SceneBatch& batch : scene.transparentBatches) {
        if (batch.isParticles()) {
            // Programs switch only where the kind of batch changes, as the list order must be
            // kept. For mesh, particles, particles, mesh the particle program is set up once and
            // the mesh program brought back once.
            if (!particleProgramBound) {
                gl::UseProgram(s.particleProgram);
                glUniformMatrix4fv(s.particleViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
                glUniform1i(s.particleTexture, 0);
                particleProgramBound = true;
            }
            drawParticles(batch);
        } else {
            if (particleProgramBound) {
                // Uniforms belong to the program object, so the camera, light and fog values sent
                // above are still there and needn't be sent again.
                gl::UseProgram(m.id);
                particleProgramBound = false;
            }
            gl::SetBlend(blendOf(batch.material->blendMode));
            drawMeshBatch(batch, scene);
        }
    }
    gl::SetDepthWrite(true);
}

// Draws the canvas over the finished scene, in command order with depth off, so later commands
// cover earlier ones.
void drawUI(const UIDrawList& list)
{
    State& s = S();
    if (list.commands.empty() || list.vertices.empty())
        return;
    gl::SetDepthTest(false);
    gl::SetDepthWrite(false);
    gl::SetBlending(true);
    gl::SetBlend(gl::Blend::Alpha);
    gl::UseProgram(s.uiProgram);
    glUniform2f(s.uiScreen, static_cast<float>(s.width), static_cast<float>(s.height));
    glUniform1i(s.uiTexture, 0);
    // Has to precede the index buffer binding below, which is recorded in whichever vertex array
    // is current.
    gl::BindVertexArray(s.uiVao);
    gl::BindArrayBuffer(s.uiVbo);
    gl::BufferData(GL_ARRAY_BUFFER, list.vertices.size() * sizeof(UIVertex), list.vertices.data(),
                   GL_STREAM_DRAW);
    gl::BindElementBuffer(s.uiIbo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, list.indices.size() * sizeof(uint32_t), list.indices.data(),
                   GL_STREAM_DRAW);
    for (const UIDrawCommand& cmd : list.commands) {
        // Skips empty commands and those whose range runs past the uploaded indices, which would
        // make the GPU read outside the buffer.
        if (cmd.indexCount == 0 || cmd.indexOffset + cmd.indexCount > list.indices.size())
            continue;
        if (cmd.clip) {
            gl::SetScissorTest(true);
            // The clip is widened outward to whole pixels so that partly covered edge pixels
            // survive. With clipX 10.4 and clipW 20.2, x is 10 and x1 is 31, a scissor 21 pixels
            // wide.
            const GLint x = static_cast<GLint>(std::floor(cmd.clipX));
            const GLint y = static_cast<GLint>(std::floor(cmd.clipY));
            const GLint x1 = static_cast<GLint>(std::ceil(cmd.clipX + cmd.clipW));
            const GLint y1 = static_cast<GLint>(std::ceil(cmd.clipY + cmd.clipH));
            glScissor(x, y, std::max(0, x1 - x), std::max(0, y1 - y));
        } else {
            gl::SetScissorTest(false);
        }
        gl::BindTexture(textureFor(cmd.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.indexOffset) * sizeof(uint32_t)));
        gl::CountDraw(true);
    }
    // The scissor also limits glClear and glBlitFramebuffer, so leaving it on would crop the copy
    // to the window and the next frame's clear.
    gl::SetScissorTest(false);
}

// While the samples are being chosen, a frame waits for the GPU to finish so its drawing time is known;
// a lower count takes effect from the next frame, with framebuffers made anew.
void pickSamples(Uint64 frameStart)
{
    State& s = S();
    // GL calls return before the GPU has done the work; without this wait the clock would measure
    // only the time taken to issue them. RenderFrame calls this before the swap, which keeps the
    // wait for vsync out of the figure.
    glFinish();
    const double ms = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    const int before = s.picker->samples();
    if (s.picker->Frame(ms)) {
        s.samples = s.picker->samples();
        // No framebuffer matches a width of 0, so the next ensureFramebuffers rebuilds them with
        // the new count.
        s.fboWidth = 0;
        Log::Write("Renderer: anti-aliasing " + std::to_string(before) + "x -> " + std::to_string(s.samples) +
                   "x: frames took " + std::to_string(static_cast<int>(s.picker->measuredMs() + 0.5)) +
                   " ms to draw, over the " + std::to_string(static_cast<int>(s.picker->budgetMs() + 0.5)) +
                   " ms budget");
    }
    if (s.picker->settled()) {
        if (s.samples > 1)
            Log::Write("Renderer: anti-aliasing " + std::to_string(s.samples) + "x");
        // Dropping the picker ends the timing: later frames skip glFinish, and unchanged ones can
        // be left undrawn again.
        s.picker.reset();
    }
}

// Holds the caller until one frame interval after the previous slot. A target of 0 or less means
// no waiting at all, only a note of the time.
void waitForFrameSlot()
{
    State& s = S();
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (s.targetFps > 0 && s.lastFrame != 0) {
        // The interval in counter ticks: at 10,000,000 ticks a second and 60 fps it is 166,666, or
        // about 16.7 ms.
        const Uint64 interval = freq / static_cast<Uint64>(s.targetFps);
        const Uint64 due = s.lastFrame + interval;
        // A frame that has already missed its slot falls through to the end and restarts the
        // cadence from now, so a long stall isn't followed by a burst of hurried frames.
        if (now < due) {
            const double ms = static_cast<double>(due - now) * 1000.0 / static_cast<double>(freq);
            // Sleeps for all but the last millisecond or two, then spins, because SDL_Delay has
            // millisecond steps and may wake late. With 10.5 ms left it sleeps 9 and spins through
            // the rest.
            if (ms > 2)
                SDL_Delay(static_cast<Uint32>(ms - 1));
            while (SDL_GetPerformanceCounter() < due) {
            }
            // Keep the cadence even when a frame ran a little late.
            s.lastFrame = std::max(due, SDL_GetPerformanceCounter() - interval);
            return;
        }
    }
    s.lastFrame = SDL_GetPerformanceCounter();
}

} // namespace

// Parses sizes such as 1280x720, with x or X between the numbers. width and height are written
// only on success, so callers can pass in their defaults.
bool Renderer::ParseSize(const std::string& text, int& width, int& height)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    int w = 0, h = 0;
    const char* b = text.data();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, b + text.size(), h);
    // Each number must use up its whole side: 12a0x720 and 1280x720x2 fail because parsing stops
    // early. A number too large for int sets an error code, and zero or negative sizes are
    // refused.
    if (r1.ec != std::errc() || r1.ptr != b + x || r2.ec != std::errc() || r2.ptr != b + text.size() ||
        w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}

// Opens the window, gets a context and builds the GL resources. If a window is already open it
// returns true and leaves the new options unused. A failure undoes what was set up, so Open can be
// tried again.
bool Renderer::Open(const RendererOptions& options)
{
    State& s = S();
    if (s.open)
        return true;
    s.options = options;
    s.targetFps = options.targetFrameRate;
    s.vsync = options.vsync;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Write(std::string("Renderer: no display: ") + SDL_GetError());
        return false;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's own framebuffer needs no depth buffer, since depth testing happens offscreen
    // and the window only receives the finished colours.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Desktop GL 3.3 core first, then OpenGL ES 3.0 for machines that only have that.
    // TAMBREL_GL_ES=1 asks for ES first, to check the phone path on a desktop.
    struct Attempt {
        int profile, major, minor;
        bool es;
    };
    std::vector<Attempt> attempts{{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
                                  {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    if (const char* es = SDL_getenv("TAMBREL_GL_ES"); es && std::string(es) == "1")
        std::swap(attempts[0], attempts[1]);
    // SDL reads the GL attributes when it creates the window, so each attempt sets them first and
    // makes a window of its own.
    for (const Attempt& a : attempts) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        s.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, options.width), std::max(1, options.height), flags);
        if (!s.window)
            break;
        s.context = SDL_GL_CreateContext(s.window);
        if (s.context) {
            s.es = a.es;
            break;
        }
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (!s.window || !s.context) {
        Log::Write(std::string("Renderer: no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError());
        if (s.window)
            SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(s.window, s.context);
    // The binding cache may still describe an earlier context, where the same numbers named other
    // objects.
    gl::ForgetState();
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    updateDrawableSize();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const bool pick = options.msaaSamples == RendererOptions::kPickSamples;
    // The driver's limit caps the count: asking for 8 where it allows 4 gives 4. When the renderer
    // is to pick, it starts at 4 or the limit and can come down from there.
    s.samples = std::min(pick ? 4 : options.msaaSamples, static_cast<int>(maxSamples));
    s.picker.reset();
    if (pick && s.samples > 1)
        s.picker.emplace(s.samples, options.targetFrameRate);
    // s.open is still false at this point, but Close goes by the context and window pointers and
    // so cleans up a partial start.
    if (!createResources() || !ensureFramebuffers()) {
        Close();
        return false;
    }
    s.open = true;
    s.frameRendered = false;
    s.lastFrame = 0;
    Log::Write(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
               reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ") on " +
               SDL_GetCurrentVideoDriver());
    SDL_StartTextInput();
    // Closing the window closes SDL's events too, which forgets this; every opening asks again.
    EnableServerStamps();
    return true;
}

bool Renderer::IsOpen()
{
    return S().open;
}

// Tears down in dependency order: GL objects while the context is current, then the context, then
// the window. Calling it with nothing open does no harm.
void Renderer::Close()
{
    State& s = S();
    if (s.context) {
        SDL_GL_MakeCurrent(s.window, s.context);
        releaseResources();
        SDL_GL_DeleteContext(s.context);
    }
    if (s.window)
        SDL_DestroyWindow(s.window);
    // Balances the SDL_InitSubSystem in Open; SDL counts those calls, so quitting without having
    // opened could take video away from another user of it.
    if (s.window || s.context)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.window = nullptr;
    s.context = nullptr;
    s.open = false;
    // Stops a reopened window from being skipped because its first frame matches the signature
    // shown in the old one.
    s.frameRendered = false;
}

// Produces one frame: match the size, collect the scene and UI lists, skip drawing if the window
// already shows the same thing, otherwise draw offscreen, copy to the window, swap and pace. Does
// nothing while no window is open.
void Renderer::RenderFrame()
{
    State& s = S();
    if (!s.open)
        return;
    // Another context may have been made current since the last frame, and GL calls act on the
    // current one.
    SDL_GL_MakeCurrent(s.window, s.context);
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    updateDrawableSize();
    if (!ensureFramebuffers())
        return;

    BuildSceneDrawList(Camera::main(), s.width, s.height, s.scene);
    // The UI layer above hands its triangles in through the source; without one the frame has no UI.
    const UIDrawList* ui = s.uiSource ? s.uiSource(s.width, s.height) : nullptr;
    const uint64_t signature = FrameSignature(s.scene, ui, s.width, s.height);
    // The draw lists are built even for a skipped frame, since the signature is computed from
    // them. The skip still waits, or a loop calling RenderFrame would spin at full speed; with no
    // target rate it sleeps 16 ms.
    if (s.frameRendered && !s.redrawWanted && !s.picker && signature == s.shownSignature) {
        // Nothing on screen changed: the rasteriser rests, the game keeps its pace.
        if (s.targetFps > 0)
            waitForFrameSlot();
        else
            SDL_Delay(1000 / 60);
        return;
    }

    const GLuint target = s.msaaFbo ? s.msaaFbo : s.resolveFbo;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, s.width, s.height);
    const Color c = s.scene.clearColor;
    // glClear obeys the depth mask, and drawSky and drawUI leave writing off, so without this line
    // the old depth values would remain.
    gl::SetDepthWrite(true);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(s.scene);
    if (ui)
        drawUI(*ui);

    // Blitting between framebuffers averages the samples into one colour per pixel. This goes
    // through resolveFbo rather than straight to the window so that ReadPixels has a
    // single-sampled image to read.
    if (s.msaaFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
        glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, s.width, s.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (s.picker)
        pickSamples(frameStart);
    SDL_GL_SwapWindow(s.window);
    s.frameRendered = true;
    s.shownSignature = signature;
    s.redrawWanted = false;
    ++s.framesDrawn;
    // Counts items rather than batches, so it can exceed the number of draw calls. It must be set
    // before EndFrame closes the frame's statistics.
    gl::Current().sceneItems = static_cast<int>(s.scene.opaque.size() + s.scene.transparent.size());
    gl::EndFrame();
    sweepCaches();
    waitForFrameSlot();
}

// Makes the next RenderFrame draw even if its content is unchanged, for when the window system has
// lost what was shown. The wish stays until a frame has been drawn.
void Renderer::RequestRedraw()
{
    S().redrawWanted = true;
}

int64_t Renderer::FramesDrawn()
{
    return S().framesDrawn;
}

// Copies the last drawn frame as RGBA rows, top row first. Returns false, leaving the arguments
// untouched, until a frame has been drawn since Open.
bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    State& s = S();
    if (!s.open || !s.frameRendered)
        return false;
    SDL_GL_MakeCurrent(s.window, s.context);
    const int w = s.fboWidth, h = s.fboHeight;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    // Reads the offscreen copy, not the window, whose back buffer has undefined contents after a
    // swap.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first while images start at the top, so the rows are copied in
    // reverse: with h = 3, output row 0 comes from raw row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(h - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255; // the window is opaque whatever the blending left in alpha
    width = w;
    height = h;
    return true;
}

// Writes the last drawn frame as a PNG. Each failure is logged with its reason and returns false.
bool Renderer::SaveScreenshot(const std::string& path)
{
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
        Log::Write("Screenshot failed: no frame has been rendered");
        return false;
    }
    // The surface borrows the pixels in rgba without copying them, so the vector must outlive it;
    // SDL_FreeSurface leaves them alone. RGBA32 names the byte order in memory, so it fits
    // glReadPixels on any endianness.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Write(std::string("Screenshot failed: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        Log::Write("Screenshot failed: " + path + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

// Drawable pixels while a window is open, the configured default otherwise, so layout code gets a
// usable size even without a display.
int Renderer::width()
{
    return S().open ? S().width : S().defaultWidth;
}
int Renderer::height()
{
    return S().open ? S().height : S().defaultHeight;
}

// Ignores a size unless both parts are positive, which keeps the fallback from ever being zero. An
// open window isn't resized by it.
void Renderer::SetDefaultSize(int w, int h)
{
    if (w > 0 && h > 0) {
        S().defaultWidth = w;
        S().defaultHeight = h;
    }
}

// Takes effect at the next waitForFrameSlot, which reads the value anew for each frame.
void Renderer::SetTargetFrameRate(int framesPerSecond)
{
    S().targetFps = framesPerSecond;
}
int Renderer::targetFrameRate()
{
    return S().targetFps;
}

void Renderer::SetVSync(bool on)
{
    State& s = S();
    s.vsync = on;
    // The swap interval belongs to the current GL context, so there is nothing to set it on until
    // a window is open.
    if (s.open)
        SDL_GL_SetSwapInterval(on ? 1 : 0);
}

const RenderStats& Renderer::lastFrameStats()
{
    return gl::LastFrame();
}

int Renderer::samples()
{
    return S().samples;
}

// The source is called in each RenderFrame with the drawable size and may return null for no UI.
// It stays set across Close and Open, so whatever it captures must live as long or be replaced
// here first.
void Renderer::SetUISource(UISource source)
{
    S().uiSource = std::move(source);
}

} // namespace platform
