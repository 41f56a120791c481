#include "core/theme/font_config_warm_up.h"

#include <future>

#ifdef KELVORA_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kelvora {

namespace {

// A future of std::async waits for its thread when it goes, so a program that leaves before asking for
// the fonts still ends cleanly.
std::future<void>& warmUp()
{
    static std::future<void> job;
    return job;
}

} // namespace

void startFontConfigWarmUp()
{
#ifdef KELVORA_HAS_FONTCONFIG
    if (!warmUp().valid())
        warmUp() = std::async(std::launch::async, [] { FcInit(); });
#endif
}

void finishFontConfigWarmUp()
{
    if (warmUp().valid())
        warmUp().get();
}

} // namespace kelvora
