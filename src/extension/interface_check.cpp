// interface_check.cpp: compile-time checks of everything that crosses the
// module's interfaces: the host's services, the handlers the host calls, the
// dialog procedure the system calls and, in the device build, every system
// function the module imports. On the device these calls go between code
// built by different compilers (and, under the Linux layer, through thunks
// between calling conventions), so only what every ARM convention passes
// alike may cross: integers, enumerations and pointers no wider than a
// register, in arguments and results. Structures by value (returned in
// memory by one convention, in r0 by another), 64-bit integers (in
// different register pairs) and floating point (in different registers)
// would each break silently; here they break the build.
//
// The structures that cross by address are pinned field by field, so the
// module, the host and the system library agree on their layout. This file
// defines nothing; it compiles to an empty object.
#include <stddef.h>
#include <stdint.h>

#include "binding/binding.h"
#include "extension/extension.h"
#include "instance/instance.h"
#include "linkage/host_services.h"
#include "linkage/linkage.h"
#include "methods/methods.h"
#include "picker/picker.h"
#include "platform.h"

namespace interface_check {

// A type that crosses in one register: the integer kinds, enumerations,
// pointers (data and code). Anything else, floating point and structures
// included, is refused.
template <class T> struct Scalar { static constexpr bool value = __is_enum(T); };
template <class T> struct Scalar<T*> { static constexpr bool value = true; };
template <> struct Scalar<bool> { static constexpr bool value = true; };
template <> struct Scalar<char> { static constexpr bool value = true; };
template <> struct Scalar<signed char> { static constexpr bool value = true; };
template <> struct Scalar<unsigned char> { static constexpr bool value = true; };
template <> struct Scalar<short> { static constexpr bool value = true; };
template <> struct Scalar<unsigned short> { static constexpr bool value = true; };
template <> struct Scalar<int> { static constexpr bool value = true; };
template <> struct Scalar<unsigned int> { static constexpr bool value = true; };
template <> struct Scalar<long> { static constexpr bool value = true; };
template <> struct Scalar<unsigned long> { static constexpr bool value = true; };
template <> struct Scalar<long long> { static constexpr bool value = true; };
template <> struct Scalar<unsigned long long> { static constexpr bool value = true; };
template <> struct Scalar<wchar_t> { static constexpr bool value = true; };
template <> struct Scalar<char16_t> { static constexpr bool value = true; };

template <class T> struct InRegister {
    static constexpr bool value = Scalar<T>::value && sizeof(T) <= sizeof(void*);
};

// A result fills its register: a narrower one would let the module's
// compiler take the bits above it as extended, while the host's may leave
// anything there (32-bit results of 64-bit targets are read as 32 bits by
// those targets' conventions).
template <class T> struct Result {
    static constexpr bool value =
        InRegister<T>::value && (sizeof(T) == sizeof(void*) || sizeof(T) == sizeof(uint32_t));
};
template <> struct Result<void> { static constexpr bool value = true; };

template <class F> struct Crosses;
template <class R, class... A> struct Crosses<R (*)(A...)> {
    static constexpr bool value = Result<R>::value && (true && ... && InRegister<A>::value);
};
#if defined(__i386__)
// 32-bit x86 Windows: system callbacks are stdcall, a type of their own.
template <class R, class... A> struct Crosses<R(__attribute__((stdcall)) *)(A...)> {
    static constexpr bool value = Result<R>::value && (true && ... && InRegister<A>::value);
};
#endif

// The checks must be able to fail: a structure, a 64-bit integer on a
// 32-bit target and a double are refused.
static_assert(!Crosses<RECT (*)(void)>::value, "a structure result is refused");
static_assert(!Crosses<void (*)(POINT)>::value, "a structure argument is refused");
static_assert(!Crosses<void (*)(double)>::value, "floating point is refused");
static_assert(sizeof(void*) == 8 || !Crosses<void (*)(int64_t)>::value, "64 bits are refused");
static_assert(!Crosses<uint8_t (*)(void)>::value && !Crosses<uint16_t (*)(void)>::value,
              "a result narrower than a register is refused");
static_assert(Crosses<void (*)(uint16_t)>::value, "a narrow argument passes");

#define CROSSES(f) static_assert(Crosses<decltype(f)>::value, #f " passes only register-wide scalars")

// Host services, by slot.
CROSSES(HostServices::SetEntry);
CROSSES(HostServices::QueryContext);
CROSSES(HostServices::GetProperty);
CROSSES(HostServices::GetInstanceData);
CROSSES(HostServices::SetInstanceData);
CROSSES(HostServices::ControlFromNumber);
CROSSES(HostServices::ControlKey);
CROSSES(HostServices::GetControlText);
CROSSES(HostServices::GetFocusControl);
CROSSES(HostServices::ShowMessage);
CROSSES(HostServices::RaiseError);
CROSSES(HostServices::AfterTextChange);
CROSSES(HostServices::HitTestControl);
CROSSES(HostServices::SetControlText);
CROSSES(HostServices::MemFree);
CROSSES(HostServices::MemAlloc);
CROSSES(HostServices::ReturnString);
CROSSES(HostServices::NextIntArg);
CROSSES(HostServices::NextStringArg);
CROSSES(HostServices::ReturnInt);

// What the host and the system call in the module.
CROSSES(&OnExtensionLoad);
CROSSES(&OnExtensionUnload);
CROSSES(&OnInstanceCreate);
CROSSES(&OnInstanceDestroy);
CROSSES(&OnMessageFilter);
CROSSES(&OnMethodCall);
CROSSES(&PickerDialogProc);

#if defined(_WIN32_WCE)
// Every import of device/coredll.def, as the device's headers declare it.
#define IMPORT(f) CROSSES(&f)
IMPORT(CreateDialogIndirectParamW);
IMPORT(DestroyWindow);
IMPORT(EnableWindow);
IMPORT(GetActiveWindow);
IMPORT(GetClientRect);
IMPORT(GetDlgItem);
IMPORT(GetFocus);
IMPORT(GetParent);
IMPORT(GetWindowRect);
IMPORT(IsWindow);
IMPORT(MoveWindow);
IMPORT(ScreenToClient);
IMPORT(SendMessageW);
IMPORT(SetDlgItemTextW);
IMPORT(SetFocus);
IMPORT(SetWindowTextW);
IMPORT(ShowWindow);
IMPORT(UpdateWindow);
IMPORT(DispatchMessageW);
IMPORT(GetMessageW);
IMPORT(IsDialogMessageW);
IMPORT(PeekMessageW);
IMPORT(PostQuitMessage);
IMPORT(TranslateMessage);
IMPORT(FindResourceW);
IMPORT(GetModuleHandleW);
IMPORT(LoadResource);
IMPORT(FileTimeToSystemTime);
IMPORT(GetLocalTime);
IMPORT(GetLocaleInfoW);
IMPORT(GetTimeFormatW);
IMPORT(IsDBCSLeadByteEx);
IMPORT(MultiByteToWideChar);
IMPORT(SystemTimeToFileTime);
IMPORT(WideCharToMultiByte);
IMPORT(_isctype);
IMPORT(_itoa);
IMPORT(atoi);
IMPORT(memcmp);
IMPORT(memcpy);
IMPORT(memset);
IMPORT(strchr);
IMPORT(strlen);
IMPORT(wcslen);
#undef IMPORT

static_assert(sizeof(WCHAR) == 2, "system text is UTF-16");
#endif
#undef CROSSES

// Layouts, in words of the target's pointer width P where they depend on it.
const size_t P = sizeof(void*);
#define AT(type, field, offset) static_assert(offsetof(type, field) == (offset), #type "." #field)

AT(POINT, x, 0);
AT(POINT, y, 4);
static_assert(sizeof(POINT) == 8, "POINT");

AT(RECT, left, 0);
AT(RECT, top, 4);
AT(RECT, right, 8);
AT(RECT, bottom, 12);
static_assert(sizeof(RECT) == 16, "RECT");

AT(MSG, hwnd, 0);
AT(MSG, message, P);
AT(MSG, wParam, 2 * P);
AT(MSG, lParam, 3 * P);
AT(MSG, time, 4 * P);
AT(MSG, pt, 4 * P + 4);
static_assert(sizeof(MSG) == (P == 4 ? 28 : 48), "MSG");

AT(SYSTEMTIME, wYear, 0);
AT(SYSTEMTIME, wMonth, 2);
AT(SYSTEMTIME, wDayOfWeek, 4);
AT(SYSTEMTIME, wDay, 6);
AT(SYSTEMTIME, wHour, 8);
AT(SYSTEMTIME, wMinute, 10);
AT(SYSTEMTIME, wSecond, 12);
AT(SYSTEMTIME, wMilliseconds, 14);
static_assert(sizeof(SYSTEMTIME) == 16, "SYSTEMTIME");

AT(FILETIME, dwLowDateTime, 0);
AT(FILETIME, dwHighDateTime, 4);
static_assert(sizeof(FILETIME) == 8 && alignof(FILETIME) == 4, "FILETIME: two words, word-aligned");

AT(ExtLinkage, Header, 0);
AT(ExtLinkage, Tag, 2 * P);
AT(ExtLinkage, Entry, 3 * P);
static_assert(sizeof(ExtLinkage) == 20 * P, "ExtLinkage: twenty words");

// No record that crosses holds a 64-bit member: such a member is 4-byte
// aligned under APCS and 8-byte aligned by the device's own compilers, so
// the records would differ. Checked where 64-bit members are 8-byte
// aligned: armhf and win32.
#define WORD_ALIGNED(type) static_assert(alignof(type) <= P, #type " has no 64-bit member")
WORD_ALIGNED(POINT);
WORD_ALIGNED(RECT);
WORD_ALIGNED(MSG);
WORD_ALIGNED(SYSTEMTIME);
WORD_ALIGNED(FILETIME);
WORD_ALIGNED(ExtLinkage);
WORD_ALIGNED(PickerInstance);
#undef WORD_ALIGNED

AT(PickerInstance, EditCtrl, 0);
AT(PickerInstance, TimeFormat, 4);
AT(PickerInstance, UseCurrTime, 8);
AT(PickerInstance, AllowEdits, 9);
AT(PickerInstance, EmptyOnly, 10);
AT(PickerInstance, Enabled, 11);
AT(PickerInstance, StartPos, 12);
AT(PickerInstance, HourLabels, 13);
AT(PickerInstance, LastFocus, 16);
AT(PickerInstance, FormTitle, 20);
AT(PickerInstance, HMode, 52);
AT(PickerInstance, MMode, 56);
static_assert(sizeof(PickerInstance) == 60, "PickerInstance");
#undef AT

}  // namespace interface_check
