// thread_start_exit.cpp: a program that ends while threads it has just made
// are starting, for looking at how a Windows system takes that. Windows and
// Wine's 64-bit loader end it cleanly every time; Wine 8.0's 32-bit loader
// now and then crashes it as it ends (SIGSEGV, exit 139), see
// docs/reliability.md. Not a test: scripts/wine-loop runs it many times.
//   thread_start_exit.exe [HOW [THREADS]]
// THREADS (default 16) threads each wait for the main thread to end; then
// HOW (default "return"):
//   return     main returns at once (the C runtime's exit, ExitProcess)
//   terminate  TerminateProcess(GetCurrentProcess(), 0) at once
//   started    main returns once every thread has run its first line
//   none       no threads are made; main returns
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE g_mainThread = nullptr;     // waited for by every thread
HANDLE g_allStarted = nullptr;     // set by the last thread to start
LONG g_started = 0;                // threads that have run their first line
LONG g_threads = 0;                // threads made

DWORD WINAPI WaitForMainThread(LPVOID) {
    if (InterlockedIncrement(&g_started) == g_threads) SetEvent(g_allStarted);
    WaitForSingleObject(g_mainThread, INFINITE);
    return 0;
}

}  // namespace


int main(int argc, char** argv) {
    const char* how = argc > 1 ? argv[1] : "return";
    g_threads = argc > 2 ? std::atol(argv[2]) : 16;
    bool known = !std::strcmp(how, "return") || !std::strcmp(how, "terminate") ||
                 !std::strcmp(how, "started") || !std::strcmp(how, "none");
    if (!known || g_threads < 1) {
        std::fprintf(stderr, "usage: thread_start_exit [return|terminate|started|none [THREADS]]\n");
        return 2;
    }
    g_allStarted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_allStarted || !DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                                          &g_mainThread, SYNCHRONIZE, FALSE, 0)) {
        std::fprintf(stderr, "thread_start_exit: error %lu\n", GetLastError());
        return 1;
    }
    if (std::strcmp(how, "none") != 0) {
        for (LONG i = 0; i < g_threads; i++) {
            HANDLE thread = CreateThread(nullptr, 0, WaitForMainThread, nullptr, 0, nullptr);
            if (!thread) {
                std::fprintf(stderr, "thread_start_exit: CreateThread error %lu\n", GetLastError());
                return 1;
            }
            CloseHandle(thread);
        }
    }
    if (!std::strcmp(how, "started")) WaitForSingleObject(g_allStarted, INFINITE);
    if (!std::strcmp(how, "terminate")) TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
