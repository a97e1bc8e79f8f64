// VideoPlayer: one decoded frame is kept ahead; each Update shows every frame whose time has come
// (converting only the newest), so a slow frame skips pictures rather than falling behind.
#include "platform/video/VideoPlayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoDecoder.h"

#include <vector>

namespace platform {

// Plays a video file into the texture of an Image on the same object, paced by unscaled time. Play
// opens the decoder and shows the first picture; Update then decodes into scratch and swaps a
// frame into the texture once its time is reached. A frame that is still early waits in scratch,
// marked by pending. End of video and failure both go through end().
VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::Play()
{
    decoder = std::make_unique<VideoDecoder>();
    elapsed = 0;
    shown = 0;
    pending = false;
    playing = true;
    if (!decoder->Open(url, maxWidth, maxHeight)) {
        end();
        return;
    }
    frameTexture = std::make_shared<Texture2D>();
    frameTexture->width = decoder->width();
    frameTexture->height = decoder->height();
    frameTexture->rgba.assign(static_cast<size_t>(frameTexture->width) * frameTexture->height * 4, 0);
    image = gameObject().GetComponent<Image>();
    if (!image)
        image = gameObject().AddComponent<Image>();
    image->sprite = Sprite::FromTexture(frameTexture, "video");
    image->preserveAspect = true;
    image->color = Color(1, 1, 1, 1);
    // The first picture shows at once.
    if (decoder->NextFrame(frameTexture->rgba, nextPts)) {
        frameTexture->MarkChanged();
        ++shown;
    } else {
        end();
    }
}

void VideoPlayer::Stop()
{
    // Unlike end(), this does not call loopPointReached.
    playing = false;
    decoder.reset();
}

void VideoPlayer::Update()
{
    if (!playing || !decoder)
        return;
    elapsed += Time::unscaledDeltaTime;
    bool changed = false;
    // With elapsed at 0.1 and frames at 0.04, 0.08 and 0.12, the first two are swapped in, shown
    // grows by 2, and the third stays pending.
    while (true) {
        if (!pending) {
            if (!decoder->NextFrame(scratch, nextPts)) {
                // Pictures swapped in earlier in this pass must still be marked before the video
                // ends.
                if (changed)
                    frameTexture->MarkChanged();
                end();
                return;
            }
            pending = true;
        }
        if (nextPts > elapsed)
            break;
        // Swapping avoids copying the pixels; the old buffer is decoded over next.
        frameTexture->rgba.swap(scratch);
        pending = false;
        changed = true;
        ++shown;
    }
    if (changed)
        frameTexture->MarkChanged();
}

void VideoPlayer::end()
{
    // The state is cleared before the callback runs, so a Play called from it is not undone here.
    playing = false;
    decoder.reset();
    if (auto callback = loopPointReached)
        callback();
}

} // namespace platform
