// The killed write of a forked child: it shares the test's state at the moment of the call.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform_seams.h"
#include "test_support.h"

namespace vtest {

int KilledDuringWrite(long long bytes, const std::function<void()>& save) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        SetWriteFault(bytes, 1);
        save();
        _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? static_cast<int>(child) : -1;
}

}  // namespace vtest
