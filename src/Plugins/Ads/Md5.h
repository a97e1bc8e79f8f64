// Plugins::Ads::Md5: the house-ad network's digest, the same as the game's file-name digest.
#pragma once

#include "Library/Md5.h"

namespace Plugins::Ads {

class Md5 : public Library::Md5 {};

} // namespace Plugins::Ads
