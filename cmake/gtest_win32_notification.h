/* Force-included into GoogleTest and its users on mingw-w64 with win32
   threads, whose C++ library has no std::mutex or std::condition_variable:
   GoogleTest's one use of them, Notification, built on a Win32 event. */
#ifndef GTEST_WIN32_NOTIFICATION_H
#define GTEST_WIN32_NOTIFICATION_H
#ifdef __cplusplus
#include <windows.h>
#define GTEST_HAS_NOTIFICATION_ 1
namespace testing {
namespace internal {
class Notification {
public:
    Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
    HANDLE event_;
};
}  // namespace internal
}  // namespace testing
#endif
#endif
