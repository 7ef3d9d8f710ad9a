// The device build's integer division: the arithmetic (divide.h) on every
// target against the compiler's own '/' and '%', over a table of the cases
// that matter and a sweep of operands of every magnitude. In the device
// build the same cases run through divide_probe.dll, whose C operators the
// compiler turns into calls of the device's runtime routines, loaded by the
// layer's LoadLibraryW.
#include <limits.h>
#include <stdint.h>

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "device/divide.h"

#if defined(SFX_DEVICE_MODULE)
#include "coredll.h"
#endif

namespace {

template <class T> struct Case {
    T n, d;
};

// Quotient and remainder as C defines them, with the routines' own answer
// where C leaves it undefined: a divisor of 0 gives 0 and n; the most
// negative value divided by -1 wraps to itself with remainder 0.
template <class T> void Expected(T n, T d, T* q, T* r) {
    if (d == 0) {
        *q = 0;
        *r = n;
    } else if ((T)-1 < 0 && d == (T)-1) {
        *q = (T)(0 - (typename std::make_unsigned<T>::type)n);
        *r = 0;
    } else {
        *q = n / d;
        *r = n % d;
    }
}

const Case<int32_t> SIGNED32[] = {
    {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {0, 5}, {0, -5}, {5, 7}, {-5, 7},
    {3600, 60}, {-5399, 3600}, {86399, 3600},
    {INT32_MAX, 1}, {INT32_MAX, -1}, {INT32_MIN, 1}, {INT32_MIN, -1}, {INT32_MIN, 2},
    {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX},
    {5, 0}, {-5, 0}, {0, 0},
};

// Divisors of 2^31 and more, quotients of 0 and 1 at the top of the range.
const Case<uint32_t> UNSIGNED32[] = {
    {7, 2}, {0, 1}, {1, 1}, {0xFFFFFFFFu, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu},
    {0xFFFFFFFFu, 0x80000001u}, {0xFFFFFFFEu, 0xFFFFFFFFu}, {0x80000000u, 0x7FFFFFFFu},
    {0x80000000u, 0x80000000u}, {1, 0xFFFFFFFFu}, {123456789u, 10u}, {9u, 0u}, {0u, 0u},
};

const Case<int64_t> SIGNED64[] = {
    {7, 2}, {-7, 2}, {7, -2}, {-7, -2}, {0, 5},
    {95616288000000000ll, 10000000}, {-95616288000000000ll, 10000000},
    {130000000000000000ll - 95616288000000000ll, 10000000}, {INT64_MAX, 10000000},
    {INT64_MAX, 1}, {INT64_MIN, 1}, {INT64_MIN, -1}, {INT64_MIN, INT64_MIN}, {INT64_MAX, INT64_MIN},
    {1ll << 40, (1ll << 32) + 1}, {-(1ll << 40), 3}, {5, 0}, {-5, 0},
};

const Case<uint64_t> UNSIGNED64[] = {
    {7, 2}, {UINT64_MAX, 1}, {UINT64_MAX, UINT64_MAX}, {UINT64_MAX, (1ull << 63) + 1},
    {1ull << 63, (1ull << 63) - 1}, {1, UINT64_MAX}, {0xFFFFFFFFull, 0x100000000ull},
    {0x123456789ABCDEFull, 0xFEDCBAull}, {9, 0},
};


// Operands of every magnitude, both signs: a small generator whose values
// are shifted right by a random amount.
template <class T> std::vector<Case<T>> Sweep(int count) {
    std::vector<Case<T>> cases;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t bits = state ^ (state >> 29);
        return (T)(bits >> ((state >> 58) % (8 * sizeof(T))));
    };
    for (int i = 0; i < count; ++i) {
        T n = next(), d = next();
        if (i % 3 == 0) n = (T)(0 - n);
        if (i % 5 == 0) d = (T)(0 - d);
        cases.push_back({n, d});
    }
    return cases;
}


template <class T> std::vector<Case<T>> Cases(const Case<T>* table, size_t size) {
    std::vector<Case<T>> cases(table, table + size);
    std::vector<Case<T>> sweep = Sweep<T>(20000);
    cases.insert(cases.end(), sweep.begin(), sweep.end());
    return cases;
}
#define CASES(table) Cases(table, sizeof table / sizeof table[0])


// Runs divide(n, d, &q, &r) over the cases; stops at the first few wrong.
template <class T, class F> void Check(const std::vector<Case<T>>& cases, F divide, const char* what) {
    int wrong = 0;
    for (const Case<T>& c : cases) {
        T q = 0, r = 0, eq, er;
        Expected(c.n, c.d, &eq, &er);
        divide(c.n, c.d, &q, &r);
        if (q == eq && r == er) continue;
        ADD_FAILURE() << what << "(" << +c.n << ", " << +c.d << "): expected " << +eq << " rem " << +er
                      << ", got " << +q << " rem " << +r;
        if (++wrong == 5) return;
    }
}


TEST(DeviceDivision, MatchesTheOperatorsOfC) {
    Check(CASES(SIGNED32), [](int32_t n, int32_t d, int32_t* q, int32_t* r) { *q = DivideSigned32(n, d, r); },
          "DivideSigned32");
    Check(CASES(UNSIGNED32),
          [](uint32_t n, uint32_t d, uint32_t* q, uint32_t* r) { *q = DivideUnsigned32(n, d, r); },
          "DivideUnsigned32");
    Check(CASES(SIGNED64), [](int64_t n, int64_t d, int64_t* q, int64_t* r) { *q = DivideSigned64(n, d, r); },
          "DivideSigned64");
    Check(CASES(UNSIGNED64),
          [](uint64_t n, uint64_t d, uint64_t* q, uint64_t* r) { *q = DivideUnsigned64(n, d, r); },
          "DivideUnsigned64");
}


#if defined(SFX_DEVICE_MODULE)
// The device DLL's routines, reached through the compiler's own calls.
class DeviceRuntime : public ::testing::Test {
protected:
    void SetUp() override {
        probe = LoadLibraryW(u"./divide_probe.dll");
        ASSERT_NE(probe, nullptr) << "divide_probe.dll did not load, error " << GetLastError();
    }

