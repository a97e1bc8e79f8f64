// AdsLimits: the caps on what the ads rules server and the house-ad server may send. Handed in by
// whoever starts the ads (the game from its configuration, a test), like the Library's settings.
#pragma once

namespace Plugins::Ads {

struct AdsLimits {
    // The ads rules and the house-ad list: small JSON replies.
    long long maxReplyBytes = 1024 * 1024;
    int replyTimeoutSeconds = 20;
    // Any ads reply or medium that brings no byte for this long fails.
    int stallSeconds = 15;
    // House-ad videos: the largest file, the longest whole download, and the largest frame the
    // video may declare. Pictures go through the Library's picture cache and its caps.
    long long maxMediaBytes = 64 * 1024 * 1024;
    int mediaTimeoutSeconds = 300;
    int maxVideoWidth = 4096;
    int maxVideoHeight = 4096;

    static const AdsLimits& Current();
    static void Configure(const AdsLimits& limits);
};

} // namespace Plugins::Ads
