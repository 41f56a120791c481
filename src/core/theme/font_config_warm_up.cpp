#include "core/theme/font_config_warm_up.h"

#ifdef KELVORA_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#endif

namespace kelvora {

#ifdef KELVORA_HAS_FONTCONFIG
namespace {

// Plain data, so that it needs no initialiser of its own: the warm-up may start before any has run.
pthread_t warmUpThread;
std::atomic<bool> started{false};
std::atomic<bool> joined{false};

void* warmUp(void*)
{
    FcInit();
    return nullptr;
}

void joinOnce()
{
    if (started.load() && !joined.exchange(true))
        pthread_join(warmUpThread, nullptr);
}

} // namespace

void startFontConfigWarmUp()
{
    if (started.load())
        return;
    if (pthread_create(&warmUpThread, nullptr, warmUp, nullptr) != 0)
        return; // Qt sets fontconfig up itself when it first needs it
    started.store(true);
    std::atexit(joinOnce);
}

void finishFontConfigWarmUp()
{
    joinOnce();
}

#else

void startFontConfigWarmUp() {}
void finishFontConfigWarmUp() {}

#endif

} // namespace kelvora
