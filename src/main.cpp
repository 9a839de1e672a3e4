/*
 * Runs two platform setup calls, then hands the wrapped arguments to VorkMain and its result to
 * EndProgram.
 */
#include "app/startup.h"
#include "platform/system.h"
#include "platform/termination.h"

int main(int argc, char** argv) {
    EndOnTerminationSignals();
    AttachCallerConsole();
    ProgramArguments args(argc, argv);
    return EndProgram(VorkMain(args.argc(), args.argv()));
}
