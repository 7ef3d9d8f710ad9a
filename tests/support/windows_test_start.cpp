// windows_test_start.cpp: linked into every test program of the Windows
// targets. It makes sure no thread of the program is still starting when the
// program ends.
//
// GoogleTest on Windows gives a thread that first touches one of its
// per-thread values (a SCOPED_TRACE, a failure being recorded) a watcher
// thread of its own, which waits for that thread to end. Left to itself, the
// main thread's watcher starts in the middle of a run, at the first
// SCOPED_TRACE, and may still be starting when the program ends a few
// milliseconds later. Wine 8.0's 32-bit loader crashes a process that ends
// while one of its threads is still starting: the server's signal to end that
// thread comes before the thread has its own segment registers, its handler
// faults, and the whole process dies of SIGSEGV after its tests have passed
// (docs/reliability.md, "Wine suites under load").
//
// So the main thread's watcher is started here, before the first test, and
// the tests begin only once it runs: the loader calls this program's TLS
// callback in every new thread before that thread's own code, after the
// system's part of its start.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

namespace {

HANDLE g_threadAttached = nullptr;  // set by each thread's attach (auto-reset)
volatile LONG g_attachedThreads = 0;  // threads that have attached since the program began

// The loader calls this in each new thread of the program (DLL_THREAD_ATTACH)
// before the thread's start routine; it counts the thread and wakes a waiter.
void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH) return;
    InterlockedIncrement(&g_attachedThreads);
    if (g_threadAttached) SetEvent(g_threadAttached);
}

// The threads of this process the system knows of, started or starting;
// -1 when the snapshot fails.
int ThreadCount() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}


// Starts GoogleTest's watcher of the main thread and waits until every thread
// that started meanwhile has attached. A thread that has not attached within
// the bound is a failure of the run, named as such.
class WatcherStartedFirst : public ::testing::Environment {
public:
    void SetUp() override {
        g_threadAttached = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERT_NE(g_threadAttached, nullptr) << "CreateEventW error " << GetLastError();
        LONG attachedBefore = g_attachedThreads;
        int before = ThreadCount();
        { SCOPED_TRACE("GoogleTest's watcher of the main thread starts here"); }
        int after = ThreadCount();
        ASSERT_TRUE(before > 0 && after > 0) << "CreateToolhelp32Snapshot error " << GetLastError();
        LONG started = after - before;
        while (g_attachedThreads - attachedBefore < started) {
            ASSERT_EQ(WaitForSingleObject(g_threadAttached, ATTACH_BOUND_MS), WAIT_OBJECT_0)
                << (started - (g_attachedThreads - attachedBefore)) << " of the " << started
                << " threads GoogleTest started did not start within " << ATTACH_BOUND_MS << " ms";
        }
    }

private:
    static const DWORD ATTACH_BOUND_MS = 30000;
};

[[maybe_unused]] ::testing::Environment* const g_watcherStartedFirst =
    ::testing::AddGlobalTestEnvironment(new WatcherStartedFirst);

}  // namespace

// The program's TLS callback, in the section the C runtime's TLS directory
// lists its callbacks from.
extern "C" {
__attribute__((used, section(".CRT$XLF"))) PIMAGE_TLS_CALLBACK sfx_test_thread_callback = OnThreadEvent;
}
