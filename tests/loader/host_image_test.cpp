// The host stand-in opening a device DLL: the file's first bytes choose the
// layer's LoadLibraryW, and while such a DLL is open the services table it
// is given holds the layer's stack-realigning thunks, not the host's own
// functions, which come back when it closes.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "pe_builder.h"
#include "sfxhost/host.h"

namespace {

using namespace pe_builder;

// A DLL that exports the two names a host looks for and runs nothing; one
// word of it holds an address, so that it carries relocations.
std::string WriteExtensionDll(const std::string& folder) {
    Image image;
    uint32_t text = image.AddSection(".text", TEXT, Bytes(16, 0));
    uint32_t data = image.AddSection(".data", DATA, Bytes(80, 0));
    Bytes pointer;
    Put32(pointer, 0, image.imageBase + text);
    uint32_t rdata = image.AddSection(".rdata", RDATA, pointer);
    uint32_t reloc = image.NextRva();
    Bytes relocations = LayOutRelocations({rdata});
    image.AddSection(".reloc", RDATA, relocations);
    image.SetDirectory(5, reloc, uint32_t(relocations.size()));
    uint32_t edata = image.NextRva();
    Bytes exports = LayOutExports(edata, "ZTK_HourDial.sfx", 1, {{"OnExtensionLoad", text}, {"g_ExtLinkage", data}});
    image.AddSection(".edata", RDATA, exports);
    image.SetDirectory(0, edata, uint32_t(exports.size()));
    Bytes file = image.Build();
    std::string path = folder + "/ztk_hourdial.sfx";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return path;
}


TEST(HostImage, OpensADeviceDllWithTheLayerAndThunksItsServices) {
    char pattern[] = "/tmp/host_image_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::string path = WriteExtensionDll(folder);

    sfxhost::Host host;
    sfxhost::ServiceTable own = *host.Services();
#if defined(__arm__)
    ASSERT_TRUE(host.Open(path)) << host.LoadError();
    EXPECT_NE((void*)host.Linkage(), nullptr);
    for (int slot = 0; slot < sfxhost::SERVICE_SLOTS; slot++)
        EXPECT_NE(host.Services()->Slot[slot], own.Slot[slot]) << "slot " << slot << " is the host's own";
    host.Close();
    for (int slot = 0; slot < sfxhost::SERVICE_SLOTS; slot++)
        EXPECT_EQ(host.Services()->Slot[slot], own.Slot[slot]) << "slot " << slot << " not given back";
#else
    EXPECT_FALSE(host.Open(path));
    EXPECT_NE(host.LoadError().find("ARM code"), std::string::npos) << host.LoadError();
    EXPECT_NE(host.LoadError().find("error 193"), std::string::npos) << host.LoadError();
    for (int slot = 0; slot < sfxhost::SERVICE_SLOTS; slot++)
        EXPECT_EQ(host.Services()->Slot[slot], own.Slot[slot]) << "slot " << slot;
#endif
    unlink(path.c_str());
    rmdir(folder.c_str());
}

}  // namespace
