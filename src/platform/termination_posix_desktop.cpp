// SIGTERM and SIGINT on Linux and the BSDs.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include "platform/termination.h"

namespace {

// Long enough for a reader that is running to close its window and end.
constexpr unsigned kGraceSeconds = 3;

volatile sig_atomic_t g_signal = 0;  // the signal that came, 0 for none
volatile sig_atomic_t g_taken = 0;

// Dies of the signal that came, as if no handler had been installed.
void DieOfSignal() {
    const int sig = g_signal ? static_cast<int>(g_signal) : SIGTERM;
    signal(sig, SIG_DFL);
    raise(sig);
}

void OnGraceOver(int) {
    DieOfSignal();
}

void OnTermination(int sig) {
    if (g_signal) DieOfSignal();  // the second one: now
    g_signal = sig;
    alarm(kGraceSeconds);
}

}  // namespace

void EndOnTerminationSignals() {
    // SDL would turn the signals into a quit event only, which nobody reads while a
    // message box or a hang holds the main thread.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnTermination;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    action.sa_handler = OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

int TerminationPending() {
    return g_signal != 0 && !g_taken;
}

int TakeTerminationRequest() {
    if (!g_signal || g_taken) return 0;
    g_taken = 1;
    return 1;
}
