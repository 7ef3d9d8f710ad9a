// host_services.h: the host's table of services, one typed function pointer
// per slot, with the slot number beside each. Slots the module does not use
// are kept as padding so that every member sits at its slot's offset.
// A result of which fewer bits count than a register holds is typed
// register-wide and masked where it is read: a host may leave anything in
// the rest of the register, and a narrow type would let the compiler take
// the register as already extended (as ARM's conventions do).
#ifndef HOURDIAL_HOST_SERVICES_H
#define HOURDIAL_HOST_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#include "linkage/linkage.h"

typedef void (*UnusedService)(void);

struct HostServices {
    UnusedService Unused0;                                                        /* 0 */
    int32_t (*SetEntry)(ExtLinkage* link, int32_t index, uintptr_t value);         /* 1 */
    uint32_t (*QueryContext)(ExtLinkage* link);                                    /* 2 */
    UnusedService Unused3[3];                                                      /* 3-5 */
    const char* (*GetProperty)(ExtLinkage* link, const char* name);                /* 6 */
    void* (*GetInstanceData)(ExtLinkage* link);                                    /* 7 */
    void (*SetInstanceData)(ExtLinkage* link, void* record);                       /* 8 */
    UnusedService Unused9[2];                                                      /* 9-10 */
    uint32_t (*ControlFromNumber)(uint16_t number);                                /* 11 */
    UnusedService Unused12[7];                                                     /* 12-18 */
    uint32_t (*ControlKey)(uint32_t control, int32_t which);                       /* 19 */
    UnusedService Unused20[24];                                                    /* 20-43 */
    char* (*GetControlText)(uint32_t control);                                     /* 44 */
    UnusedService Unused45;                                                        /* 45 */
    uint32_t (*GetFocusControl)(void);                                             /* 46 */
    UnusedService Unused47[11];                                                    /* 47-57 */
    void (*ShowMessage)(const char* text);                                         /* 58 */
    void (*RaiseError)(const char* text, int32_t number);                          /* 59 */
    UnusedService Unused60[10];                                                    /* 60-69 */
    void (*AfterTextChange)(ExtLinkage* link, uint32_t context);                   /* 70 */
    UnusedService Unused71[2];                                                     /* 71-72 */
    uintptr_t (*HitTestControl)(uint32_t control, uint16_t x, uint16_t y);         /* 73: low 8 bits */
    UnusedService Unused74[10];                                                    /* 74-83 */
    void (*SetControlText)(uint32_t focus, const char* text, uint16_t length);     /* 84 */
    UnusedService Unused85[5];                                                     /* 85-89 */
    void (*MemFree)(void* block);                                                  /* 90 */
    void* (*MemAlloc)(uint32_t size);                                              /* 91 */
    UnusedService Unused92[4];                                                     /* 92-95 */
    void (*ReturnString)(char* text);                                              /* 96 */
    int32_t (*NextIntArg)(void);                                                   /* 97 */
    UnusedService Unused98;                                                        /* 98 */
    char* (*NextStringArg)(int32_t maxLength);                                     /* 99 */
    UnusedService Unused100[5];                                                    /* 100-104 */
    void (*ReturnInt)(int32_t value);                                              /* 105 */
};

#define HOST_SLOT_AT(member, slot) \
    static_assert(offsetof(HostServices, member) == (slot) * sizeof(void*), #member " is slot " #slot)
HOST_SLOT_AT(SetEntry, 1);
HOST_SLOT_AT(QueryContext, 2);
HOST_SLOT_AT(GetProperty, 6);
HOST_SLOT_AT(GetInstanceData, 7);
HOST_SLOT_AT(SetInstanceData, 8);
HOST_SLOT_AT(ControlFromNumber, 11);
HOST_SLOT_AT(ControlKey, 19);
HOST_SLOT_AT(GetControlText, 44);
HOST_SLOT_AT(GetFocusControl, 46);
HOST_SLOT_AT(ShowMessage, 58);
HOST_SLOT_AT(RaiseError, 59);
HOST_SLOT_AT(AfterTextChange, 70);
HOST_SLOT_AT(HitTestControl, 73);
HOST_SLOT_AT(SetControlText, 84);
HOST_SLOT_AT(MemFree, 90);
HOST_SLOT_AT(MemAlloc, 91);
HOST_SLOT_AT(ReturnString, 96);
HOST_SLOT_AT(NextIntArg, 97);
HOST_SLOT_AT(NextStringArg, 99);
HOST_SLOT_AT(ReturnInt, 105);
static_assert(sizeof(HostServices) == 106 * sizeof(void*), "the table has 106 slots");
#undef HOST_SLOT_AT

// The host's table, read from entry 1 anew at every call.
inline const HostServices* Host(void) {
    return (const HostServices*)GetEntry(ENTRY_SERVICES);
}

#endif