    void TearDown() override {
        if (probe) FreeLibrary(probe);
    }

    template <class F> F Find(const char* name) {
        FARPROC f = GetProcAddress(probe, name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<F>(reinterpret_cast<void*>(f));
    }

    HMODULE probe = nullptr;
};


TEST_F(DeviceRuntime, EveryRoutineMatchesTheOperatorsOfC) {
    typedef void (*Op32)(const int32_t*, const int32_t*, int32_t*);
    typedef void (*OpU32)(const uint32_t*, const uint32_t*, uint32_t*);
    typedef void (*Op64)(const int64_t*, const int64_t*, int64_t*, int64_t*);
    typedef void (*OpU64)(const uint64_t*, const uint64_t*, uint64_t*, uint64_t*);
    Op32 divide32 = Find<Op32>("ProbeDivide32"), remainder32 = Find<Op32>("ProbeRemainder32");
    OpU32 divideU32 = Find<OpU32>("ProbeDivideUnsigned32");
    OpU32 remainderU32 = Find<OpU32>("ProbeRemainderUnsigned32");
    Op64 divide64 = Find<Op64>("ProbeDivide64");
    OpU64 divideU64 = Find<OpU64>("ProbeDivideUnsigned64");
    ASSERT_FALSE(HasFailure());

    Check(CASES(SIGNED32),
          [&](int32_t n, int32_t d, int32_t* q, int32_t* r) {
              divide32(&n, &d, q);
              remainder32(&n, &d, r);
          },
          "__divsi3 and __modsi3");
    Check(CASES(UNSIGNED32),
          [&](uint32_t n, uint32_t d, uint32_t* q, uint32_t* r) {
              divideU32(&n, &d, q);
              remainderU32(&n, &d, r);
          },
          "__udivsi3 and __umodsi3");
    Check(CASES(SIGNED64), [&](int64_t n, int64_t d, int64_t* q, int64_t* r) { divide64(&n, &d, q, r); },
          "__aeabi_ldivmod");
    Check(CASES(UNSIGNED64), [&](uint64_t n, uint64_t d, uint64_t* q, uint64_t* r) { divideU64(&n, &d, q, r); },
          "__aeabi_uldivmod");
}


// The word that holds the probe's own address was moved with the probe.
TEST_F(DeviceRuntime, TheProbesAddressOfItselfIsRelocated) {
    typedef const void* (*Self)();
    Self self = Find<Self>("ProbeSelf");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self(), reinterpret_cast<const void*>(self));
    EXPECT_NE(reinterpret_cast<uintptr_t>(probe), 0x10000000u) << "loaded at the base the file asks for";
}
#endif

}  // namespace
