// Init: the loading scene's start-up sequence (frame rate and quality, languages, stored data, the
// shipped catalogues, progress, the web service and its data state).
#pragma once

#include "platform/core/Component.h"

class Init : public platform::Behaviour {
public:
    void Awake() override;
    void Start() override;

    static void Resolution();
    // Rendering quality 0..3 chosen by the device's system memory in MB.
    static int QualityLevelForMemory(int megabytes);
    static inline int qualityLevel = 0;
    // The data every scene reads (stores, catalogues, progress), for runs that skip the loading scene.
    static void LoadStores();
};
