// Plugins::Ads::Crypto: the house-ad network's cipher, the very same as the game's file cipher
// (same key and IV settings), so the ads inventory file reads like every other local file.
#pragma once

#include "Library/Crypto.h"

namespace Plugins::Ads {

class Crypto : public Library::Crypto {};

} // namespace Plugins::Ads
