// SceneSpawn: one scenery chunk of the leapfrog; see PoolObject::SpawnToPool and ScenesPosition.
#include "game/run/SceneSpawn.h"

#include "game/run/PoolObject.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

using namespace platform;

void SceneSpawn::Awake()
{
    const Transform& t = transform();
    lastChild = t.childCount() - 1;
    // Measured once, so the children must exist before this component wakes; with none the offset
    // stays zero.
    if (lastChild >= 0)
        objectChild = t.GetChild(lastChild)->position() - t.position();
}

void SceneSpawn::Update()
{
    PoolObject* pool = PoolObject::Instance;
    Camera* camera = Camera::main();
    if (!pool || !camera)
        return;
    const float cameraZ = camera->transform().position().z;
    const float chunkZ = transform().position().z;
    // With the last child 240 ahead of a chunk at z 0, this fires once cameraZ reaches 100 (120 -
    // 20); the flag keeps it to once per pass.
    if (cameraZ + 20 >= chunkZ + objectChild.z * 0.5f && canSpawnGround) {
        pool->SpawnToPool();
        canSpawnGround = false;
    }
    if (cameraZ >= chunkZ + objectChild.z && !canSpawnGround) {
        // Re-armed before the chunk is switched off, so it can wake its successor on its next
        // pass.
        canSpawnGround = true;
        pool->ScenesPosition(&gameObject(), transform().position());
        gameObject().SetActive(false);
    }
}
