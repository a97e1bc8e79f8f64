// Toast: a short message over the screen. Stand-in until the menus land: a log line
// "Toast: <text>" and a label on its own canvas that disappears after `ms` milliseconds.
#pragma once

#include <string>

class Toast {
public:
    static void Show(const std::string& text, int ms);
};
