// FrameSignature: a running hash over exactly what the GL renderer reads from the two draw lists.
// Textures and meshes count by identity and version, as the renderer uploads them.
#include "platform/render/FrameSignature.h"

#include "platform/render/Mesh.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/UIDrawList.h"

#include <cstring>
#include <type_traits>

namespace platform {

namespace {

class Hash {
public:
    // Eight bytes at a time: the vertex arrays are the bulk, and a frame's must cost next to nothing.
    void bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
        }
        uint64_t tail = size;
        for (size_t i = 0; i < size; ++i)
            tail = (tail << 8) | p[i];
        mix(tail);
    }
    template <typename T> void value(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    template <typename T> void array(const std::vector<T>& list)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        value(list.size());
        bytes(list.data(), list.size() * sizeof(T));
    }
    void texture(const std::shared_ptr<Texture2D>& t)
    {
        value(t ? t->id : 0);
        value(t ? t->version : 0);
        value(t ? t->smooth : false);
    }
    uint64_t result() const { return h; }

private:
    void mix(uint64_t word)
    {
        h ^= word + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
    }
    uint64_t h = 0xCBF29CE484222325ull;
};

// A draw as submitted: its mesh, where its copies lie in the instance data, and what the copies
// share of their material (each copy's colour and emission travel in the instance data).
void batch(Hash& hash, const SceneBatch& b)
{
    hash.value(b.mesh ? b.mesh->id : 0);
    hash.value(b.mesh ? b.mesh->version : 0);
    hash.value(b.firstInstance);
    hash.value(b.instanceCount);
    hash.value(b.firstQuad);
    hash.value(b.quadCount);
    hash.value(b.particleBlend);
    const Material* m = b.material;
    hash.value(m != nullptr);
    if (!m)
        return;
    hash.value(m->shader);
    hash.value(m->blendMode);
    hash.value(m->fog);
    hash.texture(m->mainTexture);
    if (m->shader == ShaderKind::Gradient) {
        hash.value(m->GetColor("Color_Top"));
        hash.value(m->GetColor("Color_Bottom"));
    }
}

} // namespace

uint64_t FrameSignature(const SceneDrawList& scene, const UIDrawList* ui, int width, int height)
{
    Hash hash;
    hash.value(width);
    hash.value(height);
    hash.value(scene.clearColor);
    hash.value(scene.drawSky);
    if (scene.drawSky) {
        hash.value(scene.skyTop);
        hash.value(scene.skyBottom);
    }
    hash.value(scene.hasCamera);
    if (scene.hasCamera) {
        hash.value(scene.view);
        hash.value(scene.projection);
        hash.value(scene.cameraPosition);
        hash.value(scene.hasLight);
        hash.value(scene.lightDirection);
        hash.value(scene.lightColor);
        hash.value(scene.ambient);
        hash.value(scene.fog);
        hash.value(scene.fogColor);
        hash.value(scene.fogStart);
        hash.value(scene.fogEnd);
        hash.value(scene.opaqueBatches.size());
        for (const SceneBatch& b : scene.opaqueBatches)
            batch(hash, b);
        hash.value(scene.transparentBatches.size());
        for (const SceneBatch& b : scene.transparentBatches)
            batch(hash, b);
        hash.array(scene.instances);
        hash.array(scene.particleVertices);
    }
    hash.value(ui != nullptr);
    if (ui) {
        hash.array(ui->vertices);
        hash.array(ui->indices);
        hash.value(ui->commands.size());
        for (const UIDrawCommand& c : ui->commands) {
            hash.texture(c.texture);
            hash.value(c.indexOffset);
            hash.value(c.indexCount);
            hash.value(c.clip);
            if (c.clip) {
                hash.value(c.clipX);
                hash.value(c.clipY);
                hash.value(c.clipW);
                hash.value(c.clipH);
            }
        }
    }
    return hash.result();
}

} // namespace platform
