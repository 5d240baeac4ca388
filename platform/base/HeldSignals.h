#pragma once

#include <csignal>
#include <pthread.h>
#include <span>

namespace plat {

// Holds signals back while it lives, and gives back the mask it found: what a file is made and
// entered, or removed, under is one step that none of those signals comes between. Made without
// a list it holds back every signal that can be held back.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t all;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &mBefore);
    }
    explicit HeldSignals(std::span<const int> signals)
    {
        sigset_t some;
        ::sigemptyset(&some);
        for (int signal : signals) ::sigaddset(&some, signal);
        ::pthread_sigmask(SIG_BLOCK, &some, &mBefore);
    }
    ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &mBefore, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t mBefore {};
};

} // namespace plat
