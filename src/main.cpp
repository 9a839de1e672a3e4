#include "app/startup.h"
#include "platform/system.h"

int main(int argc, char** argv) {
    AttachCallerConsole();
    ProgramArguments args(argc, argv);
    return EndProgram(VorkMain(args.argc(), args.argv()));
}
