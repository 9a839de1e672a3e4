// Small operating-system services.
#pragma once

// The Windows directory on Windows; elsewhere empty, since fonts come from fontconfig.
void SystemDirectory(char* buffer, int size);
// 1 when the current folder is now path.
int ChangeDirectory(const char* path);
// Gives the host a turn. A browser paints and delivers input only while our code waits,
// so every presented frame comes through here; elsewhere it does nothing.
void HostYield();
