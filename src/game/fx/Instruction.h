// Instruction: the one-time overlay that explains holding, shown beside the first hold tile near
// the piece and gone 5 s later.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class Instruction : public platform::Behaviour {
public:
    static inline Instruction* Instance = nullptr;

    bool isShow = false;

    void Location(const platform::Vector3& position);
    bool Show() const { return isShow; }

    void Awake() override;
    void OnDestroy() override;
};
