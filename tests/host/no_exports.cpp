// A loadable library that is no extension module: it exports neither
// OnExtensionLoad nor g_ExtLinkage.
#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

extern "C" EXPORTED int SomethingElse(void) {
    return 7;
}
