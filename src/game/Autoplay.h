// Autoplay: a built-in player that touches the screen the way a finger does: a tap on the overlay
// to start, a tap when the piece reaches each landing, and a press held through each hold line.
#pragma once

#include "platform/input/Input.h"

namespace automation {

class Autoplay : public platform::InputSource {
public:
    void Poll(double gameTime) override;

private:
    bool fingerDown = false;
    int nextLanding = 1;     // next landing index to tap at
    double lastTapTime = -1; // the overlay tap
    void press();
    void release();
};

} // namespace automation
