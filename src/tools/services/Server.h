// Server: tambrel-services on loopback or the address given: index.php under every server root, the media
// host under /api/, the ads rules under /adsmanager/, the house-ad server under /zelvaneads/, and the admin
// endpoints under /__admin/ that tests use to flip faults and read what the game sent.
#pragma once

#include "tools/services/Options.h"

#include <memory>

namespace services {

class ServicesServer {
public:
    // Opens the database and reads the fixture and catalogue; throws on a database that cannot be
    // opened or a faults file that cannot be read.
    explicit ServicesServer(ServicesOptions options);
    ~ServicesServer();

    // Binds the configured address and port (0: a free one). Returns the port, or -1 when the port
    // is taken or the address is not this machine's.
    int bind();
    // Serves until stop(); returns at once when bind() did not succeed.
    void run();
    // Ends run(): requests held by a hang or a delay are let go. Safe to call from a signal handler.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace services
