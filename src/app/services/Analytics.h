// Analytics: brings up the analytics SDK at start-up and turns its collection on once its dependency
// check has answered, whatever the answer. The game logs no events of its own.
#pragma once

class Analytics {
public:
    static void Init();
};
