// Autoplay: a built-in player that touches the screen the way a finger does (finger 0, low on the
// screen, below the pause button): a tap on the overlay to start, a tap when the piece reaches each
// landing, and a press held through each hold line. With `withhold` it only starts the run. Offered
// a continue after a fall, it taps the diamond button once (a short balance leaves the offer to
// run out).
#pragma once

#include "platform/input/Input.h"

namespace automation {

class Autoplay : public platform::InputSource {
public:
    explicit Autoplay(bool withhold = false) : withholdInput(withhold) {}
    void Poll(double gameTime) override;

private:
    bool withholdInput;
    bool fingerDown = false;
    platform::Vector2 touchAt;    // where the finger is down
    bool offerTapped = false;     // the continue offer on screen has had its tap
    int nextLanding = 1;          // next landing index to tap at
    const void* course = nullptr; // the pool the landing index belongs to
    void press();
    void press(platform::Vector2 at, double time = platform::Input::Unstamped);
    void release();
    bool takeContinueOffer();
    platform::Vector2 fingerPoint() const;
};

} // namespace automation
